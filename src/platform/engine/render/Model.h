#pragma once
// A model from a glTF 2.0 binary file (.glb): its node hierarchy, meshes, materials, embedded
// images, skins and animation clips, converted once at load into the engine's left-handed axes
// (x mirrored, windings reversed, texture rows flipped). Shared and read-only once loaded.
//
// Posing: a pose is one local TRS per node. RestPose gives the file's own; SampleClip overwrites
// the nodes a clip animates at a time; Blend mixes two poses per node (the cross-fade); WorldMatrices
// turns a pose into node-to-model matrices, parents first; SkinMatrices gives the skinning matrices.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"

namespace engine {

struct ModelPrimitive {
    std::vector<Vector3> positions, normals;
    std::vector<Vector2> uvs;                // empty when the file has none
    std::vector<Color> colors;               // empty when the file has none
    std::vector<std::array<uint8_t, 4>> joints;  // indices into the skin's joints
    std::vector<Vector4> weights;            // renormalised to a sum of 1
    std::vector<uint32_t> indices;           // triangles, wound for the engine's axes
    int material = -1;
};

struct ModelMesh {
    std::string name;
    std::vector<ModelPrimitive> primitives;
};

struct ModelMaterial {
    std::string name;
    Color baseColor = Color::white();
    float roughness = 1, metallic = 0;
    int image = -1;  // base-colour image, -1 for none
    bool doubleSided = false;  // an open surface or card: drawn from behind too, never culled
};

struct ModelImage {
    std::string mimeType;
    std::vector<unsigned char> bytes;  // the encoded file (PNG or JPEG)
};

struct ModelNode {
    std::string name;
    int parent = -1;
    std::vector<int> children;
    Vector3 translation;
    Quaternion rotation = Quaternion::identity();
    Vector3 scale = Vector3::one();
    int mesh = -1, skin = -1;
};

struct ModelSkin {
    std::vector<int> joints;               // node indices
    std::vector<Matrix4x4> inverseBind;    // one per joint
};

struct ModelChannel {
    enum class Path { Translation, Rotation, Scale };
    enum class Interpolation { Step, Linear, CubicSpline };
    int node = -1;
    Path path = Path::Rotation;
    Interpolation interpolation = Interpolation::Linear;
    std::vector<float> times;
    std::vector<Vector4> values;  // xyz (and w for rotations); three per key for CubicSpline
};

struct ModelClip {
    std::string name;
    float length = 0;  // the last key time
    std::vector<ModelChannel> channels;
};

struct NodePose {
    Vector3 t;
    Quaternion r = Quaternion::identity();
    Vector3 s = Vector3::one();
};

class Model {
public:
    std::string assetPath;
    std::vector<ModelNode> nodes;    // parents before children is not assumed
    std::vector<int> order;          // every node, parents first
    std::vector<ModelMesh> meshes;
    std::vector<ModelMaterial> materials;
    std::vector<ModelImage> images;
    std::vector<ModelSkin> skins;
    std::vector<ModelClip> clips;

    /// A .glb under the assets folder, loaded once per path. On a failed load logs an error
    /// naming the file, sets err and returns null (and keeps returning null without a new line).
    static std::shared_ptr<const Model> LoadAsset(const std::string& assetPath, std::string& err);
    /// A .glb file anywhere (tests). Null with err on failure; nothing is logged.
    static std::shared_ptr<Model> LoadFile(const std::string& file, std::string& err);
    /// Forgets loaded files (tests; models still held stay valid).
    static void ClearCache();

    int FindNode(std::string_view name) const;
    int FindClip(std::string_view name) const;
    /// The nodes under (and including) a node, parents first.
    std::vector<int> Subtree(int node) const;

    void RestPose(std::vector<NodePose>& pose) const;
    /// Overwrites the animated nodes of pose with the clip at time (clamped to the keys).
    void SampleClip(int clip, float time, std::vector<NodePose>& pose) const;
    /// a becomes a blend of a and b, weight w of b, per node (rotations on the short arc).
    static void Blend(std::vector<NodePose>& a, const std::vector<NodePose>& b, float w);
    /// Node-to-model matrices of a pose.
    void WorldMatrices(const std::vector<NodePose>& pose, std::vector<Matrix4x4>& world) const;
    /// Skinning matrices of a skin: inverse(world of the mesh node) * world(joint) * inverse bind.
    void SkinMatrices(int skin, int meshNode, const std::vector<Matrix4x4>& world, std::vector<Matrix4x4>& out) const;
};

} // namespace engine
