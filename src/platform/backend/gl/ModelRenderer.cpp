/*
 * Queues the meshes of one camera's view and draws them with GL, lit, fogged and shadowed by the
 * sun's depth map. A view starts with Begin, which empties the queues and sets the culling planes;
 * the Queue methods then fill draws_ and foliage_, RenderShadows draws the casters into the depth
 * map, and Draw shades one pass at a time from the same queues. Models are uploaded on first use
 * and kept in models_ until Shutdown. Queued items hold pointers to primitives, bone matrices and
 * foliage cells, so these must stay in place until the view is drawn.
 */
#include "platform/backend/gl/ModelRenderer.h"

#include <algorithm>
#include <utility>
#include <cmath>
#include <functional>
#include <set>

#include "platform/backend/gl/GlProgram.h"
#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Transform.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/FoliageScatter.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/render/Model.h"
#include "platform/engine/render/SkinnedMeshRenderer.h"

namespace backend::gl {

using engine::Color;
using engine::Matrix4x4;
using engine::Vector3;
using engine::Vector4;

// The per-pixel lookup, for a program that passes in the world position and normal itself;
// BindShadows sets its uniforms. Points outside the map count as lit. The bias grows as the light
// grazes: ndotl 0.5 gives 0.00075, while above about 0.73 the floor of 0.0004 holds, some 0.2 m
// over the 499 m depth range that RenderShadows sets up.
const char* const kShadowGlsl = R"(
uniform highp sampler2DShadow uShadowMap;
uniform highp mat4 uShadowMatrix;
uniform bool uShadows;
uniform highp float uShadowTexel;  // one texel of the map in world metres
float Shadow(highp vec3 world, vec3 normal, float ndotl) {
    if (!uShadows) return 1.0;
    // Normal offset and slope-scaled bias keep lit faces from shadowing themselves.
    highp vec4 p = uShadowMatrix * vec4(world + normal * uShadowTexel * 1.5, 1.0);
    highp vec3 c = p.xyz / p.w;
    if (c.x <= 0.0 || c.x >= 1.0 || c.y <= 0.0 || c.y >= 1.0 || c.z >= 1.0) return 1.0;
    highp float bias = max(0.0015 * (1.0 - ndotl), 0.0004);
    // One filtered tap: the hardware compares 2 x 2 texels and blends them. More taps soften the
    // edge a little, but a software rasterizer pays for every tap on every pixel, branch or not.
    return texture(uShadowMap, vec3(c.xy, c.z - bias));
}
)";

// The same lookup with the map coordinates worked out per vertex: the light's projection is affine,
// so they interpolate exactly, and each pixel only compares. `ShadowCoord(world, normal)` in the
// vertex shader writes vShadow; `ShadowAt()` in the fragment shader reads it (1 lit, 0 shadowed).
const char* const kShadowVertexGlsl = R"(
uniform highp mat4 uShadowMatrix;
uniform highp float uShadowTexel;
uniform mediump vec3 uToLight;
out highp vec3 vShadow;
void ShadowCoord(highp vec3 world, vec3 normal) {
    // Offset toward the lit side: that is the side a pixel is lit on, whichever side the camera sees.
    float facing = dot(normal, uToLight);
    vec3 n = facing < 0.0 ? -normal : normal;
    highp vec4 p = uShadowMatrix * vec4(world + n * uShadowTexel * 1.5, 1.0);
    vShadow = p.xyz / p.w - vec3(0.0, 0.0, max(0.0015 * (1.0 - abs(facing)), 0.0004));
}
)";

// Pairs with kShadowVertexGlsl, which has already put the normal offset and the bias into vShadow;
// adding either here would apply it twice. The edge tests stay per pixel, since one triangle can
// lie partly outside the map.
const char* const kShadowFragmentGlsl = R"(
uniform highp sampler2DShadow uShadowMap;
uniform bool uShadows;
in highp vec3 vShadow;
float ShadowAt() {
    if (!uShadows) return 1.0;
    highp vec3 c = vShadow;
    if (c.x <= 0.0 || c.x >= 1.0 || c.y <= 0.0 || c.y >= 1.0 || c.z >= 1.0) return 1.0;
    return texture(uShadowMap, c);
}
)";

namespace {

// The vertex shader writes this number out as 48 in the size of uBones, so the two must change
// together. Load, DrawList and the uniform check in Init use the constant.
constexpr int kMaxBones = 48;

// One vertex shader for static (instanced), skinned and depth-only draws. The model matrix is an
// instance attribute; single draws set it as a constant attribute.
// SKINNED: the bone-weighted variant; static draws (most of them, foliage too) skip the bones,
// which a software vertex stage would otherwise work out for every vertex.
const char* kVertexHead = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in uvec4 aJoints;
layout(location = 5) in vec4 aWeights;
layout(location = 6) in mat4 aModel;
uniform highp mat4 uViewProj;
#ifdef SKINNED
uniform vec4 uBones[3 * 48];  // affine rows
#endif
out highp vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out float vFog;  // the share of the surface's own colour left by the fog
uniform highp vec3 uCamera;
uniform float uFogDensity;
)";

// A bone arrives as three rows, but mat4() takes columns, hence the transpose. The fog share is
// worked out per vertex: a density of 0.01 at 100 m leaves exp(-1), about 0.37 of the surface's
// own colour.
const char* kVertexBody = R"(
#ifdef SKINNED
mat4 Bone(uint j) {
    int k = int(j) * 3;
    return transpose(mat4(uBones[k], uBones[k + 1], uBones[k + 2], vec4(0.0, 0.0, 0.0, 1.0)));
}
#endif
void main() {
    vec4 pos = vec4(aPos, 1.0);
    vec3 nrm = aNormal;
#ifdef SKINNED
    mat4 skin = Bone(aJoints.x) * aWeights.x + Bone(aJoints.y) * aWeights.y +
                Bone(aJoints.z) * aWeights.z + Bone(aJoints.w) * aWeights.w;
    pos = skin * pos;
    nrm = mat3(skin) * nrm;
#endif
    highp vec4 world = aModel * pos;
    vWorld = world.xyz;
    vNormal = mat3(aModel) * nrm;
    vUv = aUv;
    vColor = aColor;
    vFog = clamp(exp(-uFogDensity * length(uCamera - world.xyz)), 0.0, 1.0);
    ShadowCoord(world.xyz, normalize(vNormal));
    gl_Position = uViewProj * world;
}
)";

// TEXTURED: the material has a picture (else only its colour and the vertex colours);
// SHEEN: a smooth one, with a highlight. Software GL pays for both on every pixel, used or not.
const char* kFragmentHead = R"(
precision mediump float;
in highp vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in float vFog;
uniform vec4 uColor;
uniform sampler2D uTex;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform highp vec3 uCamera;
uniform bool uFog;
uniform vec3 uFogColor;
uniform float uRoughness;
uniform bool uUnlit;
out vec4 outColor;
)";

// The normal is turned to the eye, so a surface seen from behind is lit as a front. Ambient runs
// from half for a normal pointing down to full for one pointing up. At roughness 0.5 the sheen has
// exponent 36 and strength 0.25. uToLight and uCamera are declared in both stages, and GLSL ES
// wants their precisions to agree, which is why the vertex side spells them out.
const char* kFragmentBody = R"(
void main() {
#ifdef TEXTURED
    vec4 albedo = uColor * vColor * texture(uTex, vUv);
#else
    vec4 albedo = uColor * vColor;
#endif
    vec3 rgb = albedo.rgb;
    if (!uUnlit) {
        vec3 n = normalize(vNormal);
        highp vec3 eye = uCamera - vWorld;
        if (dot(n, eye) < 0.0) n = -n;
        float ndotl = max(dot(n, uToLight), 0.0);
        float lit = ShadowAt();
        // A soft sky term from above and a little sheen on smooth surfaces.
        vec3 ambient = uAmbient * (0.75 + 0.25 * n.y);
        rgb = rgb * (ambient + uLightColor * ndotl * lit);
#ifdef SHEEN
        vec3 h = normalize(uToLight + normalize(eye));
        float highlight = pow(max(dot(n, h), 0.0), mix(64.0, 8.0, uRoughness)) * (1.0 - uRoughness) * 0.5;
        rgb += uLightColor * highlight * lit;
#endif
    }
    if (uFog) rgb = mix(uFogColor, rgb, vFog);
    outColor = vec4(rgb, albedo.a);
}
)";

// The shadow framebuffer has no colour buffer, so this colour goes nowhere; the depth is written
// by the rasterizer. The vertex shader's unread outputs are allowed.
const char* kDepthFragment = R"(#version 300 es
precision mediump float;
out vec4 outColor;
void main() { outColor = vec4(1.0); }
)";

// Gives -1 for a uniform that the variant lacks, and glUniform* ignores -1. Callers may therefore
// set uRoughness or uTex on a program compiled without SHEEN or TEXTURED.
GLint Loc(GLuint p, const char* name) { return glGetUniformLocation(p, name); }

// A mat4 attribute takes four locations, here 6 to 9, one column each at byte offsets 0, 16, 32
// and 48 of a 64-byte matrix. Divisor 1 moves on once per instance. The settings go into the bound
// vertex array, so bind the mesh's first.
void InstanceAttributes(GLuint buffer) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    for (int c = 0; c < 4; ++c) {
        glEnableVertexAttribArray(static_cast<GLuint>(6 + c));
        glVertexAttribPointer(static_cast<GLuint>(6 + c), 4, GL_FLOAT, GL_FALSE, 16 * sizeof(float),
                              reinterpret_cast<void*>(static_cast<uintptr_t>(c * 4 * sizeof(float))));
        glVertexAttribDivisor(static_cast<GLuint>(6 + c), 1);
    }
}

// With the arrays off, the shader reads the constant attribute that SetModelMatrix sets. This too
// changes just the bound vertex array.
void NoInstanceAttributes() {
    for (int c = 0; c < 4; ++c) glDisableVertexAttribArray(static_cast<GLuint>(6 + c));
}

// The engine's axes are left-handed, so a face turned to the camera winds clockwise on the screen
// (a mirroring model matrix turns that round). Open surfaces and cards keep their backs.
void CullBacks(bool cull, bool mirrored) {
    if (cull)
        glEnable(GL_CULL_FACE);
    else
        glDisable(GL_CULL_FACE);
    glFrontFace(mirrored ? GL_CCW : GL_CW);
}

} // namespace

// Constant attribute values belong to the context, not to a vertex array, and are read where the
// arrays at 6 to 9 are disabled. The matrix is stored by columns, so column c starts at m.m + 4c.
void ModelRenderer::SetModelMatrix(const Matrix4x4& m) {
    for (int c = 0; c < 4; ++c) glVertexAttrib4fv(static_cast<GLuint>(6 + c), m.m + c * 4);
}

// Stops at the first program that does not link, or when the GPU has too few uniforms for the
// bones. An incomplete shadow framebuffer is no failure: shadowFbo_ becomes 0 and RenderShadows
// then leaves the shadows off. Framebuffer 0 is bound on return.
bool ModelRenderer::Init(std::string& err) {
    const std::string vertexStatic = std::string("#version 300 es\n") + kVertexHead + kShadowVertexGlsl + kVertexBody;
    const std::string vertexSkinned =
        std::string("#version 300 es\n#define SKINNED\n") + kVertexHead + kShadowVertexGlsl + kVertexBody;
    // The bits of v are the variant: 1 textured, 2 sheen, 4 skinned, so program 5 is textured and
    // skinned. DrawList builds its index from the same bits, and Draw counts on program 0 being
    // the plain static one.
    for (int v = 0; v < 8; ++v) {
        std::string fs = "#version 300 es\n";
        if (v & 1) fs += "#define TEXTURED\n";
        if (v & 2) fs += "#define SHEEN\n";
        programs_[v] = LinkProgram(v & 4 ? vertexSkinned : vertexStatic, fs + kFragmentHead + kShadowFragmentGlsl + kFragmentBody, err, "model");
        if (!programs_[v]) return false;
    }
    depthProgram_ = LinkProgram(vertexStatic, kDepthFragment, err, "model");
    if (!depthProgram_) return false;
    skinnedDepthProgram_ = LinkProgram(vertexSkinned, kDepthFragment, err, "model");
    if (!skinnedDepthProgram_) return false;
    // GLES 3.0 promises 256 vertex uniform vectors; the bones take 144 of them.
    GLint vectors = 0;
    // 3 x 48 + 16 = 160 vectors: the bones, and room for the matrices and other uniforms of the
    // vertex stage.
    glGetIntegerv(GL_MAX_VERTEX_UNIFORM_VECTORS, &vectors);
    if (vectors < 3 * kMaxBones + 16) {
        err = "the GPU offers " + std::to_string(vectors) + " vertex uniform vectors; skinning needs " +
              std::to_string(3 * kMaxBones + 16);
        return false;
    }
    glGenBuffers(1, &instanceVbo_);
    // One white texel stands in where a primitive has no picture. DrawList compares against this
    // handle to choose the untextured program.
    const unsigned char white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // The sun's depth map, compared in the shader with linear filtering (2 x 2 taps for free).
    glGenTextures(1, &shadowTex_);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize_, shadowSize_, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Comparison mode is what makes the texture readable as a sampler2DShadow: a lookup returns 1
    // where the given depth is at or before the stored one, else 0, blended over the neighbouring
    // texels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
    // With depth as the sole attachment, colour drawing and reading are both turned off for this
    // framebuffer.
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        engine::Debug::LogWarning("the shadow map's framebuffer is incomplete on this GPU; drawn without shadows");
        glDeleteFramebuffers(1, &shadowFbo_);
        shadowFbo_ = 0;
    }
    return true;
}

// Needs the context current, as it deletes GL objects. Handles are set to 0 at the end, so a
// second call finds nothing to delete. Pointers that Load returned are invalid afterwards.
void ModelRenderer::Shutdown() {
    for (auto& [path, m] : models_) {
        // A null entry records a file that failed to load.
        if (!m) continue;
        for (auto& mesh : m->meshes)
            for (GpuPrimitive& p : mesh) {
                glDeleteVertexArrays(1, &p.vao);
                glDeleteBuffers(1, &p.vbo);
                glDeleteBuffers(1, &p.ibo);
            }
        for (GLuint t : m->images)
            if (t) glDeleteTextures(1, &t);
    }
    models_.clear();
    for (GLuint* p : {&programs_[0], &programs_[1], &programs_[2], &programs_[3], &programs_[4], &programs_[5],
                      &programs_[6], &programs_[7], &depthProgram_, &skinnedDepthProgram_})
        if (*p) glDeleteProgram(*p);
    if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
    if (white_) glDeleteTextures(1, &white_);
    if (shadowTex_) glDeleteTextures(1, &shadowTex_);
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    for (GLuint& p : programs_) p = 0;
    skinnedDepthProgram_ = depthProgram_ = instanceVbo_ = white_ = shadowTex_ = shadowFbo_ = 0;
}

// Returns the uploaded model for a path, loading it on the first request, or null. A failure is
// stored as null as well, so a bad path is neither read nor logged again each frame. models_ owns
// the result, and callers keep the bare pointer.
ModelRenderer::GpuModel* ModelRenderer::Load(std::string_view view) {
    auto it = models_.find(view);
    if (it != models_.end()) return it->second.get();
    const std::string path(view);
    std::string err;
    auto model = engine::Model::LoadAsset(path, err);  // the loader logs a failure once
    if (!model) {
        models_[path] = nullptr;
        return nullptr;
    }
    auto g = std::make_unique<GpuModel>();
    g->model = model;
    std::vector<engine::NodePose> pose;
    // The rest pose never changes, so the node matrices are worked out once here; QueueStatic
    // multiplies them by the object's matrix.
    model->RestPose(pose);
    model->WorldMatrices(pose, g->rest);
    // Kept parallel to model->images, so a material's image index works for both. Without a
    // decoder the entry is 0, which QueueStatic replaces by white.
    for (const engine::ModelImage& im : model->images) g->images.push_back(decodeImage ? decodeImage(im.bytes) : 0);
    std::vector<unsigned char> vertex;
    for (const engine::ModelMesh& mesh : model->meshes) {
        std::vector<GpuPrimitive> prims;
        for (const engine::ModelPrimitive& p : mesh.primitives) {
            GpuPrimitive gp;
            gp.skinned = !p.joints.empty();
            gp.doubleSided = p.material >= 0 && p.material < static_cast<int>(model->materials.size()) &&
                             model->materials[static_cast<size_t>(p.material)].doubleSided;
            // position 3f, normal 3f, uv 2f, colour 4 x u8, joints 4 x u8, weights 4 x u8: 44 bytes
            constexpr size_t kStride = 44;
            // One scratch buffer serves the primitives in turn. Clearing it leaves joints and
            // weights at zero where a primitive has no skin.
            vertex.assign(p.positions.size() * kStride, 0);
            Vector3 lo = p.positions.empty() ? Vector3() : p.positions[0], hi = lo;
            for (size_t i = 0; i < p.positions.size(); ++i) {
                unsigned char* v = vertex.data() + i * kStride;
                // Missing attributes get neutral values: normal up, uv zero, colour white. White
                // matters because the shader multiplies by the vertex colour.
                const Vector3 n = i < p.normals.size() ? p.normals[i] : Vector3::up();
                const engine::Vector2 uv = i < p.uvs.size() ? p.uvs[i] : engine::Vector2();
                const float f[8] = {p.positions[i].x, p.positions[i].y, p.positions[i].z, n.x, n.y, n.z, uv.x, uv.y};
                std::memcpy(v, f, sizeof f);
                const Color c = i < p.colors.size() ? p.colors[i] : Color::white();
                const float cs[4] = {c.r, c.g, c.b, c.a};
                // Colours are clamped before rounding, since a value above 1 would wrap in a byte.
                // 0.5 becomes 127.5, rounded to 128.
                for (int k = 0; k < 4; ++k)
                    v[32 + k] = static_cast<unsigned char>(std::lround(std::clamp(cs[k], 0.0f, 1.0f) * 255));
                if (gp.skinned) {
                    const Vector4 w = p.weights[i];
                    const float ws[4] = {w.x, w.y, w.z, w.w};
                    for (int k = 0; k < 4; ++k) {
                        // A joint past the bone limit is sent to bone 0, which keeps the shader's
                        // index inside uBones.
                        v[36 + k] = p.joints[i][static_cast<size_t>(k)] < kMaxBones ? p.joints[i][static_cast<size_t>(k)] : 0;
                        v[40 + k] = static_cast<unsigned char>(std::lround(std::clamp(ws[k], 0.0f, 1.0f) * 255));
                    }
                }
                lo = Vector3::Min(lo, p.positions[i]);
                hi = Vector3::Max(hi, p.positions[i]);
            }
            // The sphere round the bounding box: half its diagonal. A box of 2 x 2 x 1 has a
            // diagonal of 3 and so a radius of 1.5. It may be larger than the mesh needs, never
            // smaller.
            gp.centre = (lo + hi) * 0.5f;
            gp.radius = (hi - lo).magnitude() * 0.5f;
            glGenVertexArrays(1, &gp.vao);
            glGenBuffers(1, &gp.vbo);
            glGenBuffers(1, &gp.ibo);
            // The vertex array records the index buffer binding and the attribute layout, so both
            // are set while it is bound. Drawing then needs nothing but this array.
            glBindVertexArray(gp.vao);
            glBindBuffer(GL_ARRAY_BUFFER, gp.vbo);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertex.size()), vertex.data(), GL_STATIC_DRAW);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gp.ibo);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(p.indices.size() * sizeof(uint32_t)),
                         p.indices.data(), GL_STATIC_DRAW);
            const GLsizei stride = static_cast<GLsizei>(kStride);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(12));
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(24));
            glEnableVertexAttribArray(3);
            glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(32));
            glEnableVertexAttribArray(4);
            glVertexAttribIPointer(4, 4, GL_UNSIGNED_BYTE, stride, reinterpret_cast<void*>(36));
            glEnableVertexAttribArray(5);
            glVertexAttribPointer(5, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(40));
            // Unbound so that a later index buffer binding does not replace the one recorded in
            // this primitive.
            glBindVertexArray(0);
            gp.count = static_cast<GLsizei>(p.indices.size());
            prims.push_back(gp);
        }
        g->meshes.push_back(std::move(prims));
    }
    GpuModel* raw = g.get();
    models_[path] = std::move(g);
    return raw;
}

// Must come before the Queue methods: Push takes its depths from viewProj_, and the culling in
// Draw uses the planes set here. Resetting skinUsed_ hands last view's bone lists out again
// without new allocations, so items queued earlier are void.
void ModelRenderer::Begin(const Matrix4x4& vp) {
    viewProj_ = vp;
    draws_.clear();
    foliage_.clear();
    skinUsed_ = 0;
    drawCalls = 0;
    SetPlanes(vp);
}

// A point is inside when -w <= x, y, z <= w in clip space, and each plane is the w row plus or
// minus one of the others. Index 4 is the near plane, which CutByNearPlane relies on. Normals
// point inward and are scaled to length 1, so Distance gives world metres that compare directly
// with a radius.
void ModelRenderer::SetPlanes(const Matrix4x4& vp) {
    // Frustum planes from the view-projection rows (left, right, bottom, top, near, far).
    auto row = [&](int r) { return Vector4(vp.m[r], vp.m[4 + r], vp.m[8 + r], vp.m[12 + r]); };
    const Vector4 r3 = row(3);
    for (int i = 0; i < 3; ++i) {
        planes_[i * 2] = r3 + row(i);
        planes_[i * 2 + 1] = r3 - row(i);
    }
    for (Vector4& p : planes_) {
        const float len = Vector3(p.x, p.y, p.z).magnitude();
        if (len > 0) p = p / len;
    }
}

// Returns a copy of the primitive with a radius 1.5 m larger, made once and cached. The copy
// shares the GL handles, so it draws the same mesh. Its address goes into draws_, so cached
// entries must not move.
const ModelRenderer::GpuPrimitive& ModelRenderer::SkinBounds(const GpuPrimitive& p) {
    // Posed limbs leave the bind-pose bounds: cull skinned draws by a generous sphere.
    auto it = skinBounds_.find(&p);
    if (it == skinBounds_.end()) {
        GpuPrimitive b = p;
        b.radius += 1.5f;
        it = skinBounds_.emplace(&p, b).first;
    }
    return it->second;
}

namespace {

// A primitive's bounding sphere placed by a model matrix: its centre and radius in the world.
std::pair<Vector3, float> WorldSphere(const Matrix4x4& m, Vector3 centre, float radius) {
    // The longest of the three axes is used so that uneven scaling cannot shrink the sphere too
    // far: scale (1, 2, 1) turns radius 0.5 into 1.
    const float scale = std::max({Vector3(m.m[0], m.m[1], m.m[2]).magnitude(), Vector3(m.m[4], m.m[5], m.m[6]).magnitude(),
                                  Vector3(m.m[8], m.m[9], m.m[10]).magnitude()});
    return {m.MultiplyPoint3x4(centre), radius * scale};
}

float Distance(const Vector4& plane, Vector3 p) { return plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w; }

} // namespace

// True when the sphere reaches the near plane: a centre 0.3 m inside it with radius 0.5 is cut,
// one 0.6 m inside is not.
bool ModelRenderer::CutByNearPlane(const Matrix4x4& m, const GpuPrimitive& p) const {
    const auto [c, r] = WorldSphere(m, p.centre, p.radius);
    return Distance(planes_[4], c) < r;
}

// Rejects a sphere that lies wholly behind any one plane. One near a corner of the frustum can
// pass though nothing of it shows, which costs a draw but loses nothing.
bool ModelRenderer::Visible(const Matrix4x4& m, const GpuPrimitive& p) const {
    const auto [c, r] = WorldSphere(m, p.centre, p.radius);
    for (const Vector4& pl : planes_)
        if (Distance(pl, c) < -r) return false;
    return true;
}

// Queues one primitive, keeping the addresses of p and bones; the matrix is copied. False means
// nothing was added, so the caller must not then touch draws_.back().
bool ModelRenderer::Push(const GpuPrimitive& p, GLuint texture, Color c, float roughness, Pass pass, const Matrix4x4& m,
                         const std::vector<Matrix4x4>* bones) {
    // Blended at no opacity, it would shade pixels only to leave them as they were.
    if (pass != Pass::Opaque && !(c.a > 0)) return false;
    // The distance along the view: the clip w of the model's origin.
    const float depth = viewProj_.m[3] * m.m[12] + viewProj_.m[7] * m.m[13] + viewProj_.m[11] * m.m[14] + viewProj_.m[15];
    // The sign of the matrix's determinant. Scale (-1, 1, 1) gives cross (0, 0, -1) and dot -1:
    // mirrored, so the winding on screen is reversed and CullBacks must swap the front face.
    const bool mirrored = Vector3::Dot(Vector3::Cross(Vector3(m.m[0], m.m[1], m.m[2]), Vector3(m.m[4], m.m[5], m.m[6])),
                                       Vector3(m.m[8], m.m[9], m.m[10])) < 0;
    draws_.push_back({&p, texture, c, roughness, pass, bones, m, depth, mirrored});
    return true;
}

// Takes a mesh name of the form file.glb or file.glb#node. False means the name is no .glb and
// nothing was done, which leaves it to the caller; true means it was dealt with, even if the file
// or node is missing.
bool ModelRenderer::QueueStatic(const engine::MeshRenderer& r, Pass pass) {
    // Views into the renderer's name: a drawn frame builds no strings.
    const std::string_view name = r.mesh;
    const size_t hash = name.find('#');
    // For crate.glb#Lid the path is crate.glb and the node Lid. Without a '#', find gives npos and
    // substr takes the whole name.
    const std::string_view path = name.substr(0, hash);
    if (path.size() < 4 || path.compare(path.size() - 4, 4, ".glb") != 0) return false;
    GpuModel* g = Load(path);
    if (!g) return true;  // reported by the loader; nothing to draw
    const engine::Model& m = *g->model;
    const std::vector<int>* nodes = nullptr;
    std::vector<int> all;
    if (hash != std::string::npos) {
        const std::string_view node = name.substr(hash + 1);
        // The subtree is looked up once per node name. A missing node is cached as an empty list,
        // so its error is logged once and later frames draw nothing for it.
        auto it = g->subtrees.find(node);
        if (it == g->subtrees.end()) {
            const int n = m.FindNode(node);
            if (n < 0)
                engine::Debug::LogError("MeshRenderer on " + r.gameObject().path() + ": " + std::string(path) + " has no node '" +
                                        std::string(node) + "'");
            it = g->subtrees.emplace(std::string(node), n < 0 ? std::vector<int>{} : m.Subtree(n)).first;
        }
        nodes = &it->second;
    } else {
        // Without a node name the whole model is drawn; its order is cached in the same map.
        auto it = g->subtrees.find("");
        if (it == g->subtrees.end()) it = g->subtrees.emplace("", m.order).first;
        nodes = &it->second;
    }
    const Matrix4x4 object = r.transform().localToWorldMatrix();
    const auto& overrides = r.materials;
    for (int n : *nodes) {
        const engine::ModelNode& node = m.nodes[static_cast<size_t>(n)];
        if (node.mesh < 0) continue;
        const Matrix4x4 world = object * g->rest[static_cast<size_t>(n)];
        const auto& prims = g->meshes[static_cast<size_t>(node.mesh)];
        // k is both the primitive's place in its mesh and the material slot, so the slots start
        // again at 0 for each node that has a mesh.
        for (size_t k = 0; k < prims.size(); ++k) {
            const int matIndex = m.meshes[static_cast<size_t>(node.mesh)].primitives[k].material;
            const engine::ModelMaterial* mat = matIndex >= 0 ? &m.materials[static_cast<size_t>(matIndex)] : nullptr;
            Color c = mat ? mat->baseColor : Color::white();
            GLuint tex = mat && mat->image >= 0 && g->images[static_cast<size_t>(mat->image)] ? g->images[static_cast<size_t>(mat->image)] : white_;
            // A renderer's material takes the place of the file's in its slot.
            if (k < overrides.size() && overrides[k]) {
                const engine::Material& o = *overrides[k];
                auto tint = o.colors().find("_TintColor");
                // A tint counts for shaders other than Standard; otherwise the material's plain
                // colour is used. The override changes colour alone: picture and roughness still
                // come from the file.
                c = o.shader != "Standard" && tint != o.colors().end() ? tint->second : o.color;
            }
            Push(prims[k], tex, c, mat ? mat->roughness : 1.0f, pass, world, nullptr);
        }
    }
    return true;
}

// Pose runs first because the node matrices read below are its result. A renderer without a model
// or matrices queues nothing.
void ModelRenderer::QueueSkinned(engine::SkinnedMeshRenderer& r, Pass pass) {
    r.Pose();
    const engine::Model* model = r.loadedModel();
    if (!model || r.nodeMatrices().empty()) return;
    GpuModel* g = Load(model->assetPath);
    if (!g) return;
    const Matrix4x4 object = r.transform().localToWorldMatrix();
    const auto& world = r.nodeMatrices();
    for (int n : model->order) {
        const engine::ModelNode& node = model->nodes[static_cast<size_t>(n)];
        if (node.mesh < 0) continue;
        const Matrix4x4 m = object * world[static_cast<size_t>(n)];
        const std::vector<Matrix4x4>* bones = nullptr;
        if (node.skin >= 0) {
            // Each skinned node gets its own matrix list, reused from view to view. The queued
            // item points at it, so skinScratch_ must keep earlier lists in place as it grows.
            if (skinUsed_ >= skinScratch_.size()) skinScratch_.emplace_back();
            std::vector<Matrix4x4>& s = skinScratch_[skinUsed_++];
            model->SkinMatrices(node.skin, n, world, s);
            bones = &s;
        }
        const auto& prims = g->meshes[static_cast<size_t>(node.mesh)];
        for (size_t k = 0; k < prims.size(); ++k) {
            const int matIndex = model->meshes[static_cast<size_t>(node.mesh)].primitives[k].material;
            Color c = matIndex >= 0 ? model->materials[static_cast<size_t>(matIndex)].baseColor : Color::white();
            if (k < r.materials.size() && r.materials[k]) c = r.materials[k]->color;
            // White and 0.9 roughness choose the plain programs: 4 with bones, 0 without. The
            // wider bounds are put in after Push succeeds, since otherwise back() would be some
            // other item. Nodes without a skin move rigidly and keep their own bounds.
            if (Push(prims[k], white_, c, 0.9f, pass, m, bones) && bones) draws_.back().prim = &SkinBounds(prims[k]);
        }
    }
}

// Queues one scatter with its tinted primitives; the instances are chosen later, in DrawFoliage,
// once per pass. The set points at the scatter's cells, so the scatter must outlive the drawing of
// this view.
void ModelRenderer::QueueFoliage(const engine::FoliageScatter& cf, Vector3 eye) {
    auto& f = const_cast<engine::FoliageScatter&>(cf);
    GpuModel* g = Load(f.mesh);
    if (!g) return;
    FoliageSet set{&f.cells(), g, {}, eye, f.drawDistance, f.castShadows, 0};
    const engine::Model& m = *g->model;
    for (int n : m.order) {
        const engine::ModelNode& node = m.nodes[static_cast<size_t>(n)];
        if (node.mesh < 0) continue;
        const auto& prims = g->meshes[static_cast<size_t>(node.mesh)];
        for (size_t k = 0; k < prims.size(); ++k) {
            const int matIndex = m.meshes[static_cast<size_t>(node.mesh)].primitives[k].material;
            Color c = matIndex >= 0 ? m.materials[static_cast<size_t>(matIndex)].baseColor : Color::white();
            set.prims.emplace_back(&prims[k], Color(c.r * f.color.r, c.g * f.color.g, c.b * f.color.b, c.a * f.color.a));
            // Measured from the model's origin, since DrawFoliage places a primitive by its
            // instance matrix alone. A sphere centred 3 m up with radius 2 gives 5.
            set.radius = std::max(set.radius, prims[k].centre.magnitude() + prims[k].radius);
        }
    }
    foliage_.push_back(std::move(set));
}

// Draws the opaque queue, foliage and the caller's extra casters into the sun's depth map, and
// leaves the matrix that BindShadows passes on. Call it after queueing and before Draw. shadowsOn_
// turns true at the very end, so an early return leaves everything lit.
void ModelRenderer::RenderShadows(const engine::Camera& cam, const SceneLighting& light, int, int,
                                  const std::function<void(GLuint, const Matrix4x4&)>& extraCasters) {
    shadowsOn_ = false;
    if (!shadowFbo_) return;
    const engine::Transform& t = cam.transform();
    const Vector3 eye = t.position(), fwd = t.forward();
    // Around what is seen: the near view in general, a slab round the aim point through a scope.
    float radius = 45;
    // The box is centred 31.5 m ahead and reaches 45 m to each side.
    Vector3 centre = eye + fwd * (radius * 0.7f);
    if (cam.fieldOfView < 30) {
        engine::RaycastHit hit;
        const float reach = engine::Physics::Raycast(eye, fwd, hit, 800) ? hit.distance : 200.0f;
        // At a field of view of 10 degrees and 200 m, tan gives 0.176, so the radius is about 42
        // m. The clamp keeps it from 12 to 60 m; where the ray hits nothing, 200 m is assumed.
        radius = std::clamp(reach * std::tan(cam.fieldOfView * engine::Mathf::Deg2Rad) * 1.2f, 12.0f, 60.0f);
        centre = eye + fwd * reach;
    }
    const Vector3 toLight = light.toLight.normalized();
    // With the light almost straight overhead, the usual up vector would be nearly parallel to the
    // view direction and leave LookAt no sideways axis.
    const Vector3 up = std::fabs(toLight.y) > 0.99f ? Vector3::forward() : Vector3::up();
    const float depth = 500;
    // The light's eye stands 250 m toward the sun. With near 1 and far 500 the box reaches about
    // 250 m either side of the centre, enough for tall casters outside the view.
    Matrix4x4 lightView = Matrix4x4::LookAt(centre + toLight * (depth * 0.5f), centre, up).inverse();
    // Snapped to whole texels so the shadows stand still while the view turns.
    const float texel = 2 * radius / static_cast<float>(shadowSize_);
    const Vector3 c = lightView.MultiplyPoint3x4(centre);
    const Vector3 snapped{std::floor(c.x / texel) * texel, std::floor(c.y / texel) * texel, c.z};
    lightView = Matrix4x4::Translate(c - snapped) * lightView;
    const Matrix4x4 proj = Matrix4x4::Ortho(-radius, radius, -radius, radius, 1.0f, depth);
    const Matrix4x4 lightViewProj = proj * lightView;
    // Maps clip space -1..1 to the 0..1 of texture coordinates and stored depth: -1 becomes 0, and
    // 1 becomes 0.5 + 0.5 = 1.
    Matrix4x4 bias = Matrix4x4::identity();
    bias.m[0] = bias.m[5] = bias.m[10] = 0.5f;
    bias.m[12] = bias.m[13] = bias.m[14] = 0.5f;
    shadowMatrix_ = bias * lightViewProj;
    shadowTexelWorld_ = texel;

    GLint viewport[4], target = 0;
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);  // a capture draws off-screen: go back to it
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, shadowSize_, shadowSize_);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    // Pushes the stored depths a little away from the light, more on steep faces, which works with
    // the shader's bias against self-shadowing.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    // DrawList switches between these two by item, and uniforms belong to a program, so both need
    // the light's matrix.
    for (GLuint p : {skinnedDepthProgram_, depthProgram_}) {
        glUseProgram(p);
        glUniformMatrix4fv(Loc(p, "uViewProj"), 1, GL_FALSE, lightViewProj.m);
    }
    // Casters outside the camera's view still throw shadows into it: cull against the light's box.
    Vector4 cameraPlanes[6];
    // DrawList and DrawFoliage cull by planes_, so the camera's planes are set aside and put back
    // afterwards. Left as the light's, they would make Draw cull against the wrong volume.
    std::copy(std::begin(planes_), std::end(planes_), cameraPlanes);
    SetPlanes(lightViewProj);
    glDisable(GL_CULL_FACE);
    MarkPass("shadow clear");
    // Just the opaque items cast shadows; blended and outline ones are left out.
    DrawList(depthProgram_, Pass::Opaque, false);
    MarkPass("shadow: models");
    // DrawFoliage sets no program itself, and DrawList may have ended on the skinned one.
    glUseProgram(depthProgram_);
    DrawFoliage(depthProgram_, true);
    std::copy(std::begin(cameraPlanes), std::end(cameraPlanes), planes_);
    NoInstanceAttributes();
    extraCasters(depthProgram_, lightViewProj);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    shadowsOn_ = true;
}

// The program must be current, as glUniform* writes to the current one. The map stays on unit 1
// because a shadow sampler and uTex may not share a unit; unit 0 is made active again for the
// later glBindTexture calls.
void ModelRenderer::BindShadows(GLuint program) const {
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glActiveTexture(GL_TEXTURE0);
    glUniform1i(Loc(program, "uShadowMap"), 1);
    glUniform1i(Loc(program, "uShadows"), shadowsOn_ ? 1 : 0);
    glUniformMatrix4fv(Loc(program, "uShadowMatrix"), 1, GL_FALSE, shadowMatrix_.m);
    glUniform1f(Loc(program, "uShadowTexel"), shadowTexelWorld_);
}

// The program must be current. The shaders use uToLight in dot products without normalising it, so
// l.toLight has to be of unit length.
void ModelRenderer::SetLighting(GLuint p, const SceneLighting& l) const {
    glUniform3f(Loc(p, "uToLight"), l.toLight.x, l.toLight.y, l.toLight.z);
    glUniform3f(Loc(p, "uLightColor"), l.light.r, l.light.g, l.light.b);
    glUniform3f(Loc(p, "uAmbient"), l.ambient.r, l.ambient.g, l.ambient.b);
    glUniform3f(Loc(p, "uCamera"), l.eye.x, l.eye.y, l.eye.z);
    glUniform1i(Loc(p, "uFog"), l.fog ? 1 : 0);
    glUniform3f(Loc(p, "uFogColor"), l.fogColor.r, l.fogColor.g, l.fogColor.b);
    glUniform1f(Loc(p, "uFogDensity"), l.fogDensity);
    glUniform1i(Loc(p, "uTex"), 0);
}

// Draws one pass of the queues. viewProj should be the matrix given to Begin, since culling and
// sorting come from there. Blending and the depth test are not set here, so the caller chooses
// them for the pass.
void ModelRenderer::Draw(Pass pass, const SceneLighting& light, const Matrix4x4& viewProj) {
    if (draws_.empty() && foliage_.empty()) return;
    // Uniforms belong to each program, and DrawList may pick any of the eight, so all are prepared
    // before the first draw.
    for (GLuint p : programs_) {
        glUseProgram(p);
        glUniformMatrix4fv(Loc(p, "uViewProj"), 1, GL_FALSE, viewProj.m);
        SetLighting(p, light);
        BindShadows(p);
        glUniform1i(Loc(p, "uUnlit"), pass == Pass::Outline ? 1 : 0);
    }
    if (pass == Pass::Opaque) {
        glUseProgram(programs_[0]);  // foliage: vertex colours, rough
        DrawFoliage(programs_[0], false);
    }
    DrawList(0, pass, true);
    NoInstanceAttributes();
    glBindVertexArray(0);
    glDisable(GL_CULL_FACE);  // as the renderer's own drawing expects it
    glFrontFace(GL_CCW);
}

// Every instance tested against the frustum of this pass (the scope's is narrow) and the draw
// distance, thinned by half past half of it, then one instanced draw per primitive.
void ModelRenderer::DrawFoliage(GLuint program, bool shadowCasters) {
    for (const FoliageSet& set : foliage_) {
        if (shadowCasters && !set.castShadows) continue;
        instanceData_.clear();
        nearFirst_.clear();
        for (const auto& cell : *set.cells) {
            bool inside = true;
            for (const Vector4& pl : planes_)
                if (pl.x * cell.centre.x + pl.y * cell.centre.y + pl.z * cell.centre.z + pl.w < -cell.radius) inside = false;
            // Whole cells are dropped first, by their nearest possible point: a cell 120 m off
            // with radius 30 may reach to 90 m and stays in for a draw distance of 100.
            if (!inside || (cell.centre - set.eye).magnitude() - cell.radius > set.drawDistance) continue;
            for (size_t i = 0; i < cell.instances.size(); ++i) {
                const Matrix4x4& m = cell.instances[i];
                const Vector3 at = m.GetPosition();
                // The length of the first column is taken as the instance's scale, so instances
                // are expected to be scaled evenly.
                const float k = Vector3(m.m[0], m.m[1], m.m[2]).magnitude();
                // Plants stand on their origin, so the sphere is raised by half its radius: with
                // radius 4 and scale 1.5 it sits 3 m up and is 6 m wide each way.
                const Vector3 c = at + Vector3(0, set.radius * k * 0.5f, 0);
                const float d = (at - set.eye).magnitude();
                // With a draw distance of 100 m, the odd instances of a cell vanish past 50 m.
                // Choosing by index keeps the same ones each frame, so nothing flickers.
                if (d > set.drawDistance || (d > set.drawDistance * 0.5f && (i & 1))) continue;
                bool seen = true;
                for (const Vector4& pl : planes_)
                    if (pl.x * c.x + pl.y * c.y + pl.z * c.z + pl.w < -set.radius * k) {
                        seen = false;
                        break;
                    }
                if (seen) nearFirst_.emplace_back(d, &m);
            }
        }
        // Near to far: the nearer trees hide the farther ones before those are shaded.
        if (!shadowCasters)
            std::sort(nearFirst_.begin(), nearFirst_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        // The sorted pointers become a packed run of 16 floats per instance, the layout that
        // InstanceAttributes describes.
        for (const auto& [d, m] : nearFirst_) instanceData_.insert(instanceData_.end(), m->m, m->m + 16);
        if (instanceData_.empty()) continue;
        MarkPass("foliage culling (cpu)");
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceData_.size() * sizeof(float)), instanceData_.data(),
                     GL_STREAM_DRAW);
        const auto count = static_cast<GLsizei>(instanceData_.size() / 16);
        for (const auto& [prim, color] : set.prims) {
            // The depth program has no colour or roughness to set, and the shadow pass has already
            // turned culling off.
            if (program != depthProgram_) {
                CullBacks(!prim->doubleSided, false);
                glUniform4f(Loc(program, "uColor"), color.r, color.g, color.b, color.a);
                glUniform1f(Loc(program, "uRoughness"), 1.0f);
                glBindTexture(GL_TEXTURE_2D, white_);
            }
            glBindVertexArray(prim->vao);
            // Set on each primitive's own vertex array and switched off after the draw, so a later
            // single draw of the same mesh reads its constant matrix again.
            InstanceAttributes(instanceVbo_);
            glDrawElementsInstanced(GL_TRIANGLES, prim->count, GL_UNSIGNED_INT, nullptr, count);
            ++drawCalls;
            NoInstanceAttributes();
        }
        static std::set<std::string> names;  // the pass names must outlive the frame
        MarkPass(names.insert((shadowCasters ? "shadow: " : "") + set.model->model->assetPath).first->c_str());
    }
}

// Culls, groups and draws the queued items of one pass. The program argument is replaced for each
// group: by a shading variant, or by one of the depth programs. sorted_ holds pointers into
// draws_, so nothing may be queued meanwhile.
void ModelRenderer::DrawList(GLuint program, Pass pass, bool shading) {
    sorted_.clear();
    for (const Item& d : draws_)
        if (d.pass == pass && Visible(d.model, *d.prim)) sorted_.push_back(&d);
    if (sorted_.empty()) return;
    // Static draws of one mesh and material go out together, instanced.
    std::stable_sort(sorted_.begin(), sorted_.end(), [](const Item* a, const Item* b) {
        if (a->prim != b->prim) return a->prim < b->prim;
        if (a->texture != b->texture) return a->texture < b->texture;
        // A cheap key to bring equal colours together. Different colours can share one: red 0.75
        // alone and green 0.25 alone both give 0.75. The loop below compares real colours, so a
        // clash merely splits a group.
        const float ka = a->color.r + a->color.g * 3 + a->color.b * 5 + a->color.a * 7;
        const float kb = b->color.r + b->color.g * 3 + b->color.b * 5 + b->color.a * 7;
        return ka < kb;
    });
    const bool blend = pass != Pass::Opaque;
    groups_.clear();
    for (size_t i = 0; i < sorted_.size();) {
        const Item& d = *sorted_[i];
        size_t j = i + 1;
        float depth = d.depth;
        // Items with bones go alone, as uBones holds one skeleton per draw. Blended ones do too,
        // for each needs its own place in the depth order. Mirrored must match because one draw
        // has one front face.
        if (!d.bones)
            while (j < sorted_.size() && !sorted_[j]->bones && sorted_[j]->prim == d.prim && sorted_[j]->texture == d.texture &&
                   sorted_[j]->color == d.color && sorted_[j]->mirrored == d.mirrored && !blend)
                depth = std::min(depth, sorted_[j++]->depth);
        // A group counts as near as its nearest member: depths 12, 5 and 30 give 5.
        groups_.push_back({i, j, depth});
        i = j;
    }
    // Opaque near to far, so hidden pixels fail the depth test before they are shaded; blended
    // far to near, so what is behind shows through.
    std::stable_sort(groups_.begin(), groups_.end(),
                     [blend](const Group& a, const Group& b) { return blend ? a.depth > b.depth : a.depth < b.depth; });
    GLuint current = 0;
    for (const Group& group : groups_) {
        const size_t i = group.begin, j = group.end;
        const Item& d = *sorted_[i];
        // Past 0.8 roughness the highlight is under a tenth of the light: not worth its pixels.
        program = shading ? programs_[(d.texture != white_ ? 1 : 0) + (d.roughness < 0.8f ? 2 : 0) + (d.bones ? 4 : 0)]
                          : d.bones ? skinnedDepthProgram_ : depthProgram_;
        if (program != current) glUseProgram(program);
        current = program;
        if (shading) {
            // Culled in the view only: the shadow pass draws both sides, as its bias is set for.
            // A mesh the near plane cuts open (a view model brushing the camera) shows its
            // inside rather than a hole.
            bool cut = false;
            // One draw has one culling state, so a single cut instance turns culling off for its
            // whole group.
            for (size_t k = i; k < j && !cut; ++k) cut = CutByNearPlane(sorted_[k]->model, *sorted_[k]->prim);
            CullBacks(!d.prim->doubleSided && !cut, d.mirrored);
            glUniform4f(Loc(program, "uColor"), d.color.r, d.color.g, d.color.b, d.color.a);
            glUniform1f(Loc(program, "uRoughness"), d.roughness);
            glBindTexture(GL_TEXTURE_2D, d.texture);
        }
        glBindVertexArray(d.prim->vao);
        if (d.bones) {
            // Extra bones are dropped to fit uBones; Load has already sent their joints to bone 0.
            const size_t n = std::min<size_t>(d.bones->size(), kMaxBones);
            bonesScratch_.resize(n * 12);
            for (size_t b = 0; b < n; ++b) {
                // Stored row by row without the last row, which the shader adds back: bone 2
                // starts at float 24, which is uBones[6].
                const Matrix4x4& m = (*d.bones)[b];
                for (int r = 0; r < 3; ++r)
                    for (int c = 0; c < 4; ++c) bonesScratch_[b * 12 + static_cast<size_t>(r * 4 + c)] = m(r, c);
            }
            glUniform4fv(Loc(program, "uBones"), static_cast<GLsizei>(n * 3), bonesScratch_.data());
        }
        // A lone item needs no buffer upload: its matrix goes in as a constant attribute, for
        // which the arrays must be off on this mesh.
        if (j - i == 1) {
            NoInstanceAttributes();
            SetModelMatrix(d.model);
            glDrawElements(GL_TRIANGLES, d.prim->count, GL_UNSIGNED_INT, nullptr);
        } else {
            instanceData_.clear();
            for (size_t k = i; k < j; ++k) instanceData_.insert(instanceData_.end(), sorted_[k]->model.m, sorted_[k]->model.m + 16);
            glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
            // Respecifying the whole buffer lets the driver hand out fresh storage instead of
            // waiting for an earlier draw that still reads the old contents.
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceData_.size() * sizeof(float)), instanceData_.data(),
                         GL_STREAM_DRAW);
            InstanceAttributes(instanceVbo_);
            glDrawElementsInstanced(GL_TRIANGLES, d.prim->count, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(j - i));
            NoInstanceAttributes();
        }
        ++drawCalls;
    }
}

} // namespace backend::gl
