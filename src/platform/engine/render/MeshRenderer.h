#pragma once
// A renderer drawing a mesh: a built-in primitive or a mesh file. Data only.
#include <string>
#include <string_view>

#include "platform/engine/render/Renderer.h"

namespace engine {

class MeshRenderer : public Renderer {
    ENGINE_COMPONENT(MeshRenderer, Renderer)
public:
    /// "Cube", "Sphere", "Capsule", "Cylinder", "Plane", "Quad", or an asset path ("meshes/rifle.obj");
    /// empty draws nothing. "Terrain" draws the heightfield of the TerrainCollider on the same object;
    /// its material's "_Color" is the low ground, optional "_RockColor" and "_SnowColor" the higher.
    std::string mesh;

    void Awake() override;

    static bool IsPrimitive(std::string_view meshName);
    static constexpr const char* kTerrain = "Terrain";
};

} // namespace engine
