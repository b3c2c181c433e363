/*
 * Converts between quaternions, Euler angles and directions, and measures and blends rotations.
 * LookRotation builds three perpendicular axes for FromMatrix, or falls back on FromToRotation
 * when up gives no sideways axis. RotateTowards turns the gap found by Angle into a fraction for
 * SlerpUnclamped. Because q and -q are the same rotation, Angle and both blends adjust signs to
 * take the shorter way round.
 */
#include "engine/math/Quaternion.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Rotation matrix (row r, column c as m[r][c]) to quaternion, picking the largest diagonal
// term for stability.
Quaternion FromMatrix(const double m[3][3]) {
    // For a rotation the trace is 4w² - 1, so a positive trace means |w| > 0.5 and s = 4|w| is
    // above 2. The other branches use the largest of x, y and z the same way, which keeps the
    // divisor well away from zero. Half a turn about x has diagonal (1, -1, -1): s = 4, x = 1, w =
    // 0.
    const double trace = m[0][0] + m[1][1] + m[2][2];
    double x, y, z, w;
    if (trace > 0.0) {
        const double s = std::sqrt(trace + 1.0) * 2.0;
        w = 0.25 * s;
        x = (m[2][1] - m[1][2]) / s;
        y = (m[0][2] - m[2][0]) / s;
        z = (m[1][0] - m[0][1]) / s;
    } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
        const double s = std::sqrt(1.0 + m[0][0] - m[1][1] - m[2][2]) * 2.0;
        w = (m[2][1] - m[1][2]) / s;
        x = 0.25 * s;
        y = (m[0][1] + m[1][0]) / s;
        z = (m[0][2] + m[2][0]) / s;
    } else if (m[1][1] > m[2][2]) {
        const double s = std::sqrt(1.0 + m[1][1] - m[0][0] - m[2][2]) * 2.0;
        w = (m[0][2] - m[2][0]) / s;
        x = (m[0][1] + m[1][0]) / s;
        y = 0.25 * s;
        z = (m[1][2] + m[2][1]) / s;
    } else {
        const double s = std::sqrt(1.0 + m[2][2] - m[0][0] - m[1][1]) * 2.0;
        w = (m[1][0] - m[0][1]) / s;
        x = (m[0][2] + m[2][0]) / s;
        y = (m[1][2] + m[2][1]) / s;
        z = 0.25 * s;
    }
    return Quaternion(float(x), float(y), float(z), float(w)).normalized();
}

float WrapDegrees(double deg) {
    // fmod keeps the sign of its input, so -90 stays -90 here and becomes 270 below.
    double d = std::fmod(deg, 360.0);
    if (d < 0.0) d += 360.0;
    float f = static_cast<float>(d);
    // An input such as -1e-9 ends just under 360 in double but rounds to 360.0f, which would fall
    // outside [0, 360).
    if (f >= 360.0f || f == 0.0f) f = 0.0f;  // also turns -0 into 0
    return f;
}

}  // namespace

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
    constexpr double kHalfDeg2Rad = 0.5 * 3.14159265358979323846 / 180.0;
    const double sx = std::sin(xDeg * kHalfDeg2Rad), cx = std::cos(xDeg * kHalfDeg2Rad);
    const double sy = std::sin(yDeg * kHalfDeg2Rad), cy = std::cos(yDeg * kHalfDeg2Rad);
    const double sz = std::sin(zDeg * kHalfDeg2Rad), cz = std::cos(zDeg * kHalfDeg2Rad);
    // a = Ry * Rx, then a * Rz.
    const double ax = cy * sx, ay = sy * cx, az = -sy * sx, aw = cy * cx;
    // Rz has only z and w parts, so half the product terms vanish. Euler(0, 90, 0) gives (0,
    // 0.7071, 0, 0.7071).
    return Quaternion(float(ax * cz + ay * sz), float(ay * cz - ax * sz), float(aw * sz + az * cz),
                      float(aw * cz - az * sz));
}

Vector3 Quaternion::eulerAngles() const {
    const Quaternion q = normalized();
    const double x_ = q.x, y_ = q.y, z_ = q.z, w_ = q.w;
    const double m00 = 1.0 - 2.0 * (y_ * y_ + z_ * z_);
    const double m01 = 2.0 * (x_ * y_ - w_ * z_);
    const double m02 = 2.0 * (x_ * z_ + w_ * y_);
    const double m10 = 2.0 * (x_ * y_ + w_ * z_);
    const double m11 = 1.0 - 2.0 * (x_ * x_ + z_ * z_);
    const double m12 = 2.0 * (y_ * z_ - w_ * x_);
    const double m22 = 1.0 - 2.0 * (x_ * x_ + y_ * y_);
    // For Ry * Rx * Rz: m12 = -sin x, m02 / m22 = tan y, m10 / m11 = tan z.
    constexpr double kRad2Deg = 180.0 / 3.14159265358979323846;
    // Rounding can push the sine slightly past 1, where asin returns NaN.
    const double sinX = std::clamp(-m12, -1.0, 1.0);
    double ex, ey, ez;
    // m02, m22, m10 and m11 all carry a factor cos x, so near the poles they shrink towards zero
    // and atan2 would return noise.
    if (std::fabs(sinX) < 1.0 - 1e-6) {
        ex = std::asin(sinX);
        ey = std::atan2(m02, m22);
        ez = std::atan2(m10, m11);
    } else {
        // Looking straight up or down: y and z turn about the same axis, so z is folded into y.
        ex = sinX > 0.0 ? 3.14159265358979323846 / 2.0 : -3.14159265358979323846 / 2.0;
        // Only y - z (looking along sin x = 1) or y + z (sin x = -1) can be recovered. Euler(90,
        // 30, 10) reads back as (90, 20, 0).
        ez = 0.0;
        ey = sinX > 0.0 ? std::atan2(m01, m00) : std::atan2(-m01, m00);
    }
    return Vector3(WrapDegrees(ex * kRad2Deg), WrapDegrees(ey * kRad2Deg), WrapDegrees(ez * kRad2Deg));
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& up) {
    const Vector3 f = forward.normalized();
    if (f.sqrMagnitude() == 0.0f) return Quaternion();
    Vector3 r = Vector3::Cross(up, f);
    if (r.sqrMagnitude() < 1e-12f) return FromToRotation(Vector3::forward, f);
    r.Normalize();
    // Replaces up, which need not be perpendicular to forward. f and r are perpendicular unit
    // vectors, so u needs no normalising.
    const Vector3 u = Vector3::Cross(f, r);
    const double m[3][3] = {{r.x, u.x, f.x}, {r.y, u.y, f.y}, {r.z, u.z, f.z}};
    return FromMatrix(m);
}

Quaternion Quaternion::FromToRotation(const Vector3& from, const Vector3& to) {
    const Vector3 a = from.normalized();
    const Vector3 b = to.normalized();
    if (a.sqrMagnitude() == 0.0f || b.sqrMagnitude() == 0.0f) return Quaternion();
    const float d = Vector3::Dot(a, b);
    // Near -1 both the cross product and 1 + d vanish, leaving the general formula below nothing
    // to normalise.
    if (d < -1.0f + 1e-6f) {
        // Opposite: half a turn about any axis perpendicular to a, up preferred.
        Vector3 axis = Vector3::ProjectOnPlane(Vector3::up, a);
        if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::ProjectOnPlane(Vector3::right, a);
        axis.Normalize();
        return Quaternion(axis.x, axis.y, axis.z, 0.0f);
    }
    // The parts have lengths sin θ and 1 + cos θ, in the ratio of sin(θ/2) to cos(θ/2), so
    // normalising gives the half angle without trigonometry. At 90 degrees both are 1 and become
    // 0.7071.
    const Vector3 c = Vector3::Cross(a, b);
    return Quaternion(c.x, c.y, c.z, 1.0f + d).normalized();
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
    const Quaternion r = Inverse(a.normalized()) * b.normalized();
    // atan2 stays accurate for small angles, where acos of a value near 1 loses digits.
    const double v = std::sqrt(double(r.x) * r.x + double(r.y) * r.y + double(r.z) * r.z);
    return static_cast<float>(2.0 * std::atan2(v, std::fabs(double(r.w))) * (180.0 / 3.14159265358979323846));
}

Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    double ax = a.x, ay = a.y, az = a.z, aw = a.w;
    double bx = b.x, by = b.y, bz = b.z, bw = b.w;
    double d = ax * bx + ay * by + az * bz + aw * bw;
    if (d < 0.0) {
        d = -d;
        bx = -bx;
        by = -by;
        bz = -bz;
        bw = -bw;
    }
    double wa, wb;
    // For nearly equal rotations sin(theta) approaches zero, so linear weights replace the
    // division; the final normalising restores unit length.
    if (d > 0.9995) {
        wa = 1.0 - t;
        wb = t;
    } else {
        const double theta = std::acos(std::min(d, 1.0));
        const double s = std::sin(theta);
        wa = std::sin((1.0 - t) * theta) / s;
        wb = std::sin(t * theta) / s;
    }
    return Quaternion(float(wa * ax + wb * bx), float(wa * ay + wb * by), float(wa * az + wb * bz),
                      float(wa * aw + wb * bw))
        .normalized();
}

// Follows the same arc as the slerp without trigonometry, but its turning speed varies with t.
Quaternion Quaternion::LerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    const float sign = Dot(a, b) < 0.0f ? -1.0f : 1.0f;
    const float wa = 1.0f - t, wb = t * sign;
    return Quaternion(wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w).normalized();
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta) {
    const float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    // A step of 30 over a gap of 90 gives t = 1/3, and a step beyond the gap is capped to land on
    // the target. A negative step needs the unclamped slerp to turn away.
    return SlerpUnclamped(from, to, std::min(1.0f, maxDegreesDelta / angle));
}

}  // namespace engine
