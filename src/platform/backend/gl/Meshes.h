#pragma once
// The built-in primitives as triangle lists, at the sizes the render model's primitives have:
// Cube 1 m on a side, Sphere 1 m across, Capsule and Cylinder 2 m tall and 1 m across (along y),
// Plane 10 x 10 m facing +y, Quad 1 x 1 m facing -z. All centred on the origin.
#include <cstdint>
#include <string_view>
#include <vector>

namespace backend::gl {

struct MeshData {
    /// Per vertex: position xyz, normal xyz, uv.
    std::vector<float> vertices;
    std::vector<uint32_t> indices;
    static constexpr int kStride = 8;
    size_t vertexCount() const { return vertices.size() / kStride; }
};

/// Empty for a name that is not a primitive. The closed ones wind their triangles so that the
/// normal is the right-hand turn of the corners, as the models do: their backs may be culled.
MeshData MakePrimitive(std::string_view name);
/// Plane and Quad: flat cards, seen from either side, never culled.
bool IsCardPrimitive(std::string_view name);

} // namespace backend::gl
