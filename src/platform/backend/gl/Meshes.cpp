/*
 * Builds each built-in primitive on the CPU as interleaved vertices plus a triangle index list.
 * MakePrimitive picks the shape by name and has it appended to one Builder, whose Vertex hands
 * back the index that the triangles then refer to. Nothing is kept between calls and no GL call is
 * made. A position is repeated wherever two faces, or the two ends of the texture, need a
 * different normal or uv there.
 */
#include "platform/backend/gl/Meshes.h"

#include <cmath>

namespace backend::gl {

namespace {

constexpr float kPi = 3.14159265358979f;

struct Builder {
    MeshData m;
    // Appends one vertex in the kStride layout and returns its index, counted after the insert:
    // the first vertex makes 8 floats, so 8 / 8 - 1 = 0.
    uint32_t Vertex(float x, float y, float z, float nx, float ny, float nz, float u, float v) {
        m.vertices.insert(m.vertices.end(), {x, y, z, nx, ny, nz, u, v});
        return static_cast<uint32_t>(m.vertexCount() - 1);
    }
    // Split along a-c. Both triangles turn the way a, b, c, d does, so passing the corners
    // backwards flips the whole face.
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { m.indices.insert(m.indices.end(), {a, b, c, a, c, d}); }
};

// One face of the cube: normal n, two axes u and v across it.
void CubeFace(Builder& b, const float n[3], const float u[3], const float v[3]) {
    // Wound so that the face's normal is the right-hand turn of its corners: u x v may be -n.
    const float turn = n[0] * (u[1] * v[2] - u[2] * v[1]) + n[1] * (u[2] * v[0] - u[0] * v[2]) + n[2] * (u[0] * v[1] - u[1] * v[0]);
    uint32_t first = 0;
    for (int i = 0; i < 4; ++i) {
        // i = 0..3 walks round the face: (-,-), (+,-), (+,+), (-,+). Adding 0.5 turns the same
        // offsets into uvs from 0 to 1.
        const float su = (i == 1 || i == 2) ? 0.5f : -0.5f, sv = i >= 2 ? 0.5f : -0.5f;
        float p[3];
        for (int k = 0; k < 3; ++k) p[k] = n[k] * 0.5f + u[k] * su + v[k] * sv;
        const uint32_t idx = b.Vertex(p[0], p[1], p[2], n[0], n[1], n[2], su + 0.5f, sv + 0.5f);
        if (i == 0) first = idx;
    }
    // For +x the axes are y and z and turn is 1, so the order stands. For -x the same axes give -1
    // and the corners are taken backwards, or the face would be culled from outside.
    if (turn > 0)
        b.Quad(first, first + 1, first + 2, first + 3);
    else
        b.Quad(first, first + 3, first + 2, first + 1);
}

// A sphere of radius r whose upper half is raised by lift and lower half lowered by it (a capsule).
void Rounded(Builder& b, float r, float lift) {
    constexpr int kSlices = 24, kStacks = 16;
    const uint32_t base = static_cast<uint32_t>(b.m.vertexCount());
    // Both loops include their last step. The 25th vertex of a ring sits on the first but has u =
    // 1, so the last slice does not run the texture backwards. That makes 17 x 25 = 425 vertices.
    for (int i = 0; i <= kStacks; ++i) {
        const float phi = kPi * static_cast<float>(i) / kStacks;  // 0 at the top
        const float y = std::cos(phi), ring = std::sin(phi);
        const float offset = i <= kStacks / 2 ? lift : -lift;
        for (int j = 0; j <= kSlices; ++j) {
            const float theta = 2 * kPi * static_cast<float>(j) / kSlices;
            const float x = ring * std::cos(theta), z = ring * std::sin(theta);
            b.Vertex(x * r, y * r + offset, z * r, x, y, z, static_cast<float>(j) / kSlices, 1 - static_cast<float>(i) / kStacks);
        }
    }
    for (int i = 0; i < kStacks; ++i)
        for (int j = 0; j < kSlices; ++j) {
            // One ring is 25 vertices, so for i = 1, j = 2 the upper corner a is base + 27 and the
            // one below it, c, is base + 52.
            const uint32_t a = base + static_cast<uint32_t>(i * (kSlices + 1) + j);
            const uint32_t c = a + kSlices + 1;
            b.Quad(a, a + 1, c + 1, c);
        }
    if (lift <= 0) return;
    // The straight side between the two halves.
    const uint32_t side = static_cast<uint32_t>(b.m.vertexCount());
    for (int j = 0; j <= kSlices; ++j) {
        const float theta = 2 * kPi * static_cast<float>(j) / kSlices;
        const float x = std::cos(theta), z = std::sin(theta);
        // Stored as top and bottom pairs, so column j starts at side + 2j. The side needs vertices
        // of its own for its level normals.
        b.Vertex(x * r, lift, z * r, x, 0, z, static_cast<float>(j) / kSlices, 0.75f);
        b.Vertex(x * r, -lift, z * r, x, 0, z, static_cast<float>(j) / kSlices, 0.25f);
    }
    for (int j = 0; j < kSlices; ++j) {
        const uint32_t a = side + static_cast<uint32_t>(2 * j);
        b.Quad(a, a + 2, a + 3, a + 1);
    }
}

void Cylinder(Builder& b) {
    constexpr int kSlices = 24;
    const uint32_t side = static_cast<uint32_t>(b.m.vertexCount());
    for (int j = 0; j <= kSlices; ++j) {
        const float theta = 2 * kPi * static_cast<float>(j) / kSlices;
        const float x = std::cos(theta), z = std::sin(theta);
        b.Vertex(x * 0.5f, 1, z * 0.5f, x, 0, z, static_cast<float>(j) / kSlices, 1);
        b.Vertex(x * 0.5f, -1, z * 0.5f, x, 0, z, static_cast<float>(j) / kSlices, 0);
    }
    for (int j = 0; j < kSlices; ++j) {
        const uint32_t a = side + static_cast<uint32_t>(2 * j);
        b.Quad(a, a + 2, a + 3, a + 1);
    }
    // The caps repeat the rim because their normals point along y, not outward as the side's do.
    for (float y : {1.0f, -1.0f}) {
        const uint32_t centre = b.Vertex(0, y, 0, 0, y, 0, 0.5f, 0.5f);
        for (int j = 0; j <= kSlices; ++j) {
            const float theta = 2 * kPi * static_cast<float>(j) / kSlices;
            const float x = std::cos(theta), z = std::sin(theta);
            b.Vertex(x * 0.5f, y, z * 0.5f, 0, y, 0, x * 0.5f + 0.5f, z * 0.5f + 0.5f);
        }
        for (int j = 0; j < kSlices; ++j) {
            const uint32_t p = centre + 1 + static_cast<uint32_t>(j), q = p + 1;
            // Growing theta runs from +x toward +z, which turns downward by the right hand; the
            // top cap therefore takes q before p.
            if (y > 0)
                b.m.indices.insert(b.m.indices.end(), {centre, q, p});
            else
                b.m.indices.insert(b.m.indices.end(), {centre, p, q});
        }
    }
}

} // namespace

bool IsCardPrimitive(std::string_view name) { return name == "Plane" || name == "Quad"; }

MeshData MakePrimitive(std::string_view name) {
    Builder b;
    if (name == "Cube") {
        const float axes[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        for (int a = 0; a < 3; ++a)
            for (float sign : {1.0f, -1.0f}) {
                const float n[3] = {axes[a][0] * sign, axes[a][1] * sign, axes[a][2] * sign};
                const float* u = axes[(a + 1) % 3];
                const float* v = axes[(a + 2) % 3];
                CubeFace(b, n, u, v);
            }
    } else if (name == "Sphere") {
        Rounded(b, 0.5f, 0);
    } else if (name == "Capsule") {
        Rounded(b, 0.5f, 0.5f);
    } else if (name == "Cylinder") {
        Cylinder(b);
    } else if (name == "Plane") {
        const uint32_t a = b.Vertex(-5, 0, -5, 0, 1, 0, 0, 0);
        b.Vertex(5, 0, -5, 0, 1, 0, 1, 0);
        b.Vertex(5, 0, 5, 0, 1, 0, 1, 1);
        b.Vertex(-5, 0, 5, 0, 1, 0, 0, 1);
        b.Quad(a, a + 1, a + 2, a + 3);
    } else if (name == "Quad") {
        const uint32_t a = b.Vertex(-0.5f, -0.5f, 0, 0, 0, -1, 0, 0);
        b.Vertex(0.5f, -0.5f, 0, 0, 0, -1, 1, 0);
        b.Vertex(0.5f, 0.5f, 0, 0, 0, -1, 1, 1);
        b.Vertex(-0.5f, 0.5f, 0, 0, 0, -1, 0, 1);
        b.Quad(a, a + 1, a + 2, a + 3);
    }
    // An unknown name matches no branch and leaves both lists empty.
    return b.m;
}

} // namespace backend::gl
