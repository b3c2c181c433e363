/*
 * Checks nearest and range queries of a k-d tree over components, in space and in plane mode,
 * where height is left out. The tree works from positions taken when it was built, so moving an
 * object changes no answer until UpdatePositions() rebuilds it. Small hand-made trees pin down
 * single rules, such as the radius being inclusive and the far side of a split being skipped. A
 * last test compares many seeded queries with a plain loop over all points.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "engine/core/Time.h"
#include "engine/math/Random.h"
#include "foundation/KdTree.h"
#include "tests/support/EngineTest.h"

using namespace engine;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

namespace {
struct Marker : Component {};

class KdTrees : public EngineTest {
protected:
    // Puts a component at the given place and records it, so that markers[i] is the i-th one made.
    // Tests refer to components by that index.
    Marker* Make(const Vector3& at) {
        auto* o = GameObject::Create("m" + std::to_string(markers.size()));
        o->transform().SetPosition(at);
        markers.push_back(o->AddComponent<Marker>());
        return markers.back();
    }
    std::vector<Marker*> markers;
};

// The tree's own metric, computed the same way.
float Sqr(const Vector3& a, const Vector3& b, bool plane) {
    // Squared distance without a root. With the sum formed the same way as in the tree, results
    // can be compared for exact equality.
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return plane ? dx * dx + dz * dz : dx * dx + dy * dy + dz * dz;
}
}  // namespace

// From x 6 the middle point is 1 away and the last 4. The range query includes b at exactly its
// radius of 5. Leaving out a, only 0.5 away, makes b the nearest.
TEST_F(KdTrees, NearestAndRangeOnALine) {
    KdTree<Marker> tree(false);
    Marker* a = Make({0, 0, 0});
    Marker* b = Make({5, 0, 0});
    Marker* c = Make({10, 0, 0});
    tree.AddAll(std::vector<Marker*>{a, b, c});
    EXPECT_EQ(tree.FindClosest({6, 0, 0}), b);
    std::vector<Marker*> found;
    tree.FindRange({0, 0, 0}, 5.0f, found);
    EXPECT_THAT(found, UnorderedElementsAre(a, b));
    EXPECT_EQ(tree.FindClosestExceptSelf({0.5f, 0, 0}, a), b);
}

TEST_F(KdTrees, RangeFindsAPointExactlyAtTheRadiusInTheRightSubtree) {
    // (5,3,0) splits on x at 5; (5,0,0) goes right of it and lies exactly 5 from the query.
    KdTree<Marker> tree(false);
    // Its squared distance is 25 + 9 = 34, outside 25, so the root is not a result but still has
    // to be passed. The query lies exactly 5 from the split, and skipping the right side at
    // equality would lose the other point.
    tree.Add(Make({5, 3, 0}));
    Marker* edge = Make({5, 0, 0});
    tree.Add(edge);
    std::vector<Marker*> found;
    tree.FindRange({0, 0, 0}, 5.0f, found);
    EXPECT_THAT(found, ElementsAre(edge));
}

TEST_F(KdTrees, PlaneModeIgnoresHeight) {
    KdTree<Marker> plane(true);
    Marker* low = Make({1, 0, 1});
    Marker* high = Make({1, 50, 1});
    Marker* aside = Make({2, 0, 1});
    plane.AddAll(std::vector<Marker*>{low, high, aside});
    EXPECT_EQ(plane.FindClosestExceptSelf({1, 0, 1}, low), high) << "distance 0 in the plane";
    std::vector<Marker*> found;
    // Radius 0 still matches both, for they share x and z, although the query is 100 and 150 units
    // below them.
    plane.FindRange({1, -100, 1}, 0.0f, found);
    EXPECT_THAT(found, UnorderedElementsAre(low, high));
}

TEST_F(KdTrees, RemoveAtRebuildsWithoutTheRemovedComponent) {
    KdTree<Marker> tree(false);
    for (int i = 0; i < 6; ++i) tree.Add(Make({static_cast<float>(i), static_cast<float>(i % 2), 0}));
    // The index follows the order of adding, not the place in the tree.
    tree.RemoveAt(1);
    EXPECT_EQ(tree.Count(), 5);
    std::vector<Marker*> listed(tree.begin(), tree.end());
    EXPECT_THAT(listed, ElementsAre(markers[0], markers[2], markers[3], markers[4], markers[5]));
    EXPECT_EQ(tree.ToList(), listed);
    EXPECT_EQ(tree[1], markers[2]);
    // Five components remain, so index 5 is past the end; the tree answers with null.
    EXPECT_EQ(tree[5], nullptr);
    EXPECT_NE(tree.FindClosest({1, 1, 0}), markers[1]);
    // All x values differ, so each position has just one component at distance 0. Finding every
    // one shows that the rebuild lost none of them.
    for (Marker* m : listed) EXPECT_EQ(tree.FindClosest(m->transform().position()), m);

    tree.RemoveAll([&](Marker* m) { return m == markers[0] || m == markers[5]; });
    EXPECT_THAT(tree.ToList(), ElementsAre(markers[2], markers[3], markers[4]));
    EXPECT_EQ(tree.CountAll([](Marker*) { return true; }), 3);
    // Gives a new tree of the matches in their old order and leaves the source alone, which is
    // cleared separately below.
    KdTree<Marker> some = tree.FindAll([&](Marker* m) { return m != markers[3]; });
    EXPECT_THAT(some.ToList(), ElementsAre(markers[2], markers[4]));
    tree.Clear();
    EXPECT_EQ(tree.Count(), 0);
    EXPECT_EQ(tree.FindClosest({0, 0, 0}), nullptr);
}

// The only node is visited but may not be the answer, so the result is null, as it is for an empty
// tree.
TEST_F(KdTrees, ExceptSelfWithOnlySelfFindsNothingAndKeepsTheDepthAverage) {
    KdTree<Marker> tree(false);
    Marker* only = Make({1, 2, 3});
    tree.Add(only);
    EXPECT_EQ(tree.FindClosestExceptSelf({0, 0, 0}, only), nullptr);
    EXPECT_EQ(tree.AverageSearchDeep(), 0.0f);
    // One visited node lifts the value from 0 to just 0.01, so this is no plain mean, which would
    // be 1.
    EXPECT_FLOAT_EQ(tree.AverageSearchLength(), 0.01f) << "one node taken";
    KdTree<Marker> empty(true);
    EXPECT_EQ(empty.FindClosest({0, 0, 0}), nullptr);
    EXPECT_TRUE(empty.FindClose({0, 0, 0}).empty());
}

TEST_F(KdTrees, FindCloseListsTheVisitedNodesStartingAtTheRoot) {
    KdTree<Marker> tree(false);
    // Added one by one: 0 becomes the root, -5 goes to its left, 5 to its right and 6 beyond 5.
    // The query at 6 finds distance 0 there, while the root's split is 6 away, so nothing on its
    // left can be nearer.
    for (float x : {0.0f, -5.0f, 5.0f, 6.0f}) tree.Add(Make({x, 0, 0}));
    std::vector<Marker*> visited = tree.FindClose({6, 0, 0});
    ASSERT_FALSE(visited.empty());
    EXPECT_EQ(visited.front(), markers[0]);
    EXPECT_THAT(visited, ::testing::Contains(markers[3]));
    EXPECT_THAT(visited, ::testing::Not(::testing::Contains(markers[1]))) << "the far side of the root is pruned";
}

// A rate of 2 allows one rebuild per 0.5 s. The query at 18 is 13 from the still point, so the
// answer tells which position of the mover the tree holds: 20 is nearer than that, 0 is farther.
TEST_F(KdTrees, TimedRebuildHappensAtMostRateTimesPerSecondOfLevelTime) {
    KdTree<Marker> tree(false);
    Marker* mover = Make({0, 0, 0});
    Marker* still = Make({5, 0, 0});
    tree.AddAll(std::vector<Marker*>{mover, still});
    auto moveAndAsk = [&](float x) {
        mover->transform().SetPosition({x, 0, 0});
        tree.UpdatePositions(2.0f);
        return tree.FindClosest({18, 0, 0});
    };
    EXPECT_EQ(moveAndAsk(20), mover) << "the first timed call rebuilds";
    Frames(15);  // 0.25 s
    // The mover really stands at 0, so a fresh tree would name the other one.
    EXPECT_EQ(moveAndAsk(0), mover) << "too soon: the tree still has the old position";
    // 31 frames since the rebuild are about 0.52 s. The refused call in between did not start the
    // interval again.
    Frames(16);  // past 0.5 s since the last rebuild
    EXPECT_EQ(moveAndAsk(0), still);
    mover->transform().SetPosition({17, 0, 0});
    tree.UpdatePositions();
    EXPECT_EQ(tree.FindClosest({18, 0, 0}), mover) << "the untimed form always rebuilds";
}

// Integer coordinates in a small cube give many equal split coordinates and points exactly at
// a query's radius, where pruning faults show.
TEST_F(KdTrees, AgreesWithBruteForceOnSeededRandomPoints) {
    // A fixed seed repeats the same points and queries in each run, so a failing query number can
    // be looked up again.
    RandomSource random(20240611u);
    // The upper bound of the integer Range() is left out, so coordinates run from -20 to 20.
    for (int i = 0; i < 1000; ++i)
        Make({static_cast<float>(random.Range(-20, 21)), static_cast<float>(random.Range(-20, 21)),
              static_cast<float>(random.Range(-20, 21))});
    for (bool plane : {false, true}) {
        SCOPED_TRACE(plane ? "plane" : "3d");
        KdTree<Marker> tree(plane);
        tree.AddAll(markers);
        for (int q = 0; q < 300; ++q) {
            Vector3 query;
            float radius;
            if (q % 2 == 0) {
                // A query exactly `radius` away from a stored point along one axis.
                const Vector3 p = markers[static_cast<std::size_t>(random.Range(0, 1000))]->transform().position();
                radius = static_cast<float>(random.Range(0, 12));
                Vector3 offset;
                // Plane mode draws from the first two cases only: an offset in height would not
                // change the distance there, and the point would no longer lie on the edge of the
                // range.
                switch (random.Range(0, plane ? 2 : 3)) {
                    case 0: offset = {radius, 0, 0}; break;
                    case 1: offset = {0, 0, radius}; break;
                    default: offset = {0, radius, 0}; break;
                }
                // Both directions are used, so points on the edge turn up on either side of a
                // split.
                query = random.Range(0, 2) == 0 ? p - offset : p + offset;
            } else {
                query = {random.Range(-25.0f, 25.0f), random.Range(-25.0f, 25.0f), random.Range(-25.0f, 25.0f)};
                radius = random.Range(0.0f, 15.0f);
            }
            float best = std::numeric_limits<float>::infinity();
            std::set<Marker*> inRange;
            for (Marker* m : markers) {
                const float d = Sqr(m->transform().position(), query, plane);
                best = std::min(best, d);
                // For the even queries all numbers are small integers, which floats hold exactly,
                // so a point at the radius meets this with true equality.
                if (d <= radius * radius) inRange.insert(m);
            }
            Marker* nearest = tree.FindClosest(query);
            ASSERT_NE(nearest, nullptr);
            // Compares distances, not components, since several points can be equally near and the
            // tree may return any of them.
            EXPECT_EQ(Sqr(nearest->transform().position(), query, plane), best) << "query " << q;
            std::vector<Marker*> found;
            tree.FindRange(query, radius, found);
            EXPECT_EQ(std::set<Marker*>(found.begin(), found.end()), inRange) << "query " << q << " radius " << radius;
            // The set above hides repeats, so the length of the list is checked as well.
            EXPECT_EQ(found.size(), inRange.size()) << "no component twice";
        }
        // Below the number of points, which means that searches skip part of the tree on average.
        EXPECT_LT(tree.AverageSearchLength(), 1000.0f);
    }
}
