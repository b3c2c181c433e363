// The canvas line: points laid on a circle, and the segments it draws once told to.
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/VectorLine.h"

using namespace ui_test;

namespace {

class VectorLineTest : public UiTest {};

TEST_F(VectorLineTest, ACircleStartsAtTheTopAndRunsClockwise) {
    auto* line = Add<VectorLine>(MakeBox("Ring", MakeCanvas()->transform(), {0, 0}, {10, 10}));
    line->Resize(4);
    line->MakeCircle(Vector2(10, 20), 5);
    const Vector2 expected[] = {{10, 25}, {15, 20}, {10, 15}, {5, 20}};
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(Near(line->points()[i], expected[i])) << i;
    // Nothing is drawn until Draw() takes the points up.
    EXPECT_TRUE(line->BuildMesh().empty());
    line->Draw();
    line->SetLineWidth(2);
    std::vector<UIVertex> mesh = line->BuildMesh();
    ASSERT_EQ(mesh.size(), 4u * 6u);  // closed: four segments
    // The first segment, (10, 25) to (15, 20), is a band one unit to each side of it.
    const float side = 1.0f / std::sqrt(2.0f);
    EXPECT_TRUE(Near(Vector2(mesh[0].position.x, mesh[0].position.y), Vector2(10 - side, 25 - side)));
    EXPECT_TRUE(Near(Vector2(mesh[1].position.x, mesh[1].position.y), Vector2(10 + side, 25 + side)));
    line->SetClosed(false);
    EXPECT_EQ(line->BuildMesh().size(), 3u * 6u);
    // Points changed after the last Draw() are not drawn yet.
    line->Resize(0);
    EXPECT_EQ(line->BuildMesh().size(), 3u * 6u);
    line->Draw();
    EXPECT_TRUE(line->BuildMesh().empty());
}

}  // namespace
