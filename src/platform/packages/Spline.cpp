#include "platform/packages/Spline.h"

#include <algorithm>
#include <cmath>

namespace packages {

using engine::Vector3;

namespace {
// Knot spacing below this is treated as this, so coincident waypoints do not divide by zero.
constexpr float kMinKnotSpacing = 1e-4f;

float KnotSpacing(Vector3 from, Vector3 to, float alpha) {
    float d = std::pow(Vector3::Distance(from, to), alpha);
    return std::max(d, kMinKnotSpacing);
}

// Length of the curve between u0 and u1 of one segment: 3-point Gauss-Legendre on the speed,
// plenty over a table sample's short stretch.
float ArcLength(const CubicSegment& s, float u0, float u1) {
    constexpr float kNode = 0.774596669f;  // sqrt(3/5)
    const float mid = 0.5f * (u0 + u1), half = 0.5f * (u1 - u0);
    const float sum = 5.0f * s.Derivative(mid - half * kNode).magnitude() + 8.0f * s.Derivative(mid).magnitude() +
                      5.0f * s.Derivative(mid + half * kNode).magnitude();
    return sum * half / 9.0f;
}
} // namespace

CubicSegment CatmullRomSegment(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float alpha) {
    const float d01 = KnotSpacing(p0, p1, alpha);
    const float d12 = KnotSpacing(p1, p2, alpha);
    const float d23 = KnotSpacing(p2, p3, alpha);
    // Tangents of the non-uniform spline at p1 and p2, scaled to the span's own parameter.
    Vector3 m1 = ((p1 - p0) / d01 - (p2 - p0) / (d01 + d12) + (p2 - p1) / d12) * d12;
    Vector3 m2 = ((p2 - p1) / d12 - (p3 - p1) / (d12 + d23) + (p3 - p2) / d23) * d12;
    CubicSegment s;
    s.a = p1 * 2.0f - p2 * 2.0f + m1 + m2;
    s.b = p2 * 3.0f - p1 * 3.0f - m1 * 2.0f - m2;
    s.c = m1;
    s.d = p1;
    return s;
}

void BuildSpline(SplinePath& path, std::span<const Vector3> points, bool closed, float alpha) {
    path.segments.clear();
    path.distances.clear();
    const int n = static_cast<int>(points.size());
    if (n < 2) return;

    auto at = [&](int i) -> Vector3 {
        if (closed) return points[static_cast<size_t>(((i % n) + n) % n)];
        if (i < 0) return points[0] * 2.0f - points[1];
        if (i >= n) return points[static_cast<size_t>(n - 1)] * 2.0f - points[static_cast<size_t>(n - 2)];
        return points[static_cast<size_t>(i)];
    };
    const int count = closed ? n : n - 1;
    path.segments.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) path.segments.push_back(CatmullRomSegment(at(i - 1), at(i), at(i + 1), at(i + 2), alpha));

    path.distances.reserve(static_cast<size_t>(count) * SplinePath::kSamples + 1);
    path.distances.push_back(0.0f);
    float total = 0.0f;
    for (const CubicSegment& s : path.segments) {
        for (int k = 0; k < SplinePath::kSamples; ++k) {
            total += ArcLength(s, static_cast<float>(k) / SplinePath::kSamples,
                               static_cast<float>(k + 1) / SplinePath::kSamples);
            path.distances.push_back(total);
        }
    }
}

SplineLocation LocateDistance(const SplinePath& path, float distance) {
    if (path.empty()) return {};
    const auto& d = path.distances;
    distance = engine::Mathf::Clamp(distance, 0.0f, d.back());
    // Last sample at or before the distance; the final sample itself maps to the end of the last segment.
    auto it = std::upper_bound(d.begin(), d.end(), distance);
    size_t k = it == d.begin() ? 0 : static_cast<size_t>(it - d.begin()) - 1;
    k = std::min(k, d.size() - 2);
    const float span = d[k + 1] - d[k];
    const float frac = span > 0.0f ? engine::Mathf::Clamp01((distance - d[k]) / span) : 0.0f;
    SplineLocation loc;
    loc.segment = static_cast<int>(k / SplinePath::kSamples);
    const float u0 = static_cast<float>(k % SplinePath::kSamples) / SplinePath::kSamples;
    const float u1 = u0 + 1.0f / SplinePath::kSamples;
    loc.u = u0 + frac / SplinePath::kSamples;
    // The curve's speed changes within a sample, so a straight blend drifts by a percent or two;
    // a couple of Newton steps on the arc length land on the distance itself.
    if (span > 0.0f) {
        const CubicSegment& s = path.segments[static_cast<size_t>(loc.segment)];
        for (int i = 0; i < 2; ++i) {
            const float speed = s.Derivative(loc.u).magnitude();
            if (speed < 1e-6f) break;
            const float error = d[k] + ArcLength(s, u0, loc.u) - distance;
            loc.u = engine::Mathf::Clamp(loc.u - error / speed, u0, u1);
        }
    }
    return loc;
}

Vector3 PointAtDistance(const SplinePath& path, float distance) {
    if (path.empty()) return Vector3::zero();
    SplineLocation loc = LocateDistance(path, distance);
    return path.segments[static_cast<size_t>(loc.segment)].Point(loc.u);
}

Vector3 DirectionAtDistance(const SplinePath& path, float distance) {
    if (path.empty()) return Vector3::zero();
    SplineLocation loc = LocateDistance(path, distance);
    Vector3 dir = path.segments[static_cast<size_t>(loc.segment)].Derivative(loc.u).normalized();
    if (dir != Vector3::zero()) return dir;
    // The curve stalls on a doubled waypoint: take the chord over a short stretch instead.
    constexpr float kProbe = 0.01f;
    Vector3 ahead = distance + kProbe <= path.length() ? PointAtDistance(path, distance + kProbe) - PointAtDistance(path, distance)
                                                       : PointAtDistance(path, distance) - PointAtDistance(path, distance - kProbe);
    return ahead.normalized();
}

} // namespace packages
