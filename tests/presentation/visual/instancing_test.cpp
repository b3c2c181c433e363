// Instanced grids: how the copies fall into batches, where each copy stands, and the draw
// calls the headless renderer records each frame.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Transform.h"
#include "engine/render/Rendering.h"
#include "presentation/visual/GpuInstancingGrid.h"
#include "tests/presentation/visual/VisualFixture.h"

namespace {

using engine::Vector3;

// Builds instancing grids and checks their batches, the pose of each copy and the calls recorded
// for drawing. Grid() fills in an inactive object and activates it last, so the component sees its
// size, spacing, mesh and material when it starts. Cases then read the poses from Batches() and
// the matrices from BatchesReadyToRender(), which share the same indices. The drawing case
// installs the headless renderer first and reads its counts after each frame.
class InstancingTest : public VisualTest {
protected:
    GpuInstancingGrid* Grid(int width, int depth, float spacing = 2.0f) {
        engine::GameObject* o = Inactive("Grid");
        o->transform().SetPosition(Vector3(10.0f, 1.0f, -5.0f));
        auto* grid = o->AddComponent<GpuInstancingGrid>();
        grid->_mesh = engine::Mesh::Primitive(engine::PrimitiveShape::Box);
        grid->_material = std::make_shared<engine::Material>();
        grid->Width = width;
        grid->Depth = depth;
        grid->Spacing = spacing;
        o->SetActive(true);
        return grid;
    }
};

TEST_F(InstancingTest, CopiesFallIntoBatchesOfAtMost1023) {
    struct Case {
        int width, depth;
        std::vector<std::size_t> batches;
    };
    // 50 x 50 is 2500 copies: 1023 + 1023 + 454. Exactly 1023 fills one batch with no empty one
    // after it, and 32 x 32 = 1024 spills a single copy into a second. A side of zero gives no
    // batches at all, not one empty batch.
    const Case cases[] = {
        {50, 50, {1023, 1023, 454}}, {1023, 1, {1023}}, {32, 32, {1023, 1}}, {0, 40, {}}, {40, 0, {}}, {3, 4, {12}}};
    for (const Case& c : cases) {
        GpuInstancingGrid* grid = Grid(c.width, c.depth);
        std::vector<std::size_t> sizes, ready;
        for (const auto& b : grid->Batches()) sizes.push_back(b.size());
        for (const auto& b : grid->BatchesReadyToRender()) ready.push_back(b.size());
        EXPECT_EQ(sizes, c.batches) << c.width << "x" << c.depth;
        EXPECT_EQ(ready, c.batches) << c.width << "x" << c.depth;
    }
}

TEST_F(InstancingTest, EachCopyStandsOnItsCellWithAYawAndAUniformScale) {
    GpuInstancingGrid* grid = Grid(40, 30, 1.5f);  // 1200 copies: two batches
    const auto& batches = grid->Batches();
    const Vector3 origin(10.0f, 1.0f, -5.0f);
    for (int x = 0; x < 40; ++x) {
        for (int z = 0; z < 30; ++z) {
            // Copies are numbered column by column with z running fastest, so the order of the two
            // loops matters. Copy (34, 3) is 34 * 30 + 3 = 1023, the first of the second batch.
            const int i = x * 30 + z;
            const BatchData& r = batches[static_cast<std::size_t>(i / 1023)][static_cast<std::size_t>(i % 1023)];
            // Exact comparison works here because multiples of 1.5 at this size, and their sums
            // with the origin, have no rounding in float.
            ASSERT_EQ(r.position(), origin + Vector3(1.5f * static_cast<float>(x), 0.0f, 1.5f * static_cast<float>(z)))
                << i;
            const Vector3 s = r.scale();
            ASSERT_FLOAT_EQ(s.x, s.y);
            ASSERT_FLOAT_EQ(s.x, s.z);
            ASSERT_GE(s.x, 0.9f);
            ASSERT_LE(s.x, 1.1f);
            // A turn about the vertical axis only: up stays up.
            const Vector3 up = r.rotation() * Vector3::up;
            ASSERT_NEAR(up.y, 1.0f, 1e-5f);
            // The matrix drawn is the copy's own pose.
            const Vector3 p =
                grid->BatchesReadyToRender()[static_cast<std::size_t>(i / 1023)][static_cast<std::size_t>(i % 1023)]
                    .MultiplyPoint(Vector3::zero);
            ASSERT_EQ(p, r.position());
        }
    }
    // Index 1023 crosses into the second batch: column 34, row 3.
    EXPECT_EQ(batches[1][0].position(), origin + Vector3(1.5f * 34.0f, 0.0f, 1.5f * 3.0f));
    // Moving the object later leaves the copies where they are.
    grid->transform().SetPosition(Vector3::zero);
    // The positions are world positions fixed when the grid was activated, so moving the grid
    // needs a rebuild to show.
    EXPECT_EQ(batches[0][0].position(), origin);
}

TEST_F(InstancingTest, ARecordKeepsItsMatrixInStepWithItsPose) {
    BatchData empty;
    EXPECT_EQ(empty.scale(), Vector3::one);
    EXPECT_EQ(empty.matrix().MultiplyPoint3x4(Vector3(1.0f, 2.0f, 3.0f)), Vector3::zero);  // all zero until set
    BatchData r(Vector3(1.0f, 0.0f, 0.0f), engine::Quaternion::identity, Vector3::one);
    // The setters run one at a time after construction, so each has to refresh the matrix while
    // keeping the other two parts of the pose.
    r.SetScale(Vector3(2.0f, 2.0f, 2.0f));
    r.SetRotation(engine::Quaternion::Euler(0.0f, 90.0f, 0.0f));
    r.SetPosition(Vector3(0.0f, 5.0f, 0.0f));
    // Forward one unit: scaled to 2, turned to +x, raised to 5.
    const Vector3 p = r.matrix().MultiplyPoint(Vector3::forward);
    // Forward (0, 0, 1) becomes (0, 0, 2) by scale, (2, 0, 0) by the quarter turn and (2, 5, 0) by
    // position. If the constructor's x of 1 were still in the matrix, this would be 3.
    EXPECT_NEAR(p.x, 2.0f, 1e-5f);
    EXPECT_NEAR(p.y, 5.0f, 1e-5f);
    EXPECT_NEAR(p.z, 0.0f, 1e-5f);
}

TEST_F(InstancingTest, EveryFrameDrawsOneCallPerBatchWithoutShadows) {
    engine::RenderSystem* rendering = engine::InstallRendering(engine, true);
    GpuInstancingGrid* grid = Grid(50, 50);
    Frames(1);
    EXPECT_EQ(rendering->lastFrame().instancedCalls, 3);
    EXPECT_EQ(rendering->lastFrame().instancedShadowCalls, 0);
    Frames(1);
    // Still 3 and not 6: the counters describe the last frame and don't add up over frames.
    EXPECT_EQ(rendering->lastFrame().instancedCalls, 3);
    // Switch() toggles drawing: the first call stops it and the second brings back the same three
    // batches.
    grid->Switch();
    Frames(1);
    EXPECT_EQ(rendering->lastFrame().instancedCalls, 0);
    grid->Switch();
    Frames(1);
    EXPECT_EQ(rendering->lastFrame().instancedCalls, 3);

    Grid(0, 10);
    // Grid() has already activated the object, so this grid has its batches and loses the material
    // afterwards. Neither extra grid may add a call, which leaves the three of the first.
    Grid(2, 2)->_material = nullptr;  // nothing to draw with
    Frames(1);
    EXPECT_EQ(rendering->lastFrame().instancedCalls, 3);
}

}  // namespace
