#pragma once
// The curve a PathMover follows: a centripetal Catmull-Rom spline through its waypoints
// (alpha 0.5: no cusps or loops where waypoints are bunched up, unlike the uniform kind), with an
// arc-length table so a distance along the path maps to a point and movers keep a constant speed.
//
// An open path runs from the first waypoint to the last; its ends are extended by reflecting the
// neighbour, so the curve leaves the first waypoint heading for the second. A closed path wraps,
// with one more segment from the last waypoint back to the first.
//
// Plain data and functions: nothing here knows about scenes.
#include <span>
#include <vector>

#include "platform/engine/Math.h"

namespace packages {

/// One span of the curve between two waypoints: P(u) = ((a u + b) u + c) u + d for u in [0, 1].
struct CubicSegment {
    engine::Vector3 a, b, c, d;

    engine::Vector3 Point(float u) const { return ((a * u + b) * u + c) * u + d; }
    /// dP/du (not unit length).
    engine::Vector3 Derivative(float u) const { return (a * (3.0f * u) + b * 2.0f) * u + c; }
};

/// The span from p1 to p2 of a Catmull-Rom spline with knot spacing |pi+1 - pi|^alpha
/// (0 uniform, 0.5 centripetal, 1 chordal). Coincident points are allowed.
CubicSegment CatmullRomSegment(engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2, engine::Vector3 p3,
                               float alpha = 0.5f);

struct SplinePath {
    /// Samples per segment in the arc-length table.
    static constexpr int kSamples = 32;

    std::vector<CubicSegment> segments;
    /// Arc length from the start to sample k (segment k / kSamples at u = (k % kSamples) / kSamples);
    /// segments.size() * kSamples + 1 entries, the last being the whole length.
    std::vector<float> distances;

    bool empty() const { return segments.empty(); }
    /// Makes room for a path through that many points, so building it later allocates nothing.
    void Reserve(int points, bool closed) {
        const size_t count = points < 2 ? 0 : static_cast<size_t>(closed ? points : points - 1);
        segments.reserve(count);
        distances.reserve(count * kSamples + 1);
    }
    float length() const { return distances.empty() ? 0.0f : distances.back(); }
    /// Distance from the start to the start of segment i; i == segments.size() gives the length.
    float KnotDistance(int i) const { return distances[static_cast<size_t>(i) * kSamples]; }
};

/// Rebuilds path through the points, reusing its storage. Needs at least 2 points; with fewer the
/// path is left empty.
void BuildSpline(SplinePath& path, std::span<const engine::Vector3> points, bool closed, float alpha = 0.5f);

struct SplineLocation {
    int segment = 0;
    float u = 0.0f;
};

/// Segment and parameter at that distance from the start, clamped to [0, length].
SplineLocation LocateDistance(const SplinePath& path, float distance);
/// Point at that distance from the start, clamped to the ends.
engine::Vector3 PointAtDistance(const SplinePath& path, float distance);
/// Unit direction of travel (toward the end) at that distance; zero where the curve stalls.
engine::Vector3 DirectionAtDistance(const SplinePath& path, float distance);

} // namespace packages
