#pragma once
// Draws models from .glb files for the GL renderer: static models named by a MeshRenderer
// ("models/pine.glb", or one node and its children: "models/rifle_sniper.glb#Stock"), skinned
// models of SkinnedMeshRenderers (skinned on the GPU), and the ground cover of FoliageScatter.
// Repeated static meshes are drawn instanced, one draw per mesh and material. It also owns the
// sun's shadow map, which the renderer's own programs sample too (ShadowSource).
#include <epoxy/gl.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/render/FoliageScatter.h"

namespace engine {
class GameObject;
class Material;
class MeshRenderer;
class Model;
class SkinnedMeshRenderer;
class Camera;
} // namespace engine

namespace backend::gl {

/// How the sun and the fog light a frame; set by the renderer once a camera.
struct SceneLighting {
    engine::Vector3 toLight;
    engine::Color light, ambient;
    engine::Vector3 eye;
    bool fog = false;
    engine::Color fogColor;
    float fogDensity = 0;
};

/// The GLSL that samples the shadow map: `float Shadow(vec3 world, vec3 normal)` (1 lit, 0 shadowed)
/// with its uniforms uShadowMap, uShadowMatrix, uShadows and uShadowTexel.
extern const char* const kShadowGlsl;
/// The same with the map coordinates from the vertex shader: kShadowVertexGlsl's
/// `void ShadowCoord(vec3 world, vec3 normal)` (with uToLight) feeds kShadowFragmentGlsl's `float ShadowAt()`.
extern const char* const kShadowVertexGlsl;
extern const char* const kShadowFragmentGlsl;

/// Ends the pass `name` of the frame for the benchmarks' pass timing (nothing when it is off).
void MarkPass(const char* name);

class ModelRenderer {
public:
    enum class Pass { Opaque, Alpha, Outline };

    bool Init(std::string& err);
    void Shutdown();

    /// Clears the queues for a new camera.
    void Begin(const engine::Matrix4x4& viewProj);
    /// Queues a static model; false when the mesh names no model file (or it cannot be loaded).
    /// `override` (may be null) replaces the colour and texture of every primitive's first material slot.
    bool QueueStatic(const engine::MeshRenderer& r, Pass pass);
    void QueueSkinned(engine::SkinnedMeshRenderer& r, Pass pass);
    void QueueFoliage(const engine::FoliageScatter& f, engine::Vector3 eye);
    bool empty() const { return draws_.empty() && foliage_.empty(); }

    /// The shadow map for this camera: fitted around what the camera looks at, then every queued
    /// model drawn into it; `extraCasters` draws the renderer's own casters with the depth program.
    void RenderShadows(const engine::Camera& cam, const SceneLighting& light, int viewportW, int viewportH,
                       const std::function<void(GLuint program, const engine::Matrix4x4& lightViewProj)>& extraCasters);
    /// Binds the shadow map to texture unit 1 and sets the sampling uniforms of a program using kShadowGlsl.
    void BindShadows(GLuint program) const;
    /// Draws the queued models of one pass (the opaque pass with the ground cover).
    void Draw(Pass pass, const SceneLighting& light, const engine::Matrix4x4& viewProj);

    int drawCalls = 0;
    /// Turns an embedded PNG or JPEG into a texture (0 when it cannot); the renderer owns the decoder.
    std::function<GLuint(const std::vector<unsigned char>&)> decodeImage;
    /// Sets the depth program's model matrix for a draw of the renderer's own meshes.
    static void SetModelMatrix(const engine::Matrix4x4& m);

private:
    struct GpuPrimitive {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei count = 0;
        engine::Vector3 centre;  // bounds in model space
        float radius = 0;
        bool skinned = false;
        bool doubleSided = false;  // its material's: drawn with the backs, the rest culled
    };
    struct GpuModel {
        std::shared_ptr<const engine::Model> model;
        std::vector<std::vector<GpuPrimitive>> meshes;  // per model mesh, per primitive
        std::vector<engine::Matrix4x4> rest;            // node-to-model matrices of the rest pose
        std::map<std::string, std::vector<int>, std::less<>> subtrees;  // "#Node" suffix -> nodes
        std::vector<GLuint> images;                     // per model image, 0 when unreadable
    };
    struct Item {
        const GpuPrimitive* prim;
        GLuint texture;
        engine::Color color;
        float roughness;
        Pass pass;
        const std::vector<engine::Matrix4x4>* bones;  // skinned: the skin matrices, else null
        engine::Matrix4x4 model;
        float depth;    // for sorting the alpha pass
        bool mirrored;  // the model matrix turns the winding round
    };
    struct FoliageSet {
        const std::vector<engine::FoliageScatter::Cell>* cells;
        GpuModel* model;
        std::vector<std::pair<const GpuPrimitive*, engine::Color>> prims;
        engine::Vector3 eye;
        float drawDistance;
        bool castShadows;
        float radius;  // of the model at scale 1
    };

    GpuModel* Load(std::string_view path);
    bool Push(const GpuPrimitive& p, GLuint texture, engine::Color c, float roughness, Pass pass,
              const engine::Matrix4x4& m, const std::vector<engine::Matrix4x4>* bones);
    bool Visible(const engine::Matrix4x4& m, const GpuPrimitive& p) const;
    bool CutByNearPlane(const engine::Matrix4x4& m, const GpuPrimitive& p) const;
    void SetPlanes(const engine::Matrix4x4& viewProj);
    void SetLighting(GLuint program, const SceneLighting& light) const;
    void DrawList(GLuint program, Pass pass, bool shading);
    void DrawFoliage(GLuint program, bool shadowCasters);
    const GpuPrimitive& SkinBounds(const GpuPrimitive& p);

    GLuint programs_[8] = {};  // +1 textured, +2 with sheen, +4 skinned
    GLuint depthProgram_ = 0, skinnedDepthProgram_ = 0, instanceVbo_ = 0, white_ = 0;
    GLuint shadowFbo_ = 0, shadowTex_ = 0;
    int shadowSize_ = 1024;  // 45 m round the view: 9 cm a texel
    bool shadowsOn_ = false;
    engine::Matrix4x4 shadowMatrix_;
    float shadowTexelWorld_ = 0;
    std::map<std::string, std::unique_ptr<GpuModel>, std::less<>> models_;  // null entries: failed
    std::vector<Item> draws_;
    std::deque<std::vector<engine::Matrix4x4>> skinScratch_;  // a deque: queued draws point into it
    size_t skinUsed_ = 0;
    std::vector<FoliageSet> foliage_;
    engine::Vector4 planes_[6];
    std::vector<float> instanceData_, bonesScratch_;
    std::vector<const Item*> sorted_;
    struct Group {
        size_t begin, end;  // in sorted_: one draw
        float depth;
    };
    std::vector<Group> groups_;
    engine::Matrix4x4 viewProj_;
    std::vector<std::pair<float, const engine::Matrix4x4*>> nearFirst_;
    std::map<const GpuPrimitive*, GpuPrimitive> skinBounds_;
};

} // namespace backend::gl
