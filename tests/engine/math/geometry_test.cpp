/*
 * Checks matrices, bounding boxes and planes against results that can be worked out by hand or by
 * a second route, such as a composed matrix against the same steps done with quaternion and
 * vector. The two comparison helpers take a tolerance, because chained products gather rounding.
 * In the box test each step builds on the box left by the step before, so its statements cannot be
 * reordered.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Bounds.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Plane.h"
#include "engine/math/Ray.h"
#include "tests/engine/VectorExpect.h"

using namespace engine;
using engine_test::ExpectVec;

namespace {

// Matrix products round more than single vector operations.
constexpr float kTol = 1e-4f;

// Uses EXPECT for each entry, so one run lists every wrong cell with its row and column.
void ExpectMatrix(const Matrix4x4& a, const Matrix4x4& b, float tol = kTol) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(a(r, c), b(r, c), tol) << "at " << r << "," << c;
}

}  // namespace

TEST(Matrix4x4Test, TrsScalesThenRotatesThenTranslates) {
    struct Case {
        Vector3 t;
        Quaternion q;
        Vector3 s;
    };
    // The last case combines a turn with uneven scale, where swapping the order of scaling and
    // rotating would change the result.
    const Case cases[] = {
        {{1, 2, 3}, Quaternion::identity, {1, 1, 1}},
        {{0, 0, 0}, Quaternion::AngleAxis(90, Vector3::up), {2, 2, 2}},
        {{-4, 1, 7}, Quaternion::Euler(30, -60, 15), {1, 3, 0.5f}},
    };
    const Vector3 p(1, -2, 0.5f);
    for (const Case& c : cases) {
        const Matrix4x4 m = Matrix4x4::TRS(c.t, c.q, c.s);
        ExpectVec(m.MultiplyPoint3x4(p), c.t + c.q * Vector3::Scale(c.s, p), kTol);
        // The bottom row of such a matrix is 0, 0, 0, 1, so w is 1 and dividing by it changes
        // nothing. MultiplyVector below leaves the translation out.
        ExpectVec(m.MultiplyPoint(p), c.t + c.q * Vector3::Scale(c.s, p), kTol);
        ExpectVec(m.MultiplyVector(p), c.q * Vector3::Scale(c.s, p), kTol);
        ExpectMatrix(m, Matrix4x4::Translate(c.t) * Matrix4x4::Rotate(c.q) * Matrix4x4::Scale(c.s));
        ExpectVec(Vector3(m.GetColumn(3)), c.t, kTol);
    }
}

TEST(Matrix4x4Test, InverseUndoesTransform) {
    const Matrix4x4 m = Matrix4x4::TRS(Vector3(3, -1, 2), Quaternion::Euler(10, 120, -40), Vector3(2, 0.5f, 3));
    const Matrix4x4 inv = m.inverse();
    ExpectMatrix(m * inv, Matrix4x4::identity);
    ExpectMatrix(inv * m, Matrix4x4::identity);
    const Vector3 p(5, 6, -7);
    ExpectVec(inv.MultiplyPoint3x4(m.MultiplyPoint3x4(p)), p, kTol);
    // Rotation and translation do not change volume, so the determinant is the product of the
    // scales: 2 * 0.5 * 3.
    EXPECT_NEAR(m.determinant(), 3.0f, 1e-4f);
    // A matrix that flattens an axis has no inverse, and the zero matrix is returned in its place.
    ExpectMatrix(Matrix4x4::Scale(Vector3(1, 0, 1)).inverse(), Matrix4x4::zero);
    // A projective matrix inverts too.
    Matrix4x4 proj = Matrix4x4::identity;
    // The bottom row becomes 0, 0, 1, 0, so a shortcut that only handles affine matrices would
    // fail here.
    proj(3, 2) = 1.0f;
    proj(3, 3) = 0.0f;
    proj(2, 3) = -1.0f;
    ExpectMatrix(proj * proj.inverse(), Matrix4x4::identity);
}

TEST(Matrix4x4Test, MultiplyPointDividesByW) {
    Matrix4x4 m = Matrix4x4::identity;
    m(3, 2) = 1.0f;  // w = z
    m(3, 3) = 0.0f;
    // w takes the value of z, 2, and (2, 4, 2) / 2 = (1, 2, 1). MultiplyPoint3x4 ignores the
    // bottom row and returns the point undivided.
    ExpectVec(m.MultiplyPoint(Vector3(2, 4, 2)), Vector3(1, 2, 1), kTol);
    ExpectVec(m.MultiplyPoint3x4(Vector3(2, 4, 2)), Vector3(2, 4, 2), kTol);
    const Vector4 h = m * Vector4(2, 4, 2, 1);
    EXPECT_EQ(h, Vector4(2, 4, 2, 2));
}

TEST(Matrix4x4Test, ColumnsRowsTranspose) {
    Matrix4x4 m;
    m.SetColumn(0, Vector4(1, 2, 3, 4));
    m.SetColumn(2, Vector4(5, 6, 7, 8));
    // Setting the row last overwrites the bottom entry of both columns: 4 turns into 9 and 8 into
    // 11. Entries that were never set read as 0, as row 1 shows.
    m.SetRow(3, Vector4(9, 10, 11, 12));
    EXPECT_EQ(m.GetColumn(0), Vector4(1, 2, 3, 9));
    EXPECT_EQ(m.GetRow(1), Vector4(2, 0, 6, 0));
    const Matrix4x4 t = m.transpose();
    EXPECT_EQ(t.GetRow(0), m.GetColumn(0));
    EXPECT_EQ(t.GetColumn(3), m.GetRow(3));
    ExpectMatrix(t.transpose(), m);
    ExpectMatrix(Matrix4x4::identity * m, m);
}

TEST(BoundsTest, ContainsIntersectsEncapsulateClosestExpand) {
    // The constructor takes the centre and the full size, while extents holds half of it.
    Bounds b(Vector3(0, 0, 0), Vector3(2, 4, 6));
    EXPECT_EQ(b.extents, Vector3(1, 2, 3));
    EXPECT_EQ(b.min(), Vector3(-1, -2, -3));
    EXPECT_EQ(b.max(), Vector3(1, 2, 3));
    EXPECT_EQ(b.size(), Vector3(2, 4, 6));
    EXPECT_TRUE(b.Contains(Vector3(1, 2, 3)));  // surface counts
    EXPECT_TRUE(b.Contains(Vector3(0, 0, 0)));
    EXPECT_FALSE(b.Contains(Vector3(1.01f, 0, 0)));

    EXPECT_TRUE(b.Intersects(Bounds(Vector3(2, 0, 0), Vector3(2, 2, 2))));  // touching faces
    EXPECT_TRUE(b.Intersects(Bounds(Vector3(0, 0, 0), Vector3(0.1f, 0.1f, 0.1f))));
    // This box starts at x = 2.5 - 0.5 = 2, past the face at 1. The next one starts at z = 4.5,
    // past 3. A gap on one axis is enough to separate two boxes.
    EXPECT_FALSE(b.Intersects(Bounds(Vector3(2.5f, 0, 0), Vector3(1, 1, 1))));
    EXPECT_FALSE(b.Intersects(Bounds(Vector3(0, 0, 5), Vector3(1, 1, 1))));

    // Each axis is clamped on its own: 5 to 1 and -9 to -3, while 0.5 is kept.
    EXPECT_EQ(b.ClosestPoint(Vector3(5, 0.5f, -9)), Vector3(1, 0.5f, -3));
    EXPECT_EQ(b.ClosestPoint(Vector3(0.5f, 0.5f, 0.5f)), Vector3(0.5f, 0.5f, 0.5f));

    b.Encapsulate(Vector3(5, 0, 0));
    EXPECT_EQ(b.min(), Vector3(-1, -2, -3));
    EXPECT_EQ(b.max(), Vector3(5, 2, 3));
    b.Encapsulate(Bounds(Vector3(0, -10, 0), Vector3(2, 2, 2)));
    EXPECT_EQ(b.min(), Vector3(-1, -11, -3));
    // Expand adds to the full size, so each face moves out by half of it, 1.
    b.Expand(2);
    EXPECT_EQ(b.min(), Vector3(-2, -12, -4));
    EXPECT_EQ(b.max(), Vector3(6, 3, 4));
    b.SetMinMax(Vector3(0, 0, 0), Vector3(2, 2, 2));
    EXPECT_EQ(b.center, Vector3(1, 1, 1));
}

TEST(PlaneTest, DistanceAndRaycast) {
    Plane ground(Vector3(0, 2, 0), Vector3(0, 2, 0));  // y = 2, normal up
    // The normal is brought to length 1 first, and distance is minus its dot product with the
    // point: -(1 * 2).
    EXPECT_FLOAT_EQ(ground.distance, -2.0f);
    EXPECT_FLOAT_EQ(ground.GetDistanceToPoint(Vector3(7, 5, 1)), 3.0f);
    EXPECT_FLOAT_EQ(ground.GetDistanceToPoint(Vector3(0, -1, 0)), -3.0f);

    struct Case {
        Ray ray;
        bool hit;
        float enter;
    };
    // Ray directions are normalised, so enter is a true length: from y = 10 down to 2 it is 8 even
    // with direction (0, -2, 0). A plane behind the ray gives false with a negative enter, and a
    // parallel ray gives false with 0. The last row hits from below, so both sides count.
    const Case cases[] = {
        {Ray(Vector3(0, 10, 0), Vector3(0, -2, 0)), true, 8},
        {Ray(Vector3(0, 10, 0), Vector3(0, 1, 0)), false, -8},
        {Ray(Vector3(0, 5, 0), Vector3(3, -3, 0)), true, 3 * std::sqrt(2.0f)},
        {Ray(Vector3(0, 10, 0), Vector3(1, 0, 0)), false, 0},
        {Ray(Vector3(0, -1, 0), Vector3(0, 1, 0)), true, 3},
    };
    for (const Case& c : cases) {
        // The odd starting value shows that Raycast writes enter on a miss as well.
        float enter = 123;
        EXPECT_EQ(ground.Raycast(c.ray, enter), c.hit);
        EXPECT_NEAR(enter, c.enter, 1e-4f);
        if (c.hit) {
            EXPECT_NEAR(c.ray.GetPoint(enter).y, 2.0f, 1e-4f);
        }
    }
    ground.SetNormalAndPosition(Vector3(0, 0, -3), Vector3(0, 0, 4));
    EXPECT_EQ(ground.normal, Vector3::back);
    // The normal points towards -Z from z = 4, so a point at z = 1 lies 3 in front.
    EXPECT_FLOAT_EQ(ground.GetDistanceToPoint(Vector3(0, 0, 1)), 3.0f);
    EXPECT_EQ(Plane(Vector3(0, 5, 0), 1.0f).normal, Vector3::up);
}
