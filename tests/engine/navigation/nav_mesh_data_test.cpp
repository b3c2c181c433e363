/*
 * Tests baking, querying, carving and saving directly on NavMeshData, with no engine or scene. The
 * query tests read one mesh that is baked once for their suite, while tests that carve or load
 * work on meshes of their own, which they may change. Carving tests call UpdateObstacles after
 * adding or removing an obstacle and before they query again. The file tests save a baked mesh,
 * then either compare a loaded copy with the original answer by answer or damage the bytes and
 * expect Load to refuse them.
 */
#include "engine/navigation/NavMeshData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <unistd.h>

#include "NavFixture.h"
#include "engine/navigation/NavMesh.h"

using namespace engine;
using navtest::CrossingX;

namespace {

// Tests built on this must not alter the mesh: no carving, baking or loading into it, or later
// tests in the suite would see the change.
class FixtureMesh : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        mesh = new NavMeshData();
        ASSERT_TRUE(mesh->Bake(navtest::FixtureGeometry(), NavMeshBuildSettings{})) << mesh->error();
    }
    static void TearDownTestSuite() {
        delete mesh;
        mesh = nullptr;
    }
    // Static because gtest creates a new fixture object for each test. Being a pointer, it lets
    // the bake happen in the suite's setup rather than at program start.
    static NavMeshData* mesh;
};
NavMeshData* FixtureMesh::mesh = nullptr;

// The process id separates runs going on at the same time. Within one process the same name gives
// the same path, so two files in use together need different names.
std::string TempPath(const char* name) {
    return (std::filesystem::temp_directory_path() / (std::string("nav-") + std::to_string(::getpid()) + "-" + name))
        .string();
}

// A file that cannot be opened gives an empty vector, not an error, so callers should check the
// size.
std::vector<char> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Truncating matters when the new content is shorter: without it the tail of the old file would
// remain. The stream closes on return, so the bytes can be read back at once.
void WriteAll(const std::string& path, const std::vector<char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

struct SampleCase {
    const char* what;
    Vector3 point;
    float maxDistance;
    bool found;
};

TEST_F(FixtureMesh, SamplePositionFindsNearestPointWithinTheDistanceOnly) {
    const Vector3 holeCentre(-5.0f, 0.0f, -5.0f);
    const Vector3 pastNorthEdge(0.0f, 0.0f, 14.0f);  // the floor ends at z = 10
    const Vector3 aboveFloor(0.0f, 3.0f, -5.0f);
    const Vector3 farAway(0.0f, 0.0f, 40.0f);
    // Distance is measured in all three dimensions: a point 3 m above good floor is missed with a
    // reach of 2 and found with 5. Past the edge, 14 - 10 = 4 m is the least reach that could do.
    const SampleCase cases[] = {
        {"on the floor, 0.1", navtest::kSouth, 0.1f, true},
        {"hole centre, 0.1", holeCentre, 0.1f, false},
        {"hole centre, 2", holeCentre, 2.0f, true},
        {"hole centre, 5", holeCentre, 5.0f, true},
        {"4 m past the edge, 2", pastNorthEdge, 2.0f, false},
        {"4 m past the edge, 5", pastNorthEdge, 5.0f, true},
        {"3 m above, 2", aboveFloor, 2.0f, false},
        {"3 m above, 5", aboveFloor, 5.0f, true},
        {"far away, 5", farAway, 5.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NavMeshHit hit;
        ASSERT_EQ(mesh->SamplePosition(c.point, hit, c.maxDistance, NavMesh::AllAreas), c.found);
        EXPECT_EQ(hit.hit, c.found);
        if (!c.found) {
            // A miss still writes to the hit: the flag is false and the distance infinite, so a
            // comparison for the nearest hit cannot pick it by mistake. The position is not
            // checked in that case.
            EXPECT_TRUE(std::isinf(hit.distance));
            continue;
        }
        EXPECT_NEAR(hit.position.y, 0.0f, 0.05f);
        EXPECT_LE(hit.distance, c.maxDistance);
        EXPECT_NEAR(hit.distance, Vector3::Distance(hit.position, c.point), 1e-4f);
        EXPECT_FALSE(navtest::InHole(hit.position.x, hit.position.z));
    }
    NavMeshHit hit;
    // Straight above open floor the nearest point is the one directly below, so x and z must come
    // back unchanged.
    ASSERT_TRUE(mesh->SamplePosition(aboveFloor, hit, 5.0f, NavMesh::AllAreas));
    EXPECT_NEAR(hit.position.x, 0.0f, 1e-3f);
    EXPECT_NEAR(hit.position.z, -5.0f, 1e-3f);
    EXPECT_NEAR(hit.distance, 3.0f, 0.05f);
    // The hole is cut back by the agent radius: its edge is more than 1.5 m from the centre.
    ASSERT_TRUE(mesh->SamplePosition(holeCentre, hit, 5.0f, NavMesh::AllAreas));
    EXPECT_GT(hit.distance, 1.5f);
    EXPECT_LT(hit.distance, 2.0f);
}

TEST_F(FixtureMesh, SamplePositionHonoursTheAreaMask) {
    const Vector3 inGap(5.0f, 0.0f, 0.0f);
    NavMeshHit hit;
    ASSERT_TRUE(mesh->SamplePosition(inGap, hit, 0.1f, NavMesh::AllAreas));
    // The hit reports the area it landed on as a mask bit, not the mask that was asked for.
    EXPECT_EQ(hit.mask, navtest::kGapMask);
    ASSERT_TRUE(mesh->SamplePosition(inGap, hit, 0.1f, navtest::kGapMask));
    EXPECT_FALSE(mesh->SamplePosition(inGap, hit, 0.1f, 1));
    // With the strip's area masked out, the search goes past the ground underfoot to the nearest
    // point of an allowed area, which has to lie outside the strip.
    ASSERT_TRUE(mesh->SamplePosition(inGap, hit, 5.0f, 1));
    EXPECT_EQ(hit.mask, 1);
    EXPECT_GE(hit.distance, 0.9f);
    EXPECT_FALSE(navtest::InGapStrip(hit.position.x, hit.position.z));
}

TEST_F(FixtureMesh, PathAroundTheWallIsCompleteAndGoesThroughTheGap) {
    NavMeshPath path;
    ASSERT_TRUE(mesh->CalculatePath(navtest::kSouth, navtest::kNorth, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathComplete);
    const auto& c = path.corners();
    // Two corners would be a straight line through the wall, so going round needs at least one
    // more.
    ASSERT_GE(c.size(), 3u);
    EXPECT_NEAR(Vector3::Distance(c.front(), navtest::kSouth), 0.0f, 0.05f);
    EXPECT_NEAR(Vector3::Distance(c.back(), navtest::kNorth), 0.0f, 0.05f);
    int crossings = 0;
    float length = 0.0f;
    for (size_t i = 1; i < c.size(); ++i) {
        length += Vector3::Distance(c[i - 1], c[i]);
        const float x = CrossingX(c[i - 1], c[i]);
        // NaN marks a segment that does not cross the wall line. The others are counted, and a
        // count of exactly one rules out a path that crosses, comes back and crosses again.
        if (std::isnan(x)) continue;
        ++crossings;
        EXPECT_GT(x, navtest::kGapMinX);
        EXPECT_LT(x, navtest::kGapMaxX);
    }
    EXPECT_EQ(crossings, 1);
    // Longer than the straight line, shorter than a detour round the far wall.
    EXPECT_GT(length, 12.0f);
    EXPECT_LT(length, 16.0f);
}

TEST_F(FixtureMesh, PathOutsideTheMaskedAreasIsPartial) {
    NavMeshPath path;
    // A path that stops short still returns true. False is kept for queries with no usable start
    // or target, so callers have to look at the status as well.
    ASSERT_TRUE(mesh->CalculatePath(navtest::kSouth, navtest::kNorth, 1, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathPartial);
    EXPECT_LT(path.corners().back().z, 0.0f);
}

TEST_F(FixtureMesh, PathToAnIslandIsPartialAndEndsOnTheMainFloor) {
    NavMeshPath path;
    ASSERT_TRUE(mesh->CalculatePath(navtest::kSouth, navtest::kIsland, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathPartial);
    ASSERT_FALSE(path.corners().empty());
    const Vector3 end = path.corners().back();
    EXPECT_LE(end.x, 10.0f);
    // Stopping anywhere on the floor is not enough: the end must be in the last 2 m before the
    // edge at x = 10, on the island's side.
    EXPECT_GT(end.x, 8.0f);  // the reachable side nearest the island
}

TEST_F(FixtureMesh, PathFromOrToOffTheMeshIsInvalid) {
    const struct {
        const char* what;
        Vector3 from, to;
    } cases[] = {
        {"start far off", {0.0f, 0.0f, 30.0f}, navtest::kNorth},
        {"start in the hole", {-5.0f, 0.0f, -5.0f}, navtest::kNorth},
        {"start inside a wall", {0.0f, 0.0f, 0.0f}, navtest::kNorth},
        {"target far off", navtest::kSouth, {0.0f, 0.0f, 30.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NavMeshPath path;
        // Fills the path with a good result first, so the checks below show that a failed query
        // wipes it. Starting from an empty path, they would pass even if nothing was written.
        ASSERT_TRUE(mesh->CalculatePath(navtest::kSouth, navtest::kNorth, NavMesh::AllAreas, path));
        EXPECT_FALSE(mesh->CalculatePath(c.from, c.to, NavMesh::AllAreas, path));
        EXPECT_EQ(path.status(), NavMeshPathStatus::PathInvalid);
        EXPECT_TRUE(path.corners().empty());
    }
}

TEST(NavMeshBake, RefusesGeometryWithoutAWalkableSurface) {
    NavMeshData mesh;
    EXPECT_FALSE(mesh.Bake(NavMeshGeometry{}, NavMeshBuildSettings{}));
    EXPECT_FALSE(mesh.isBaked());
    // A refused bake has to leave a reason behind as well as an unbaked mesh.
    EXPECT_FALSE(mesh.error().empty());

    NavMeshGeometry wallsOnly;  // vertical faces only
    wallsOnly.AddTriangle({0, 0, 0}, {0, 2, 0}, {4, 0, 0});
    wallsOnly.AddTriangle({0, 0, 0}, {0, 0, 4}, {0, 2, 0});
    EXPECT_FALSE(mesh.Bake(wallsOnly, NavMeshBuildSettings{}));

    NavMeshGeometry facingDown;
    // The order of the corners decides which side faces up. Here (4, 0, 4) x (0, 0, 4) = (0, -16,
    // 0) points down, so the flat triangle is no floor.
    facingDown.AddTriangle({0, 0, 0}, {4, 0, 4}, {0, 0, 4});
    EXPECT_FALSE(mesh.Bake(facingDown, NavMeshBuildSettings{}));

    NavMeshGeometry notWalkable;
    // Flat and facing up, so the area alone must be what keeps it from being walkable.
    notWalkable.AddQuad(0, 0, 4, 4, 0, NavMeshAreas::NotWalkable);
    EXPECT_FALSE(mesh.Bake(notWalkable, NavMeshBuildSettings{}));

    NavMeshBuildSettings bad;
    // The geometry is the fixture's own, which bakes with default settings, so the refusal can
    // come only from the cell size.
    bad.cellSize = 0.0f;
    EXPECT_FALSE(mesh.Bake(navtest::FixtureGeometry(), bad));
    EXPECT_FALSE(mesh.isBaked());

    NavMeshHit hit;
    NavMeshPath path;
    // Asking an unbaked mesh is allowed and simply fails; callers need not check isBaked() first.
    EXPECT_FALSE(mesh.SamplePosition({1, 0, 1}, hit, 5.0f, NavMesh::AllAreas));
    EXPECT_FALSE(mesh.CalculatePath({1, 0, 1}, {2, 0, 2}, NavMesh::AllAreas, path));
}

TEST(NavMeshBake, FloorHeightsAreKeptOnRaisedAndTiledGround) {
    // A large floor (several tiles) at y = 0.86 with a 1 m platform whose top is walkable.
    NavMeshGeometry g;
    g.AddQuad(-30.0f, -30.0f, 30.0f, 30.0f, 0.86f);
    // The box is centred at y = 1.36 and is 1 m high, so it reaches from 0.86 to 1.86: it stands
    // on the floor and its top is the height sampled below.
    g.AddBox({10.0f, 1.36f, 10.0f}, {6.0f, 1.0f, 6.0f});
    NavMeshData mesh;
    ASSERT_TRUE(mesh.Bake(g, NavMeshBuildSettings{})) << mesh.error();
    NavMeshHit hit;
    // The reach of 0.1 m also limits the height error, as a surface further off would not be found
    // at all.
    ASSERT_TRUE(mesh.SamplePosition({-20.0f, 0.86f, 25.0f}, hit, 0.1f, NavMesh::AllAreas));
    EXPECT_NEAR(hit.position.y, 0.86f, 0.1f);
    ASSERT_TRUE(mesh.SamplePosition({10.0f, 1.86f, 10.0f}, hit, 0.1f, NavMesh::AllAreas));
    EXPECT_NEAR(hit.position.y, 1.86f, 0.1f);
    // Across tile borders the path is straight.
    NavMeshPath path;
    ASSERT_TRUE(mesh.CalculatePath({-25.0f, 0.86f, -25.0f}, {-25.0f, 0.86f, 25.0f}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathComplete);
    // Just start and end: tile borders must not leave corners of their own. The line at x = -25 is
    // well clear of the platform, which spans x from 7 to 13.
    EXPECT_EQ(path.corners().size(), 2u);
}

TEST(NavMeshCarving, ObstacleBlocksTheGapAndClearsWhenRemoved) {
    NavMeshData mesh;
    ASSERT_TRUE(mesh.Bake(navtest::FixtureGeometry(), NavMeshBuildSettings{}));
    NavMeshPath path;
    const std::uint32_t before = mesh.version();
    const NavMeshObstacleRef ref = mesh.AddBoxObstacle({5.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, 0.0f);
    // Zero is the reference that means no obstacle was added.
    ASSERT_NE(ref, 0u);
    mesh.UpdateObstacles();
    // The version must differ after a cut, which lets a holder of an older path notice that the
    // mesh has changed.
    EXPECT_NE(mesh.version(), before);
    EXPECT_EQ(mesh.obstacleCount(), 1);
    ASSERT_TRUE(mesh.CalculatePath(navtest::kSouth, navtest::kNorth, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathPartial);

    mesh.RemoveObstacle(ref);
    // Removing needs this call just as adding does; the count and the path are checked only after
    // it.
    mesh.UpdateObstacles();
    EXPECT_EQ(mesh.obstacleCount(), 0);
    ASSERT_TRUE(mesh.CalculatePath(navtest::kSouth, navtest::kNorth, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathComplete);
}

TEST(NavMeshCarving, BoxTurnsTheEngineWayAboutUp) {
    // +45 degrees about up takes forward (0, 0, 1) to (0.71, 0, 0.71): a box long along its
    // local z then covers the (+x, +z) diagonal and leaves the (-x, +z) one free.
    NavMeshGeometry g;
    g.AddQuad(-10.0f, -10.0f, 10.0f, 10.0f, 0.0f);
    NavMeshData mesh;
    ASSERT_TRUE(mesh.Bake(g, NavMeshBuildSettings{}));
    ASSERT_NE(mesh.AddBoxObstacle({0.0f, 1.0f, 0.0f}, {0.25f, 1.0f, 4.0f}, 45.0f), 0u);
    mesh.UpdateObstacles();
    NavMeshHit hit;
    // (2, 0, 2) is on the diagonal the box is turned onto, 2.83 m from its centre. Turned the
    // other way, the box would cover (-2, 0, 2) instead, so the two checks together fix the sign
    // of the angle.
    EXPECT_FALSE(mesh.SamplePosition({2.0f, 0.0f, 2.0f}, hit, 0.1f, NavMesh::AllAreas));
    EXPECT_TRUE(mesh.SamplePosition({-2.0f, 0.0f, 2.0f}, hit, 0.1f, NavMesh::AllAreas));
}

TEST(NavMeshCarving, CylinderCutsARoundHole) {
    NavMeshGeometry g;
    g.AddQuad(-10.0f, -10.0f, 10.0f, 10.0f, 0.0f);
    NavMeshData mesh;
    ASSERT_TRUE(mesh.Bake(g, NavMeshBuildSettings{}));
    ASSERT_NE(mesh.AddCylinderObstacle({0.0f, 0.0f, 0.0f}, 1.0f, 2.0f), 0u);
    mesh.UpdateObstacles();
    NavMeshHit hit;
    EXPECT_FALSE(mesh.SamplePosition({0.0f, 0.0f, 0.0f}, hit, 0.1f, NavMesh::AllAreas));
    EXPECT_FALSE(mesh.SamplePosition({1.2f, 0.0f, 0.0f}, hit, 0.1f, NavMesh::AllAreas));  // grown by the radius
    // The hole must also end: points 2.5 m out along two different axes are still on the mesh.
    EXPECT_TRUE(mesh.SamplePosition({2.5f, 0.0f, 0.0f}, hit, 0.1f, NavMesh::AllAreas));
    EXPECT_TRUE(mesh.SamplePosition({0.0f, 0.0f, -2.5f}, hit, 0.1f, NavMesh::AllAreas));
}

// Saves a new file for each test, so one that overwrites it with damaged bytes cannot affect
// another. The original mesh stays in memory as the reference.
class NavMeshFile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(original.Bake(navtest::FixtureGeometry(), NavMeshBuildSettings{}));
        path = TempPath("roundtrip.nav");
        ASSERT_TRUE(original.Save(path));
    }
    void TearDown() override { std::filesystem::remove(path); }
    NavMeshData original;
    std::string path;
};

TEST_F(NavMeshFile, RoundTripGivesTheSameAnswers) {
    NavMeshData loaded;
    ASSERT_TRUE(loaded.Load(path)) << loaded.error();
    EXPECT_EQ(loaded.sourceHash(), original.sourceHash());
    EXPECT_EQ(loaded.polygonCount(), original.polygonCount());
    // Mixes points that are found with ones that are not, such as the hole and the far point,
    // because loaded and original must agree on failures too. Every ordered pair is tried as a
    // path, 7 * 7 = 49 in all.
    const Vector3 points[] = {navtest::kSouth, {-5, 0, -5}, {0, 0, 14}, {5, 0, 0}, {0, 3, -5}, {16, 0, 1}, {0, 0, 40}};
    for (const Vector3& p : points) {
        for (float d : {0.1f, 2.0f, 5.0f}) {
            NavMeshHit a, b;
            ASSERT_EQ(original.SamplePosition(p, a, d, NavMesh::AllAreas),
                      loaded.SamplePosition(p, b, d, NavMesh::AllAreas));
            // After a miss in both there is no position to compare.
            if (!a.hit) continue;
            // Compared exactly: the same data must lead to the same arithmetic, so any difference
            // means something was lost in the file.
            EXPECT_EQ(a.position, b.position);
            EXPECT_EQ(a.mask, b.mask);
        }
        for (const Vector3& q : points) {
            NavMeshPath a, b;
            ASSERT_EQ(original.CalculatePath(p, q, NavMesh::AllAreas, a),
                      loaded.CalculatePath(p, q, NavMesh::AllAreas, b));
            EXPECT_EQ(a.status(), b.status());
            ASSERT_EQ(a.corners().size(), b.corners().size());
            for (size_t i = 0; i < a.corners().size(); ++i) EXPECT_EQ(a.corners()[i], b.corners()[i]);
        }
    }
    // A loaded mesh still carves.
    ASSERT_NE(loaded.AddBoxObstacle({5.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, 0.0f), 0u);
    // The loaded mesh has just the file to work from, so the file must hold what carving needs and
    // not only what queries need.
    loaded.UpdateObstacles();
    NavMeshPath through;
    ASSERT_TRUE(loaded.CalculatePath(navtest::kSouth, navtest::kNorth, NavMesh::AllAreas, through));
    EXPECT_EQ(through.status(), NavMeshPathStatus::PathPartial);
}

TEST_F(NavMeshFile, DamagedOrForeignFilesAreRefused) {
    const std::vector<char> good = ReadAll(path);
    // Makes sure that the middle of the file, where two of the cases do their damage, is well away
    // from its start.
    ASSERT_GT(good.size(), 100u);
    struct Case {
        const char* what;
        std::vector<char> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"truncated", std::vector<char>(good.begin(), good.begin() + static_cast<long>(good.size() / 2))});
    auto flipped = good;
    // XOR with a value other than zero is certain to change the byte. Nothing else differs, so
    // Load has to check the content and not just the header and size.
    flipped[good.size() / 2] ^= 0x5a;
    cases.push_back({"a byte changed", flipped});
    auto magic = good;
    magic[0] = 'X';
    cases.push_back({"wrong magic", magic});
    auto longer = good;
    // Extra data is refused as well, so the length must match exactly.
    longer.push_back(0);
    cases.push_back({"trailing byte", longer});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteAll(path, c.bytes);
        NavMeshData loaded;
        // Loads over a mesh that is already baked. A failed Load must leave it unbaked, not
        // quietly keep the old mesh, which a caller could take for the file's content.
        ASSERT_TRUE(loaded.Bake(navtest::FixtureGeometry(), NavMeshBuildSettings{}));
        EXPECT_FALSE(loaded.Load(path));
        EXPECT_FALSE(loaded.isBaked());
        EXPECT_FALSE(loaded.error().empty());
    }
    NavMeshData missing;
    // A file that does not exist fails in the same way, with no exception for the caller to
    // handle.
    EXPECT_FALSE(missing.Load(path + ".missing"));
    EXPECT_FALSE(missing.isBaked());
}
