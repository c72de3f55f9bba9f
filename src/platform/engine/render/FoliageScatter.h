#pragma once
// Ground cover scattered over the heightfield of the TerrainCollider on the same object: trees,
// bushes or grass tufts, placed by a seed of their own (the game's random numbers are untouched),
// kept off steep slopes and high ground, and grouped in square cells the renderer draws instanced,
// thinning with distance. Visual only: no colliders, nothing the rules read.
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {

class FoliageScatter : public Component {
    ENGINE_COMPONENT(FoliageScatter, Component)
public:
    std::string mesh;            // a .glb
    int count = 100;
    int seed = 1;
    Vector2 areaMin{0, 0}, areaMax{0, 0};  // world x and z; an empty area covers the whole terrain
    Vector4 exclude{0, 0, 0, 0};  // x0, z0, x1, z1: a rectangle left bare (the enemies' lanes); empty: none
    float minScale = 0.8f, maxScale = 1.2f;
    float minUp = 0.8f;          // the ground normal's least y: no cover on steeper slopes
    float maxHeight = 0.6f;      // share of the terrain's height above which nothing grows
    float cellSize = 32;         // metres
    float drawDistance = 400;    // metres; past half of it every other instance is left out
    Color color = Color::white();  // multiplies the model's colours
    bool castShadows = true;

    struct Cell {
        Vector3 centre;
        float radius = 0;
        std::vector<Matrix4x4> instances;  // world matrices
    };
    /// The cells, generated on first use (and again when a field or the terrain changes).
    const std::vector<Cell>& cells();

private:
    std::vector<Cell> cells_;
    size_t builtKey_ = 0;
};

} // namespace engine
