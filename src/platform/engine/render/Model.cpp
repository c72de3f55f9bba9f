/*
 * Turns binary glTF files into the engine's Model and works out poses from it. LoadAsset keeps a
 * cache by path; behind it LoadFile parses with tinygltf, and Convert checks and copies the
 * result, meshes and nodes before the skins and clips that point at them. Geometry, node
 * transforms and keys are mirrored in x on the way in, so the rest of the engine sees its own
 * axes. For a frame, RestPose fills a pose, SampleClip overwrites the animated parts, Blend mixes
 * two poses, WorldMatrices chains them down the hierarchy, and SkinMatrices derives the joint
 * matrices from those.
 */
#include "platform/engine/render/Model.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/engine/Assets.h"
#include "platform/engine/Debug.h"

// The loader reads no image itself: embedded pictures are kept encoded for the renderer, and a
// model never names an outside file.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>

namespace engine {

namespace {

// Takes the place of tinygltf's image decoder. It must return true, or the whole load would fail
// on a model with embedded pictures.
bool KeepImage(tinygltf::Image* image, const int, std::string*, std::string*, int, int, const unsigned char* bytes,
               int size, void*) {
    image->image.assign(bytes, bytes + size);  // still encoded
    return true;
}

// One reader for every accessor: stride, normalised integers, sparse patches and bounds.
bool ReadAccessor(const tinygltf::Model& m, int index, std::vector<double>& out, int& comps, std::string& err) {
    // Indices come from the file, so they are checked before use. On success `out` holds count *
    // comps numbers, element after element, whatever the layout in the buffer was.
    if (index < 0 || index >= static_cast<int>(m.accessors.size())) {
        err = "accessor " + std::to_string(index) + " does not exist";
        return false;
    }
    const tinygltf::Accessor& a = m.accessors[static_cast<size_t>(index)];
    comps = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type));
    const int csize = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
    if (comps <= 0 || csize <= 0) {
        err = "accessor " + std::to_string(index) + " has an unknown type";
        return false;
    }
    const size_t count = a.count;
    // The zeros matter: glTF lets an accessor have no buffer view, which means all zeros, perhaps
    // patched by sparse values. A double holds every 32-bit integer and float exactly, so one
    // output type serves indices and positions alike.
    out.assign(count * static_cast<size_t>(comps), 0.0);
    auto decode = [&](const unsigned char* p, int type) -> double {
        switch (type) {
            // memcpy, because nothing here guarantees that the bytes are aligned for a wider type.
            case TINYGLTF_COMPONENT_TYPE_FLOAT: { float f; std::memcpy(&f, p, 4); return f; }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return a.normalized ? p[0] / 255.0 : p[0];
            case TINYGLTF_COMPONENT_TYPE_BYTE: {
                const auto v = static_cast<int8_t>(p[0]);
                // The signed range has one extra negative value: -128 / 127 is about -1.008, so it
                // is held at -1.
                return a.normalized ? std::max(v / 127.0, -1.0) : v;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: { uint16_t v; std::memcpy(&v, p, 2); return a.normalized ? v / 65535.0 : v; }
            case TINYGLTF_COMPONENT_TYPE_SHORT: {
                int16_t v; std::memcpy(&v, p, 2);
                return a.normalized ? std::max(v / 32767.0, -1.0) : v;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: { uint32_t v; std::memcpy(&v, p, 4); return v; }
            default: return 0;
        }
    };
    // A view's bytes, checked to hold `n` elements of `elem` bytes `stride` apart from `offset`.
    auto span = [&](int viewIndex, size_t offset, size_t stride, size_t elem, size_t n,
                    const unsigned char*& base) -> bool {
        if (viewIndex < 0 || viewIndex >= static_cast<int>(m.bufferViews.size())) {
            err = "accessor " + std::to_string(index) + " names a missing buffer view";
            return false;
        }
        const tinygltf::BufferView& v = m.bufferViews[static_cast<size_t>(viewIndex)];
        if (v.buffer < 0 || v.buffer >= static_cast<int>(m.buffers.size())) {
            err = "buffer view " + std::to_string(viewIndex) + " names a missing buffer";
            return false;
        }
        const auto& data = m.buffers[static_cast<size_t>(v.buffer)].data;
        // The last element needs only its own bytes, not a full stride. Three positions of 12
        // bytes at a stride of 32 need 2 * 32 + 12 = 76 bytes, not 96.
        const size_t need = n == 0 ? 0 : offset + stride * (n - 1) + elem;
        if (v.byteOffset + v.byteLength > data.size() || need > v.byteLength) {
            err = "accessor " + std::to_string(index) + " reads past the end of its buffer";
            return false;
        }
        // The pointer leads into the glTF model's own buffer, so it is good only while that buffer
        // lives unchanged.
        base = data.data() + v.byteOffset + offset;
        return true;
    };
    // Matrices of 1- and 2-byte components pad each column to 4 bytes.
    const int columns = a.type == TINYGLTF_TYPE_MAT2 ? 2 : a.type == TINYGLTF_TYPE_MAT3 ? 3 : a.type == TINYGLTF_TYPE_MAT4 ? 4 : 1;
    const int rows = comps / columns;
    // Rounds a column up to a multiple of 4. A 3x3 matrix of bytes has 3-byte columns stored as 4,
    // so an element takes 12 bytes instead of 9; float columns of 12 bytes stay as they are.
    const size_t columnBytes = columns > 1 ? (static_cast<size_t>(rows * csize) + 3) / 4 * 4 : static_cast<size_t>(rows * csize);
    const size_t elem = columnBytes * static_cast<size_t>(columns);
    if (a.bufferView >= 0) {
        const int stride = a.ByteStride(m.bufferViews[std::min(static_cast<size_t>(a.bufferView), m.bufferViews.size() - 1)]);
        if (a.bufferView >= static_cast<int>(m.bufferViews.size()) || stride <= 0) {
            err = "accessor " + std::to_string(index) + " has an invalid stride";
            return false;
        }
        const unsigned char* base = nullptr;
        if (!span(a.bufferView, a.byteOffset, static_cast<size_t>(stride), elem, count, base)) return false;
        // The padding is dropped on the way out. For the 3x3 byte matrix at a stride of 12,
        // element 1, column 2, row 1 is read from byte 12 + 2 * 4 + 1 = 21 and written to out[9 +
        // 7].
        for (size_t i = 0; i < count; ++i)
            for (int c = 0; c < columns; ++c)
                for (int r = 0; r < rows; ++r)
                    out[i * static_cast<size_t>(comps) + static_cast<size_t>(c * rows + r)] =
                        decode(base + i * static_cast<size_t>(stride) + static_cast<size_t>(c) * columnBytes +
                                   static_cast<size_t>(r * csize),
                               a.componentType);
    }
    // Sparse entries replace single elements, so they go in after the base data or the zeros are
    // in place.
    if (a.sparse.isSparse) {
        const size_t n = static_cast<size_t>(a.sparse.count);
        const int itype = a.sparse.indices.componentType;
        const int isize = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(itype));
        const unsigned char *ib = nullptr, *vb = nullptr;
        if (isize <= 0 ||
            !span(a.sparse.indices.bufferView, static_cast<size_t>(a.sparse.indices.byteOffset), static_cast<size_t>(isize),
                  static_cast<size_t>(isize), n, ib) ||
            !span(a.sparse.values.bufferView, static_cast<size_t>(a.sparse.values.byteOffset), elem, elem, n, vb)) {
            // span writes its own message; this covers an index type of unknown size, where span
            // was not called.
            if (err.empty()) err = "accessor " + std::to_string(index) + " has bad sparse indices";
            return false;
        }
        for (size_t k = 0; k < n; ++k) {
            uint32_t at = 0;
            if (isize == 1) at = ib[k];
            else if (isize == 2) { uint16_t v; std::memcpy(&v, ib + 2 * k, 2); at = v; }
            else std::memcpy(&at, ib + 4 * k, 4);
            // Without this test a bad index would write outside `out`.
            if (at >= count) {
                err = "accessor " + std::to_string(index) + " patches element " + std::to_string(at) + " of " + std::to_string(count);
                return false;
            }
            for (int c = 0; c < comps; ++c)
                out[at * static_cast<size_t>(comps) + static_cast<size_t>(c)] =
                    decode(vb + k * elem + static_cast<size_t>(c) * static_cast<size_t>(csize), a.componentType);
        }
    }
    return true;
}

// glTF is right-handed; the engine's axes mirror x.
Vector3 Mirror(Vector3 v) { return {-v.x, v.y, v.z}; }
// A mirror in x keeps a turn about x and reverses turns about y and z: 90 degrees about y becomes
// -90, 90 about x stays 90.
Quaternion Mirror(Quaternion q) { return {q.x, -q.y, -q.z, q.w}; }
// This is S * m * S with S = diag(-1, 1, 1, 1). An element changes sign when exactly one of its
// indices is 0; m(0, 0) would flip twice and so stays. The x of the translation, m(0, 3), flips.
Matrix4x4 Mirror(const Matrix4x4& m) {
    Matrix4x4 r = m;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            if ((row == 0) != (col == 0)) r(row, col) = -m(row, col);
    return r;
}

// Gets the rotation out of a matrix after dividing each column by its scale. No component of s may
// be 0, and the signs in s must leave a pure rotation, which is why Convert corrects the sign of
// the scale before calling this.
Quaternion FromMatrix(const Matrix4x4& m, Vector3 s) {
    const float a = m(0, 0) / s.x, b = m(0, 1) / s.y, c = m(0, 2) / s.z;
    const float d = m(1, 0) / s.x, e = m(1, 1) / s.y, f = m(1, 2) / s.z;
    const float g = m(2, 0) / s.x, h = m(2, 1) / s.y, i = m(2, 2) / s.z;
    const float trace = a + e + i;
    Quaternion q;
    // Each branch starts from a quaternion component that is well away from zero, since the others
    // are divided by it. Identity has trace 3, so k = 0.25 and w = 1. A half turn about x has
    // trace -1 and w = 0; it takes the next branch, where k = 4 and x = 1.
    if (trace > 0) {
        const float k = 0.5f / std::sqrt(trace + 1);
        q = {(h - f) * k, (c - g) * k, (d - b) * k, 0.25f / k};
    } else if (a > e && a > i) {
        const float k = 2 * std::sqrt(1 + a - e - i);
        q = {0.25f * k, (b + d) / k, (c + g) / k, (h - f) / k};
    } else if (e > i) {
        const float k = 2 * std::sqrt(1 + e - a - i);
        q = {(b + d) / k, 0.25f * k, (f + h) / k, (c - g) / k};
    } else {
        const float k = 2 * std::sqrt(1 + i - a - e);
        q = {(c + g) / k, (f + h) / k, 0.25f * k, (d - b) / k};
    }
    return q.normalized();
}

Quaternion Nlerp(Quaternion a, Quaternion b, float t) {
    if (Quaternion::Dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
    return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}.normalized();
}

// Stops at the first bad part with err set, leaving `out` incomplete; LoadFile then drops it.
// Images, materials, meshes, nodes and skins are appended one for one in file order, so the file's
// indices remain valid in the Model. Skipping an entry in one of these loops would shift every
// reference after it.
bool Convert(const tinygltf::Model& g, Model& out, std::string& err) {
    for (const tinygltf::Image& im : g.images) out.images.push_back({im.mimeType, im.image});
    for (const tinygltf::Material& mat : g.materials) {
        ModelMaterial m;
        m.name = mat.name;
        const auto& pbr = mat.pbrMetallicRoughness;
        if (pbr.baseColorFactor.size() == 4)
            m.baseColor = Color(static_cast<float>(pbr.baseColorFactor[0]), static_cast<float>(pbr.baseColorFactor[1]),
                                static_cast<float>(pbr.baseColorFactor[2]), static_cast<float>(pbr.baseColorFactor[3]));
        m.roughness = static_cast<float>(pbr.roughnessFactor);
        m.metallic = static_cast<float>(pbr.metallicFactor);
        m.doubleSided = mat.doubleSided;
        const int tex = pbr.baseColorTexture.index;
        // glTF goes from material to texture to image; the texture step is resolved here, so
        // m.image indexes the images directly.
        if (tex >= 0 && tex < static_cast<int>(g.textures.size())) m.image = g.textures[static_cast<size_t>(tex)].source;
        out.materials.push_back(m);
    }
    std::vector<double> v;
    int comps = 0;
    // Reads into the shared `v` and `comps`. Each call overwrites the one before, so the values
    // must be copied out before the next read.
    auto read = [&](int accessor, int want, const char* what) {
        if (!ReadAccessor(g, accessor, v, comps, err)) return false;
        if (comps != want) {
            err = std::string(what) + ": accessor " + std::to_string(accessor) + " has " + std::to_string(comps) +
                  " components, not " + std::to_string(want);
            return false;
        }
        return true;
    };
    for (const tinygltf::Mesh& mesh : g.meshes) {
        ModelMesh mm;
        mm.name = mesh.name;
        for (const tinygltf::Primitive& p : mesh.primitives) {
            // A mode of -1 is one left unset, and glTF's default is triangles. Strips and fans are
            // skipped too.
            if (p.mode != TINYGLTF_MODE_TRIANGLES && p.mode != -1) continue;  // lines and points are not drawn
            ModelPrimitive mp;
            mp.material = p.material;
            auto attr = [&](const char* name) {
                auto it = p.attributes.find(name);
                return it == p.attributes.end() ? -1 : it->second;
            };
            if (attr("POSITION") < 0) {
                err = "mesh '" + mesh.name + "' has a primitive without positions";
                return false;
            }
            if (!read(attr("POSITION"), 3, "POSITION")) return false;
            // The positions fix the vertex count n; `sized` holds the other attributes to it, so
            // that one index serves them all.
            const size_t n = v.size() / 3;
            for (size_t i = 0; i < n; ++i)
                mp.positions.push_back(Mirror(Vector3(static_cast<float>(v[i * 3]), static_cast<float>(v[i * 3 + 1]),
                                                      static_cast<float>(v[i * 3 + 2]))));
            auto sized = [&](const char* what, size_t got) {
                if (got == n) return true;
                err = "mesh '" + mesh.name + "': " + what + " has " + std::to_string(got) + " values for " +
                      std::to_string(n) + " vertices";
                return false;
            };
            if (attr("NORMAL") >= 0) {
                if (!read(attr("NORMAL"), 3, "NORMAL") || !sized("NORMAL", v.size() / 3)) return false;
                for (size_t i = 0; i < n; ++i)
                    mp.normals.push_back(Mirror(Vector3(static_cast<float>(v[i * 3]), static_cast<float>(v[i * 3 + 1]),
                                                        static_cast<float>(v[i * 3 + 2]))));
            }
            if (attr("TEXCOORD_0") >= 0) {
                if (!read(attr("TEXCOORD_0"), 2, "TEXCOORD_0") || !sized("TEXCOORD_0", v.size() / 2)) return false;
                // glTF measures v from the top of the image, the engine from the bottom: 0.25
                // becomes 0.75.
                for (size_t i = 0; i < n; ++i)
                    mp.uvs.push_back({static_cast<float>(v[i * 2]), 1.0f - static_cast<float>(v[i * 2 + 1])});
            }
            if (attr("COLOR_0") >= 0) {
                // Read directly because colours may have 3 or 4 components, where `read` accepts a
                // single count. Without an alpha, 1 is used.
                if (!ReadAccessor(g, attr("COLOR_0"), v, comps, err)) return false;
                if ((comps != 3 && comps != 4) || !sized("COLOR_0", v.size() / static_cast<size_t>(comps))) {
                    if (err.empty()) err = "COLOR_0 must have 3 or 4 components";
                    return false;
                }
                for (size_t i = 0; i < n; ++i) {
                    const double* c = &v[i * static_cast<size_t>(comps)];
                    mp.colors.emplace_back(static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]),
                                           comps == 4 ? static_cast<float>(c[3]) : 1.0f);
                }
            }
            // Joints and weights only mean something together, so one without the other is
            // ignored. The joint numbers index the skin's joint list, not the nodes.
            if (attr("JOINTS_0") >= 0 && attr("WEIGHTS_0") >= 0) {
                if (!read(attr("JOINTS_0"), 4, "JOINTS_0") || !sized("JOINTS_0", v.size() / 4)) return false;
                for (size_t i = 0; i < n; ++i) {
                    std::array<uint8_t, 4> j{};
                    for (int k = 0; k < 4; ++k) j[static_cast<size_t>(k)] = static_cast<uint8_t>(std::clamp(v[i * 4 + static_cast<size_t>(k)], 0.0, 255.0));
                    mp.joints.push_back(j);
                }
                if (!read(attr("WEIGHTS_0"), 4, "WEIGHTS_0") || !sized("WEIGHTS_0", v.size() / 4)) return false;
                for (size_t i = 0; i < n; ++i) {
                    Vector4 w(static_cast<float>(v[i * 4]), static_cast<float>(v[i * 4 + 1]), static_cast<float>(v[i * 4 + 2]),
                              static_cast<float>(v[i * 4 + 3]));
                    const float sum = w.x + w.y + w.z + w.w;
                    // Weights are scaled to add up to 1, since a different sum would shrink or
                    // stretch the skinned vertex: (2, 1, 1, 0) becomes (0.5, 0.25, 0.25, 0). A
                    // vertex with no weight follows its first joint fully, which also avoids
                    // dividing by 0.
                    mp.weights.push_back(sum > 0 ? w / sum : Vector4(1, 0, 0, 0));
                }
            }
            if (p.indices >= 0) {
                if (!ReadAccessor(g, p.indices, v, comps, err)) return false;
                for (double x : v) {
                    // Checked here once, so code that draws the primitive can look up vertices by
                    // these indices without a test.
                    if (x < 0 || x >= static_cast<double>(n)) {
                        err = "mesh '" + mesh.name + "' has an index past its vertices";
                        return false;
                    }
                    mp.indices.push_back(static_cast<uint32_t>(x));
                }
            } else {
                // Without indices the vertices are taken in order, three to a triangle; numbering
                // them lets later code handle only the indexed case.
                for (size_t i = 0; i < n; ++i) mp.indices.push_back(static_cast<uint32_t>(i));
            }
            // Drops an unfinished last triangle, 8 indices becoming 6, as the loop below reads
            // three at a time.
            mp.indices.resize(mp.indices.size() / 3 * 3);
            // Mirroring turns every triangle inside out. Swapping two corners, 0 1 2 to 0 2 1,
            // makes it face outwards again.
            for (size_t i = 0; i < mp.indices.size(); i += 3) std::swap(mp.indices[i + 1], mp.indices[i + 2]);
            mm.primitives.push_back(std::move(mp));
        }
        out.meshes.push_back(std::move(mm));
    }
    for (const tinygltf::Node& n : g.nodes) {
        ModelNode node;
        node.name = n.name;
        node.mesh = n.mesh;
        node.skin = n.skin;
        node.children = n.children;
        // A node gives either a matrix or separate parts. The matrix is split into translation,
        // rotation and scale because clips animate those one by one.
        if (n.matrix.size() == 16) {
            Matrix4x4 m;
            for (int i = 0; i < 16; ++i) m.m[i] = static_cast<float>(n.matrix[static_cast<size_t>(i)]);
            m = Mirror(m);
            node.translation = m.GetPosition();
            node.scale = {Vector3(m(0, 0), m(1, 0), m(2, 0)).magnitude(), Vector3(m(0, 1), m(1, 1), m(2, 1)).magnitude(),
                          Vector3(m(0, 2), m(1, 2), m(2, 2)).magnitude()};
            // Column lengths are never negative, so a reflecting matrix loses its sign. Putting it
            // on x leaves a proper rotation for FromMatrix; a quaternion cannot hold a reflection.
            if (m.determinant() < 0) node.scale.x = -node.scale.x;
            node.rotation = FromMatrix(m, node.scale);
        } else {
            if (n.translation.size() == 3)
                node.translation = Mirror(Vector3(static_cast<float>(n.translation[0]), static_cast<float>(n.translation[1]),
                                                  static_cast<float>(n.translation[2])));
            if (n.rotation.size() == 4)
                node.rotation = Mirror(Quaternion{static_cast<float>(n.rotation[0]), static_cast<float>(n.rotation[1]),
                                                  static_cast<float>(n.rotation[2]), static_cast<float>(n.rotation[3])})
                                    .normalized();
            // Scale is not mirrored: negating x before and after scaling along the axes cancels
            // out.
            if (n.scale.size() == 3)
                node.scale = Vector3(static_cast<float>(n.scale[0]), static_cast<float>(n.scale[1]), static_cast<float>(n.scale[2]));
        }
        out.nodes.push_back(std::move(node));
    }
    const int nodeCount = static_cast<int>(out.nodes.size());
    for (int i = 0; i < nodeCount; ++i) {
        ModelNode& node = out.nodes[static_cast<size_t>(i)];
        // Only the upper bound is tested, because a negative index means the node has no mesh or
        // no skin.
        if (node.mesh >= static_cast<int>(out.meshes.size()) || node.skin >= static_cast<int>(g.skins.size())) {
            err = "node '" + node.name + "' names a missing mesh or skin";
            return false;
        }
        for (int c : node.children) {
            // A child that already has a parent is refused, so each node hangs in one place. The
            // range test must pass before Subtree may follow these links.
            if (c < 0 || c >= nodeCount || out.nodes[static_cast<size_t>(c)].parent >= 0 || c == i) {
                err = "node '" + node.name + "' has a bad child " + std::to_string(c);
                return false;
            }
            out.nodes[static_cast<size_t>(c)].parent = i;
        }
    }
    // Parents first; a cycle leaves nodes unreached.
    for (int i = 0; i < nodeCount; ++i)
        if (out.nodes[static_cast<size_t>(i)].parent < 0)
            for (int k : out.Subtree(i)) out.order.push_back(k);
    // In a loop such as 0 -> 1 -> 0 every node has a parent, so none is taken as a root and none
    // is reached. The count then falls short. WorldMatrices relies on `order` holding each node
    // once.
    if (static_cast<int>(out.order.size()) != nodeCount) {
        err = "the node hierarchy has a cycle";
        return false;
    }
    for (const tinygltf::Skin& s : g.skins) {
        ModelSkin skin;
        for (int j : s.joints) {
            if (j < 0 || j >= nodeCount) {
                err = "skin '" + s.name + "' names a missing joint";
                return false;
            }
            skin.joints.push_back(j);
        }
        // Identity is what glTF prescribes when a skin brings no matrices.
        skin.inverseBind.assign(skin.joints.size(), Matrix4x4::identity());
        if (s.inverseBindMatrices >= 0) {
            if (!read(s.inverseBindMatrices, 16, "inverseBindMatrices")) return false;
            // Extra matrices are allowed and ignored; a missing one would leave a joint without
            // its own.
            if (v.size() / 16 < skin.joints.size()) {
                err = "skin '" + s.name + "' has fewer inverse bind matrices than joints";
                return false;
            }
            for (size_t j = 0; j < skin.joints.size(); ++j) {
                Matrix4x4 m;
                for (int k = 0; k < 16; ++k) m.m[k] = static_cast<float>(v[j * 16 + static_cast<size_t>(k)]);
                // Mirrored like the nodes, since SkinMatrices multiplies the two together and both
                // must be in the same axes.
                skin.inverseBind[j] = Mirror(m);
            }
        }
        out.skins.push_back(std::move(skin));
    }
    for (const tinygltf::Animation& a : g.animations) {
        ModelClip clip;
        clip.name = a.name;
        for (const tinygltf::AnimationChannel& ch : a.channels) {
            if (ch.sampler < 0 || ch.sampler >= static_cast<int>(a.samplers.size()) || ch.target_node < 0 ||
                ch.target_node >= nodeCount) {
                err = "clip '" + a.name + "' has a channel with a missing sampler or node";
                return false;
            }
            ModelChannel c;
            c.node = ch.target_node;
            if (ch.target_path == "translation") c.path = ModelChannel::Path::Translation;
            else if (ch.target_path == "rotation") c.path = ModelChannel::Path::Rotation;
            else if (ch.target_path == "scale") c.path = ModelChannel::Path::Scale;
            else continue;  // morph weights: no morph targets here
            const tinygltf::AnimationSampler& s = a.samplers[static_cast<size_t>(ch.sampler)];
            c.interpolation = s.interpolation == "STEP"          ? ModelChannel::Interpolation::Step
                              : s.interpolation == "CUBICSPLINE" ? ModelChannel::Interpolation::CubicSpline
                                                                 : ModelChannel::Interpolation::Linear;
            if (!read(s.input, 1, "animation input")) return false;
            for (double t : v) c.times.push_back(static_cast<float>(t));
            // SampleClip reads the first and last key and searches between them by halves, so the
            // times must exist and ascend. Equal neighbours are accepted.
            if (c.times.empty() || !std::is_sorted(c.times.begin(), c.times.end())) {
                err = "clip '" + a.name + "' has key times out of order";
                return false;
            }
            const int want = c.path == ModelChannel::Path::Rotation ? 4 : 3;
            if (!read(s.output, want, "animation output")) return false;
            // A cubic spline stores three values per key: incoming tangent, value, outgoing
            // tangent. Five keys therefore need 15 values.
            const size_t perKey = c.interpolation == ModelChannel::Interpolation::CubicSpline ? 3 : 1;
            if (v.size() / static_cast<size_t>(want) != c.times.size() * perKey) {
                err = "clip '" + a.name + "' has " + std::to_string(v.size() / static_cast<size_t>(want)) +
                      " values for " + std::to_string(c.times.size()) + " keys";
                return false;
            }
            // Tangents pass through the same sign changes as the values, which is right because
            // mirroring is linear.
            for (size_t i = 0; i < v.size(); i += static_cast<size_t>(want)) {
                const float x = static_cast<float>(v[i]), y = static_cast<float>(v[i + 1]), z = static_cast<float>(v[i + 2]);
                if (want == 4) {
                    const Quaternion q = Mirror(Quaternion{x, y, z, static_cast<float>(v[i + 3])});
                    c.values.emplace_back(q.x, q.y, q.z, q.w);
                } else if (c.path == ModelChannel::Path::Translation) {
                    c.values.emplace_back(-x, y, z, 0.0f);
                } else {
                    c.values.emplace_back(x, y, z, 0.0f);
                }
            }
            // The clip lasts as long as its longest channel; a shorter one holds its last value
            // until then.
            clip.length = std::max(clip.length, c.times.back());
            clip.channels.push_back(std::move(c));
        }
        out.clips.push_back(std::move(clip));
    }
    return true;
}

// Guards gCache; LoadAsset and ClearCache both take it.
std::mutex gCacheMutex;
std::map<std::string, std::shared_ptr<const Model>> gCache;  // null for files that failed

} // namespace

// Reads a file afresh without touching the cache, and gives the caller a Model that can still be
// changed. Warnings from the parser are logged but do not fail the load.
std::shared_ptr<Model> Model::LoadFile(const std::string& file, std::string& err) {
    tinygltf::TinyGLTF loader;
    loader.SetImageLoader(KeepImage, nullptr);
    tinygltf::Model g;
    std::string warn;
    // Some checks further down fill in a message only when err is empty, so text left by the
    // caller would hide the real cause.
    err.clear();
    if (!loader.LoadBinaryFromFile(&g, &err, &warn, file)) {
        if (err.empty()) err = "not a glTF binary file";
        return nullptr;
    }
    if (!warn.empty()) Debug::LogWarning(file + ": " + warn);
    auto m = std::make_shared<Model>();
    if (!Convert(g, *m, err)) return nullptr;
    return m;
}

// The lock is held through the whole load, so two threads asking for the same file do not both
// read it, though requests for other models wait as well. A failure is stored as null: it is
// logged in full once, and later calls return null with a shorter message until ClearCache.
std::shared_ptr<const Model> Model::LoadAsset(const std::string& assetPath, std::string& err) {
    std::lock_guard lock(gCacheMutex);
    if (auto it = gCache.find(assetPath); it != gCache.end()) {
        if (!it->second) err = "model " + assetPath + " failed to load";
        return it->second;
    }
    std::shared_ptr<Model> m = LoadFile(Assets::Resolve(assetPath).string(), err);
    if (m) m->assetPath = assetPath;
    else {
        err = "model " + assetPath + ": " + err;
        Debug::LogError(err);
    }
    gCache[assetPath] = m;
    return m;
}

// Models still held elsewhere live on through their shared pointers. Files that failed will be
// tried again.
void Model::ClearCache() {
    std::lock_guard lock(gCacheMutex);
    gCache.clear();
}

// Returns the first match in file order, so with repeated names the later nodes cannot be found
// this way; -1 means none.
int Model::FindNode(std::string_view name) const {
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].name == name) return static_cast<int>(i);
    return -1;
}

int Model::FindClip(std::string_view name) const {
    for (size_t i = 0; i < clips.size(); ++i)
        if (clips[i].name == name) return static_cast<int>(i);
    return -1;
}

// Walks depth first with its own stack and lists a node before its children, the property Convert
// needs for `order`. Children are pushed in reverse so that they come off the stack in file order.
std::vector<int> Model::Subtree(int node) const {
    std::vector<int> out;
    std::vector<int> stack{node};
    // The size limit ends the walk even if the child links form a loop.
    while (!stack.empty() && out.size() <= nodes.size()) {
        const int n = stack.back();
        stack.pop_back();
        out.push_back(n);
        const auto& kids = nodes[static_cast<size_t>(n)].children;
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
    }
    return out;
}

void Model::RestPose(std::vector<NodePose>& pose) const {
    pose.resize(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) pose[i] = {nodes[i].translation, nodes[i].rotation, nodes[i].scale};
}

// Writes only the translation, rotation or scale that a channel drives; everything else in the
// pose stays as it was. Call RestPose first when switching clips, or parts moved by the old clip
// remain, since it is called here only if the pose has the wrong size. Time is held between the
// first and last key, so looping is up to the caller.
void Model::SampleClip(int clipIndex, float time, std::vector<NodePose>& pose) const {
    if (clipIndex < 0 || clipIndex >= static_cast<int>(clips.size())) return;
    if (pose.size() != nodes.size()) RestPose(pose);
    for (const ModelChannel& c : clips[static_cast<size_t>(clipIndex)].channels) {
        const auto& t = c.times;
        const bool cubic = c.interpolation == ModelChannel::Interpolation::CubicSpline;
        // In a cubic channel the value is the middle one of the key's three.
        auto value = [&](size_t key) { return c.values[cubic ? key * 3 + 1 : key]; };
        Vector4 out;
        if (time <= t.front() || t.size() == 1) {
            out = value(0);
        } else if (time >= t.back()) {
            out = value(t.size() - 1);
        } else {
            // Finds the first key later than `time`. The branches above leave time strictly
            // between the first and last key, so k1 is at least 1 and inside the list. With keys
            // at 0, 1 and 2 and time 1, k1 = 2, k0 = 1 and u = 0.
            const size_t k1 = static_cast<size_t>(std::upper_bound(t.begin(), t.end(), time) - t.begin());
            const size_t k0 = k1 - 1;
            const float dt = t[k1] - t[k0];
            const float u = dt > 0 ? (time - t[k0]) / dt : 0.0f;
            if (c.interpolation == ModelChannel::Interpolation::Step) {
                out = value(k0);
            } else if (cubic) {
                // The cubic Hermite curve from glTF. Tangents are per second, so they are
                // multiplied by the key distance dt. At u = 0.5 both values weigh 0.5, and the
                // tangents 0.125 * dt and -0.125 * dt.
                const float u2 = u * u, u3 = u2 * u;
                const Vector4 v0 = c.values[k0 * 3 + 1], b0 = c.values[k0 * 3 + 2];
                const Vector4 v1 = c.values[k1 * 3 + 1], a1 = c.values[k1 * 3];
                out = v0 * (2 * u3 - 3 * u2 + 1) + b0 * (dt * (u3 - 2 * u2 + u)) + v1 * (-2 * u3 + 3 * u2) +
                      a1 * (dt * (u3 - u2));
            } else if (c.path == ModelChannel::Path::Rotation) {
                const Vector4 a = value(k0), b = value(k1);
                const Quaternion q = Nlerp({a.x, a.y, a.z, a.w}, {b.x, b.y, b.z, b.w}, u);
                out = {q.x, q.y, q.z, q.w};
            } else {
                out = Vector4::LerpUnclamped(value(k0), value(k1), u);
            }
        }
        NodePose& p = pose[static_cast<size_t>(c.node)];
        switch (c.path) {
            case ModelChannel::Path::Translation: p.t = {out.x, out.y, out.z}; break;
            case ModelChannel::Path::Scale: p.s = {out.x, out.y, out.z}; break;
            // Cubic results are not of unit length, and stored keys need not be either, so the
            // rotation is normalised whichever branch it came from.
            case ModelChannel::Path::Rotation: p.r = Quaternion{out.x, out.y, out.z, out.w}.normalized(); break;
        }
    }
}

// Changes `a` in place: w = 0 keeps it, w = 1 gives b. Weights outside 0 to 1 are not clamped. If
// the poses differ in length, the extra nodes are left alone.
void Model::Blend(std::vector<NodePose>& a, const std::vector<NodePose>& b, float w) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        a[i].t = Vector3::LerpUnclamped(a[i].t, b[i].t, w);
        a[i].s = Vector3::LerpUnclamped(a[i].s, b[i].s, w);
        a[i].r = Nlerp(a[i].r, b[i].r, w);
    }
}

void Model::WorldMatrices(const std::vector<NodePose>& pose, std::vector<Matrix4x4>& world) const {
    world.resize(nodes.size());
    // Following `order` rather than the index matters, because a parent may come later in the file
    // than its child, and its matrix must be finished first. The pose needs an entry for every
    // node.
    for (int i : order) {
        const NodePose& p = pose[static_cast<size_t>(i)];
        const Matrix4x4 local = Matrix4x4::TRS(p.t, p.r, p.s);
        const int parent = nodes[static_cast<size_t>(i)].parent;
        world[static_cast<size_t>(i)] = parent < 0 ? local : world[static_cast<size_t>(parent)] * local;
    }
}

// Read the product from the right: the inverse bind matrix takes a vertex from mesh space into the
// joint's space, the joint's matrix poses it, and toMesh undoes the mesh node's own transform so
// that applying that node when drawing does not count twice. The results follow the skin's joint
// list, which the vertices' joint numbers index. Both `skin` and `meshNode` must be valid indices,
// not -1.
void Model::SkinMatrices(int skin, int meshNode, const std::vector<Matrix4x4>& world, std::vector<Matrix4x4>& out) const {
    const ModelSkin& s = skins[static_cast<size_t>(skin)];
    const Matrix4x4 toMesh = world[static_cast<size_t>(meshNode)].inverse();
    out.resize(s.joints.size());
    for (size_t j = 0; j < s.joints.size(); ++j)
        out[j] = toMesh * world[static_cast<size_t>(s.joints[j])] * s.inverseBind[j];
}

} // namespace engine
