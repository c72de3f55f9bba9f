#include "platform/engine/render/MeshRenderer.h"

#include "platform/engine/Codecs.h"
#include "platform/engine/Debug.h"

namespace engine {

ENGINE_REGISTER(MeshRenderer) {
    c.field("mesh", &MeshRenderer::mesh, "\"\"; Cube, Sphere, Capsule, Cylinder, Plane, Quad, Terrain or a mesh file");
}

bool MeshRenderer::IsPrimitive(std::string_view meshName) {
    for (const char* p : {"Cube", "Sphere", "Capsule", "Cylinder", "Plane", "Quad"})
        if (meshName == p) return true;
    return false;
}

void MeshRenderer::Awake() {
    // A file path has a folder or an extension; anything else must be a primitive's name.
    if (mesh.empty() || IsPrimitive(mesh) || mesh == kTerrain || mesh.find_first_of("/.") != std::string::npos) return;
    Debug::LogError("MeshRenderer on " + gameObject().path() + ": unknown primitive '" + mesh +
                    "' (Cube, Sphere, Capsule, Cylinder, Plane, Quad, Terrain, or a mesh file path)");
}

} // namespace engine
