// The renderers cull back faces, so every surface they cull must wind outward: each committed
// model's primitives (but those of double-sided cards) and the closed built-in primitives. An
// inside-out mesh would show its far side, or nothing, through its own front.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/backend/gl/Meshes.h"
#include "platform/engine/render/Model.h"

namespace fs = std::filesystem;
using engine::Vector3;

namespace {

struct Facing {
    double agree = 0, against = 0;  // triangle area whose turn goes with its vertex normals, and against
    double volume = 0;              // signed: positive when the triangles face out of what they close
};

Facing Measure(const std::vector<Vector3>& pos, const std::vector<Vector3>& nrm, const std::vector<uint32_t>& idx) {
    Facing f;
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        const Vector3 a = pos[idx[t]], b = pos[idx[t + 1]], c = pos[idx[t + 2]];
        const Vector3 turn = Vector3::Cross(b - a, c - a);
        f.volume += Vector3::Dot(a, Vector3::Cross(b, c)) / 6.0;
        const double area = turn.magnitude() / 2.0;
        if (area < 1e-10) continue;  // a folded quad's empty half
        const Vector3 n = nrm[idx[t]] + nrm[idx[t + 1]] + nrm[idx[t + 2]];
        (Vector3::Dot(turn, n) > 0 ? f.agree : f.against) += area;
    }
    return f;
}

TEST(Winding, EveryModelFacesOutwardButItsDoubleSidedCards) {
    const fs::path models = fs::path(LONGSHOT_SOURCE_DIR) / "assets/models";
    int checked = 0;
    for (const auto& e : fs::directory_iterator(models)) {
        if (e.path().extension() != ".glb") continue;
        const std::string name = e.path().filename().string();
        SCOPED_TRACE(name);
        std::string err;
        auto m = engine::Model::LoadFile(e.path().string(), err);
        ASSERT_TRUE(m) << err;
        for (const engine::ModelMesh& mesh : m->meshes)
            for (const engine::ModelPrimitive& p : mesh.primitives) {
                ASSERT_GE(p.material, 0) << mesh.name;
                const bool cards = m->materials[static_cast<size_t>(p.material)].doubleSided;
                if (name == "grass.glb") {
                    EXPECT_TRUE(cards) << "grass blades are seen from both sides";
                }
                if (cards) continue;
                ASSERT_EQ(p.normals.size(), p.positions.size()) << mesh.name;
                const Facing f = Measure(p.positions, p.normals, p.indices);
                EXPECT_GT(f.agree, 0) << mesh.name;
                EXPECT_LE(f.against, f.agree * 1e-3) << mesh.name << ": triangles wound against their normals";
                EXPECT_GT(f.volume, 0) << mesh.name << ": inside out";
                ++checked;
            }
    }
    EXPECT_GE(checked, 30);
}

TEST(Winding, ClosedPrimitivesFaceOutwardAndCardsShowBothSides) {
    for (const char* name : {"Cube", "Sphere", "Capsule", "Cylinder"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(backend::gl::IsCardPrimitive(name));
        const backend::gl::MeshData m = backend::gl::MakePrimitive(name);
        std::vector<Vector3> pos, nrm;
        for (size_t v = 0; v < m.vertexCount(); ++v) {
            const float* p = &m.vertices[v * backend::gl::MeshData::kStride];
            pos.emplace_back(p[0], p[1], p[2]);
            nrm.emplace_back(p[3], p[4], p[5]);
        }
        const Facing f = Measure(pos, nrm, m.indices);
        EXPECT_GT(f.agree, 0);
        EXPECT_LE(f.against, f.agree * 1e-6);  // the poles' rounding-sized slivers
        EXPECT_GT(f.volume, 0);
    }
    EXPECT_TRUE(backend::gl::IsCardPrimitive("Plane"));
    EXPECT_TRUE(backend::gl::IsCardPrimitive("Quad"));
}

} // namespace
