/*
 * Scatters copies of one mesh over the heightfield of the TerrainCollider on the same object and
 * keeps them grouped in square cells. cells() hashes settings and terrain into a key, returns the
 * stored list while the key holds, and otherwise rebuilds it from the seed. Each try draws a spot,
 * a yaw and a scale, then is dropped if it falls off the terrain, inside the bare rectangle, too
 * high or too steep. What remains becomes a world matrix in the cell its x and z fall in. The
 * result is a reference to the component's own list, which the next rebuild clears.
 */
#include "platform/engine/render/FoliageScatter.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <random>

#include "platform/engine/Codecs.h"
#include "platform/engine/Collider.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

namespace engine {

ENGINE_REGISTER(FoliageScatter) {
    c.field("mesh", &FoliageScatter::mesh, "\"\"; a .glb")
        .field("count", &FoliageScatter::count, "100; instances tried (slopes and heights drop some)")
        .field("seed", &FoliageScatter::seed, "1; its own random numbers")
        .field("areaMin", &FoliageScatter::areaMin, "(0, 0); world x, z")
        .field("areaMax", &FoliageScatter::areaMax, "(0, 0); world x, z; empty: the whole terrain")
        .field("exclude", &FoliageScatter::exclude, "(0, 0, 0, 0); x0, z0, x1, z1 left bare")
        .field("minScale", &FoliageScatter::minScale, "0.8")
        .field("maxScale", &FoliageScatter::maxScale, "1.2")
        .field("minUp", &FoliageScatter::minUp, "0.8; least y of the ground normal")
        .field("maxHeight", &FoliageScatter::maxHeight, "0.6; share of the terrain's height")
        .field("cellSize", &FoliageScatter::cellSize, "32; metres")
        .field("drawDistance", &FoliageScatter::drawDistance, "400; metres")
        .field("color", &FoliageScatter::color, "white; multiplies the model's colours")
        .field("castShadows", &FoliageScatter::castShadows, "true");
}

const std::vector<FoliageScatter::Cell>& FoliageScatter::cells() {
    const auto* t = GetComponent<TerrainCollider>();
    const Vector3 origin = transform().position();
    size_t key = std::hash<std::string>{}(mesh) ^ (static_cast<size_t>(count) * 31u) ^ (static_cast<size_t>(seed) << 7);
    key ^= std::hash<float>{}(origin.x + origin.y * 3 + origin.z * 7 + areaMin.x + areaMax.y + minScale + maxScale +
                              exclude.x + exclude.w);
    if (t) key ^= t->heights.size() * 131u + static_cast<size_t>(t->resolution);
    // The emptiness test keeps the starting key of 0 from passing for a finished build. A scatter
    // that placed nothing is therefore run again on each call.
    if (key == builtKey_ && !cells_.empty()) return cells_;
    builtKey_ = key;
    cells_.clear();
    // The sampler below needs a full square grid with at least two samples a side, as it divides
    // by n - 1 and reads a neighbour.
    if (!t || t->resolution < 2 || t->heights.size() != static_cast<size_t>(t->resolution) * t->resolution || count <= 0)
        return cells_;
    const int n = t->resolution;
    auto height = [&](float x, float z) {  // terrain-local metres, bilinear as the mesh is drawn
        // With 5 samples over 100 m, x = 30 gives gx = 1.2: sample 1, and a fifth of the way to
        // sample 2.
        const float gx = std::clamp(x / t->size.x * static_cast<float>(n - 1), 0.0f, static_cast<float>(n - 1));
        const float gz = std::clamp(z / t->size.z * static_cast<float>(n - 1), 0.0f, static_cast<float>(n - 1));
        // Stopping at n - 2 keeps x0 + 1 on the grid: at the far edge the fraction becomes 1
        // instead.
        const int x0 = std::min(static_cast<int>(gx), n - 2), z0 = std::min(static_cast<int>(gz), n - 2);
        const float fx = gx - static_cast<float>(x0), fz = gz - static_cast<float>(z0);
        auto h = [&](int xi, int zi) { return t->heights[static_cast<size_t>(zi) * n + xi]; };
        const float a = h(x0, z0) + (h(x0 + 1, z0) - h(x0, z0)) * fx;
        const float b = h(x0, z0 + 1) + (h(x0 + 1, z0 + 1) - h(x0, z0 + 1)) * fx;
        return (a + (b - a) * fz) * t->size.y;
    };
    Vector2 lo = areaMin, hi = areaMax;
    // The y of these Vector2s is world z. An area without extent on either axis counts as empty.
    if (!(hi.x > lo.x && hi.y > lo.y)) {
        lo = {origin.x, origin.z};
        hi = {origin.x + t->size.x, origin.z + t->size.z};
    }
    std::mt19937 rng(static_cast<uint32_t>(seed));
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    std::map<std::pair<int, int>, size_t> index;
    const float step = t->size.x / static_cast<float>(n - 1);
    for (int i = 0; i < count; ++i) {
        // All four numbers are drawn before any test, so a rejected try uses up as many as a kept
        // one, and a changed limit leaves the other instances where they were.
        const float wx = lo.x + (hi.x - lo.x) * u(rng), wz = lo.y + (hi.y - lo.y) * u(rng);
        const float yaw = 360 * u(rng), k = minScale + (maxScale - minScale) * u(rng);
        const float lx = wx - origin.x, lz = wz - origin.z;
        if (lx < 0 || lz < 0 || lx > t->size.x || lz > t->size.z) continue;
        if (exclude.z > exclude.x && wx > exclude.x && wx < exclude.z && wz > exclude.y && wz < exclude.w) continue;
        const float y = height(lx, lz);
        if (y > maxHeight * t->size.y) continue;
        // The normal comes from the height differences one sample to each side. Ground rising 1 m
        // per metre along x gives (-2, 2, 0) for a step of 1, so y is about 0.71 and a minUp of
        // 0.8 drops it.
        const Vector3 normal =
            Vector3(height(lx - step, lz) - height(lx + step, lz), 2 * step, height(lx, lz - step) - height(lx, lz + step)).normalized();
        if (normal.y < minUp) continue;
        const Vector3 at{wx, origin.y + y - 0.05f, wz};
        // floor, not a plain cast, keeps the cells around zero apart: with 32 m cells, x = -5
        // belongs to cell -1, where a cast would give 0.
        const auto cell = std::make_pair(static_cast<int>(std::floor(wx / cellSize)), static_cast<int>(std::floor(wz / cellSize)));
        auto it = index.find(cell);
        if (it == index.end()) {
            it = index.emplace(cell, cells_.size()).first;
            Cell c;
            // The centre is the middle of the square, at the height of the first instance placed
            // in it.
            c.centre = {(static_cast<float>(cell.first) + 0.5f) * cellSize, at.y, (static_cast<float>(cell.second) + 0.5f) * cellSize};
            cells_.push_back(std::move(c));
        }
        Cell& c = cells_[it->second];
        c.instances.push_back(Matrix4x4::TRS(at, Quaternion::Euler(0, yaw, 0), Vector3(k, k, k)));
        // The radius reaches the farthest instance; 20 * k is room for the mesh itself, whose size
        // is not looked up here.
        c.radius = std::max(c.radius, (at - c.centre).magnitude() + 20 * k);
    }
    return cells_;
}

} // namespace engine
