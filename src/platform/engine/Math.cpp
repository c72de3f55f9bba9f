/*
 * Implements the larger functions of the math types: easing, vector and quaternion operations, ray
 * tests, matrix inversion and projection, and text output. Angles are degrees in arguments and
 * results and radians inside. Many functions test for degenerate input such as zero-length vectors
 * first and return a fixed fallback, so that no NaN spreads into later results. The quaternion
 * functions build on each other: LookRotation goes through FromBasis or FromToRotation, and
 * RotateTowards combines Angle with SlerpUnclamped.
 */
#include "platform/engine/Math.h"

#include <cstdio>
#include <ostream>

namespace engine {

// ---- Mathf ----

float Mathf::Round(float f) {
    // f - floor(f) is exact in float, so the tie test is exact.
    float r = std::floor(f);
    float diff = f - r;
    if (diff > 0.5f) return r + 1.0f;
    if (diff < 0.5f) return r;
    // Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
    return std::fmod(r, 2.0f) == 0.0f ? r : r + 1.0f;
}

// A critically damped spring. The caller must keep currentVelocity between calls, as it carries
// the motion from one step to the next. From 0 to 10 at rest, with smoothTime 1 and deltaTime 0.1,
// omega is 2 and exp about 0.819, so the result is about 0.173 and the velocity about 3.28.
float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                        float deltaTime) {
    // Keeps omega finite when smoothTime is zero or negative.
    smoothTime = Max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    // A rational approximation of e^-x that stays between 0 and 1 for x >= 0, so long steps remain
    // stable.
    float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float originalTo = target;
    float maxChange = maxSpeed * smoothTime;
    // Shortening the gap caps the speed; the target is then moved to match, and originalTo keeps
    // the real one for the overshoot test.
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;
    float temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * exp;
    float output = target + (change + temp) * exp;
    // True when output has reached or passed the target from either side; it then stops there
    // instead of swinging back.
    if ((originalTo - current > 0.0f) == (output > originalTo)) {
        output = originalTo;
        // The plain formula gives (output - originalTo) / deltaTime: 0, or NaN when deltaTime is 0.
        currentVelocity = 0.0f;
    }
    return output;
}

float Mathf::SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                             float deltaTime) {
    // Restates the target as an offset from current so the value takes the short way round: with a
    // signed difference of 20, going from 350 to 10 aims at 370. The result can therefore leave
    // 0..360.
    target = current + DeltaAngle(current, target);
    return SmoothDamp(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

// ---- Vector2 ----

Vector2 Vector2::MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta) {
    Vector2 d = target - current;
    float sq = d.sqrMagnitude();
    // The sq == 0 test also guards the division below. A negative maxDistanceDelta never snaps and
    // moves away from the target.
    if (sq == 0.0f || (maxDistanceDelta >= 0.0f && sq <= maxDistanceDelta * maxDistanceDelta)) return target;
    // From (0,0) towards (3,4) with a step of 2 this gives (1.2, 1.6).
    return current + d / std::sqrt(sq) * maxDistanceDelta;
}

Vector2 Vector2::ClampMagnitude(Vector2 v, float maxLength) {
    float sq = v.sqrMagnitude();
    // Comparing squares saves the square root for vectors that are already short enough.
    if (sq > maxLength * maxLength) return v / std::sqrt(sq) * maxLength;
    return v;
}

float Vector2::Angle(Vector2 from, Vector2 to) {
    float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    if (denom < 1e-15f) return 0.0f;
    // Rounding can push the cosine slightly past 1, where acos returns NaN, hence the clamp.
    return std::acos(Mathf::Clamp(Dot(from, to) / denom, -1.0f, 1.0f)) * Mathf::Rad2Deg;
}

// ---- Vector3 ----

Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta) {
    Vector3 d = target - current;
    float sq = d.sqrMagnitude();
    if (sq == 0.0f || (maxDistanceDelta >= 0.0f && sq <= maxDistanceDelta * maxDistanceDelta)) return target;
    return current + d / std::sqrt(sq) * maxDistanceDelta;
}

float Vector3::Angle(Vector3 from, Vector3 to) {
    float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    if (denom < 1e-15f) return 0.0f;
    return std::acos(Mathf::Clamp(Dot(from, to) / denom, -1.0f, 1.0f)) * Mathf::Rad2Deg;
}

float Vector3::SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
    // Positive when the cross product points along axis: from x to y about z is +90, and about -z
    // it is -90.
    return Angle(from, to) * Mathf::Sign(Dot(axis, Cross(from, to)));
}

Vector3 Vector3::Project(Vector3 v, Vector3 onNormal) {
    float sq = Dot(onNormal, onNormal);
    if (sq < Mathf::Epsilon) return zero();
    // Dividing by the squared length means onNormal need not be a unit vector.
    return onNormal * (Dot(v, onNormal) / sq);
}

Vector3 Vector3::ProjectOnPlane(Vector3 v, Vector3 planeNormal) {
    float sq = Dot(planeNormal, planeNormal);
    // With no usable normal v comes back unchanged, matching Project's zero, so the two results
    // still add up to v.
    if (sq < Mathf::Epsilon) return v;
    return v - planeNormal * (Dot(v, planeNormal) / sq);
}

Vector3 Vector3::ClampMagnitude(Vector3 v, float maxLength) {
    float sq = v.sqrMagnitude();
    if (sq > maxLength * maxLength) return v / std::sqrt(sq) * maxLength;
    return v;
}

Vector3 Vector3::SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime) {
    smoothTime = Mathf::Max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vector3 change = current - target;
    Vector3 originalTo = target;
    float maxChange = maxSpeed * smoothTime;
    float sq = change.sqrMagnitude();
    // The limit applies to the length of the gap, not to each component, so the direction of
    // travel is kept.
    if (sq > maxChange * maxChange) change = change / std::sqrt(sq) * maxChange;
    target = current - change;
    Vector3 temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * exp;
    Vector3 output = target + (change + temp) * exp;
    // Overshoot means that output lies beyond the target in the direction of travel, which makes
    // this dot product positive.
    if (Dot(originalTo - current, output - originalTo) > 0.0f) {
        output = originalTo;
        currentVelocity = zero(); // same as (output - originalTo) / deltaTime
    }
    return output;
}

// ---- Quaternion ----

Quaternion Quaternion::Euler(float x, float y, float z) {
    // Half angles, as quaternions need. Applied to a vector, the product below turns about z
    // first, then x, then y; Euler(0, 90, 0) gives about (0, 0.707, 0, 0.707).
    float hx = x * Mathf::Deg2Rad * 0.5f, hy = y * Mathf::Deg2Rad * 0.5f, hz = z * Mathf::Deg2Rad * 0.5f;
    float sx = std::sin(hx), cx = std::cos(hx);
    float sy = std::sin(hy), cy = std::cos(hy);
    float sz = std::sin(hz), cz = std::cos(hz);
    // Expanded qY * qX * qZ.
    return {cy * sx * cz + sy * cx * sz, sy * cx * cz - cy * sx * sz, cy * cx * sz - sy * sx * cz,
            cy * cx * cz + sy * sx * sz};
}

namespace {
// Expects -180..180 from atan2 and returns 0 up to but not including 360; -30 becomes 330.
float WrapDegrees(double deg) {
    if (deg < 0.0) deg += 360.0;
    float f = static_cast<float>(deg);
    if (f >= 360.0f) f -= 360.0f; // 359.99999999 rounds to 360 in float
    return f + 0.0f;               // -0 becomes +0
}
} // namespace

Vector3 Quaternion::eulerAngles() const {
    // R = Ry * Rx * Rz, so R12 = -sin x, (R02, R22) ~ (sin y, cos y), (R10, R11) ~ (sin z, cos z).
    double qx = x, qy = y, qz = z, qw = w;
    // Normalizing in double lets slightly drifted quaternions give clean angles; an all-zero one
    // has no rotation to report.
    double n = std::sqrt(qx * qx + qy * qy + qz * qz + qw * qw);
    if (n == 0.0) return Vector3::zero();
    qx /= n; qy /= n; qz /= n; qw /= n;
    double r02 = 2.0 * (qx * qz + qy * qw), r22 = 1.0 - 2.0 * (qx * qx + qy * qy);
    double r10 = 2.0 * (qx * qy + qz * qw), r11 = 1.0 - 2.0 * (qx * qx + qz * qz);
    double r00 = 1.0 - 2.0 * (qy * qy + qz * qz), r20 = 2.0 * (qx * qz - qy * qw);
    double sinX = 2.0 * (qx * qw - qy * qz);
    // Never negative, so x stays within -90..90. atan2 with this value also keeps its precision
    // near 90 degrees, where asin would lose it.
    double cosX = std::hypot(r10, r11);
    constexpr double toDeg = 180.0 / 3.14159265358979323846;
    double ex = std::atan2(sinX, cosX), ey, ez;
    // r02, r22, r10 and r11 all shrink with cosX, so within about 0.017 degrees of straight up or
    // down their ratios are mostly rounding noise.
    if (cosX > 3e-4) {
        ey = std::atan2(r02, r22);
        ez = std::atan2(r10, r11);
    } else {
        // Gimbal lock: only y - z (or y + z) is defined; put it all in y.
        ey = std::atan2(-r20, r00);
        // Euler(90, 30, 10) therefore reads back as about (90, 20, 0): other numbers, same
        // rotation.
        ez = 0.0;
    }
    return {WrapDegrees(ex * toDeg), WrapDegrees(ey * toDeg), WrapDegrees(ez * toDeg)};
}

Quaternion Quaternion::Normalize(Quaternion q) {
    float mag = std::sqrt(Dot(q, q));
    if (mag < Mathf::Epsilon) return identity();
    return {q.x / mag, q.y / mag, q.z / mag, q.w / mag};
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
    // q and -q are the same rotation, so the sign of the dot product is dropped; otherwise equal
    // rotations could read as 360 degrees apart.
    float dot = Mathf::Min(Mathf::Abs(Dot(a, b)), 1.0f);
    // Rotations closer than about 0.16 degrees read as 0.
    return dot > 0.999999f ? 0.0f : std::acos(dot) * 2.0f * Mathf::Rad2Deg;
}

Quaternion Quaternion::AngleAxis(float angle, Vector3 axis) {
    float sq = axis.sqrMagnitude();
    // The axis need not be unit length, but one this short has no usable direction.
    if (sq < 1e-20f) return identity();
    axis = axis / std::sqrt(sq);
    float h = angle * Mathf::Deg2Rad * 0.5f;
    float s = std::sin(h);
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(h)};
}

void Quaternion::ToAngleAxis(float& angle, Vector3& axis) const {
    Quaternion q = Normalize(*this);
    float cw = Mathf::Clamp(q.w, -1.0f, 1.0f);
    angle = 2.0f * std::acos(cw) * Mathf::Rad2Deg;
    // The sine of half the angle, which is the length of the x, y, z part of a unit quaternion.
    // Near 0 the axis is undefined, so +x is reported.
    float s = std::sqrt(1.0f - cw * cw);
    if (s < 1e-6f) {
        axis = Vector3::right();
    } else {
        axis = Vector3{q.x / s, q.y / s, q.z / s};
    }
}

namespace {
// Rotation matrix with the given columns (right, up, forward) to a quaternion.
Quaternion FromBasis(Vector3 r, Vector3 u, Vector3 f) {
    // Expects unit, mutually perpendicular, right-handed columns. Each branch first computes a
    // component that is well away from zero and divides by it to get the other three.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quaternion q;
    // The trace equals 4w² - 1, so a positive value means |w| is above 0.5. For the identity it is
    // 3, s is 0.25 and w comes out as 1.
    if (trace > 0.0f) {
        float s = 0.5f / std::sqrt(trace + 1.0f);
        q = {(m21 - m12) * s, (m02 - m20) * s, (m10 - m01) * s, 0.25f / s};
    } else if (m00 > m11 && m00 > m22) {
        // The root is 2|x|, so s is 4|x| and a quarter of it gives x back; the next two branches
        // do the same for y and z.
        float s = 2.0f * std::sqrt(1.0f + m00 - m11 - m22);
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = 2.0f * std::sqrt(1.0f + m11 - m00 - m22);
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = 2.0f * std::sqrt(1.0f + m22 - m00 - m11);
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return Quaternion::Normalize(q);
}
} // namespace

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 upwards) {
    float fsq = forward.sqrMagnitude();
    if (fsq < 1e-20f) return identity();
    Vector3 f = forward / std::sqrt(fsq);
    Vector3 r = Vector3::Cross(upwards, f);
    float rsq = r.sqrMagnitude();
    // Up parallel to forward leaves the roll undefined; take the shortest turn from +z.
    if (rsq < 1e-12f) return FromToRotation(Vector3::forward(), f);
    r = r / std::sqrt(rsq);
    // Up is rebuilt from f and r because upwards need not be perpendicular to forward.
    return FromBasis(r, Vector3::Cross(f, r), f);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
    Vector3 a = from.normalized(), b = to.normalized();
    if (a == Vector3::zero() || b == Vector3::zero()) return identity();
    float d = Vector3::Dot(a, b);
    // For opposite directions both the cross product and 1 + d vanish, so a half turn about a
    // perpendicular axis is used instead.
    if (d < -0.999999f) {
        Vector3 axis = Vector3::Cross(Vector3::right(), a);
        // Happens when a lies along x; crossing with up then gives a usable axis.
        if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up(), a);
        return AngleAxis(180.0f, axis);
    }
    Vector3 c = Vector3::Cross(a, b);
    // The cross product has length sin and w is 1 + cos, which after normalizing is the half-angle
    // quaternion without any trigonometry. From x to y, (0,0,1,1) becomes 90 degrees about z.
    return Normalize({c.x, c.y, c.z, 1.0f + d});
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
    float d = Dot(a, b);
    // Negating b keeps the same rotation but makes the blend take the shorter arc.
    if (d < 0.0f) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    float wa, wb;
    // sinT is close to 0 here and would spoil the division, while plain linear weights are
    // practically exact.
    if (d > 0.9995f) {
        wa = 1.0f - t;
        wb = t;
    } else {
        float theta = std::acos(d);
        float sinT = std::sin(theta);
        // With theta at 60 degrees and t at 0.5 both weights are about 0.577. A t outside 0..1
        // extrapolates along the same arc.
        wa = std::sin((1.0f - t) * theta) / sinT;
        wb = std::sin(t * theta) / sinT;
    }
    return Normalize({a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb});
}

// Cheaper than SlerpUnclamped and on the same arc, but the turning speed varies with t.
Quaternion Quaternion::LerpUnclamped(Quaternion a, Quaternion b, float t) {
    if (Dot(a, b) < 0.0f) b = {-b.x, -b.y, -b.z, -b.w};
    float u = 1.0f - t;
    return Normalize({a.x * u + b.x * t, a.y * u + b.y * t, a.z * u + b.z * t, a.w * u + b.w * t});
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta) {
    float angle = Angle(from, to);
    // Also prevents the division by zero below.
    if (angle == 0.0f) return to;
    // The cap at 1 prevents overshoot; 30 degrees out of 90 gives t = 1/3. A negative
    // maxDegreesDelta turns away from the target.
    return SlerpUnclamped(from, to, Mathf::Min(1.0f, maxDegreesDelta / angle));
}

// ---- Bounds, Plane ----

bool Bounds::IntersectRay(const Ray& ray, float& distance) const {
    Vector3 lo = min(), hi = max();
    // Starting at 0 rejects boxes behind the ray and reports distance 0 when the origin is inside.
    float tmin = 0.0f, tmax = Mathf::Infinity;
    for (int i = 0; i < 3; ++i) {
        float o = ray.origin[i], d = ray.direction[i];
        // A ray parallel to this pair of faces either runs between them, leaving the range as it
        // is, or misses outright.
        if (Mathf::Abs(d) < 1e-12f) {
            if (o < lo[i] || o > hi[i]) return false;
            continue;
        }
        float t1 = (lo[i] - o) / d, t2 = (hi[i] - o) / d;
        if (t1 > t2) std::swap(t1, t2);
        // Narrows the range to where the ray is inside every slab so far. For a box from -1 to 1
        // and an origin 5 units away heading straight at it, the range is 4..6 and the distance 4.
        // On a miss, distance is not written.
        tmin = Mathf::Max(tmin, t1);
        tmax = Mathf::Min(tmax, t2);
        if (tmin > tmax) return false;
    }
    distance = tmin;
    return true;
}

bool Plane::Raycast(const Ray& ray, float& enter) const {
    float vdot = Vector3::Dot(ray.direction, normal);
    // The plane is the set of points where dot(p, normal) + distance is 0. From height 5 straight
    // down onto a floor through the origin, vdot is -1, ndot is -5 and enter is 5.
    float ndot = -Vector3::Dot(ray.origin, normal) - distance;
    if (Mathf::Approximately(vdot, 0.0f)) {
        enter = 0.0f;
        return false;
    }
    enter = ndot / vdot;
    // A plane behind the origin returns false but still leaves its negative distance in enter; an
    // origin exactly on the plane also returns false.
    return enter > 0.0f;
}

// ---- Matrix4x4 ----

namespace {
// Cofactor expansion (as in MESA's gluInvertMatrix); inv receives the adjugate, returns the determinant.
float Adjugate(const float* m, float* inv) {
    // m times inv equals the determinant times the identity. inv must not overlap m, because m is
    // read again after entries of inv are written.
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    return m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
}
} // namespace

float Matrix4x4::determinant() const {
    float adj[16];
    return Adjugate(m, adj);
}

Matrix4x4 Matrix4x4::inverse() const {
    Matrix4x4 r;
    float det = Adjugate(m, r.m);
    // A singular matrix gives the zero matrix rather than infinities.
    if (det == 0.0f) return zero();
    float inv = 1.0f / det;
    // For a scale of 2 on x, y and z the determinant is 8 and the first adjugate entry 4, giving
    // 0.5.
    for (float& v : r.m) v *= inv;
    return r;
}

Matrix4x4 Matrix4x4::Perspective(float fovYDegrees, float aspect, float zNear, float zFar) {
    float f = 1.0f / std::tan(fovYDegrees * Mathf::Deg2Rad * 0.5f);
    float range = zFar - zNear;
    Matrix4x4 r;
    r(0, 0) = f / aspect;
    r(1, 1) = f;
    // With the entry below, depth runs from -1 at zNear to 1 at zFar after the divide by w. zNear
    // and zFar must differ.
    r(2, 2) = (zFar + zNear) / range;
    r(2, 3) = -2.0f * zFar * zNear / range;
    // Makes w equal to z, so visible points lie towards +z.
    r(3, 2) = 1.0f;
    return r;
}

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
    Matrix4x4 r = identity();
    // Together with the offset below this maps left..right onto -1..1: for 0..800 the scale is
    // 0.0025 and the offset -1.
    r(0, 0) = 2.0f / (right - left);
    r(1, 1) = 2.0f / (top - bottom);
    r(2, 2) = 2.0f / (zFar - zNear);
    r(0, 3) = -(right + left) / (right - left);
    r(1, 3) = -(top + bottom) / (top - bottom);
    r(2, 3) = -(zFar + zNear) / (zFar - zNear);
    return r;
}

Matrix4x4 Matrix4x4::LookAt(Vector3 from, Vector3 to, Vector3 up) {
    // A pose placed at from with +z facing to, not its inverse as a view matrix would be. If the
    // points coincide, LookRotation supplies the identity.
    return TRS(from, Quaternion::LookRotation(to - from, up), Vector3::one());
}

// ---- text ----

namespace {
std::ostream& Print(std::ostream& os, const char* prefix, const float* v, int n, int decimals) {
    // Room for the largest float at five decimals: sign, 39 digits, point, 5 digits and terminator
    // make 47.
    char buf[48];
    os << prefix << '(';
    for (int i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(v[i]));
        os << (i ? ", " : "") << buf;
    }
    return os << ')';
}
} // namespace

std::ostream& operator<<(std::ostream& os, Vector2 v) {
    float a[] = {v.x, v.y};
    return Print(os, "", a, 2, 2);
}
std::ostream& operator<<(std::ostream& os, Vector3 v) {
    float a[] = {v.x, v.y, v.z};
    return Print(os, "", a, 3, 2);
}
std::ostream& operator<<(std::ostream& os, Vector4 v) {
    float a[] = {v.x, v.y, v.z, v.w};
    return Print(os, "", a, 4, 2);
}
std::ostream& operator<<(std::ostream& os, Quaternion q) {
    float a[] = {q.x, q.y, q.z, q.w};
    return Print(os, "", a, 4, 5);
}
std::ostream& operator<<(std::ostream& os, Color c) {
    float a[] = {c.r, c.g, c.b, c.a};
    return Print(os, "RGBA", a, 4, 3);
}
std::ostream& operator<<(std::ostream& os, const Matrix4x4& m) {
    char buf[32];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            std::snprintf(buf, sizeof buf, "%.5f", static_cast<double>(m(r, c)));
            // Tabs between columns and a newline after each row, the last one included.
            os << buf << (c < 3 ? "\t" : "\n");
        }
    }
    return os;
}

} // namespace engine
