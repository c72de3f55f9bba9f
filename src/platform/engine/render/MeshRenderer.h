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
    /// empty draws nothing.
    std::string mesh;

    void Awake() override;

    static bool IsPrimitive(std::string_view meshName);
};

} // namespace engine
