/*
 * Draws the world's cameras and then the UI with OpenGL ES shaders, and can do the same into an
 * off-screen buffer and read it back. Init must succeed before Draw, and both need a current GL
 * context. For each camera DrawScene walks the objects, queues what is drawable by blend kind, and
 * then goes from shadows through opaque meshes, sky, blended meshes and particles to outlines.
 * Impl holds the GL names, the caches keyed by asset path and the per-camera lists which the
 * passes share. Shutdown frees the GL objects.
 */
#include "platform/backend/gl/GlRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

#include "platform/backend/UiLayout.h"
#include "platform/backend/gl/Font.h"
#include "platform/backend/gl/GlProgram.h"
#include "platform/backend/gl/Meshes.h"
#include "platform/backend/gl/ModelRenderer.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Collider.h"
#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/Light.h"
#include "platform/engine/render/LineRenderer.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/render/ParticleSystem.h"
#include "platform/engine/render/FoliageScatter.h"
#include "platform/engine/render/SkinnedMeshRenderer.h"
#include "platform/engine/render/RenderSettings.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RawImage.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/ScopeOverlay.h"
#include "platform/engine/ui/Scrollbar.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/Toggle.h"

// Static: other files of the program may compile their own copy of stb.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace backend::gl {

using engine::Color;
using engine::Matrix4x4;
using engine::Vector2;
using engine::Vector3;

namespace {

// Set to 0 at the start of Draw and raised beside the draw calls here. DrawScene adds what
// ModelRenderer counted and then zeroes that count, so no model draw is added twice. It belongs to
// the file, so several renderers share it.
int gDrawCalls = 0;  // of the last Draw, for the benchmarks
bool gPassTiming = false;
std::vector<GlRenderer::PassTime> gPassTimes;
std::chrono::steady_clock::time_point gPassStart;

constexpr const char* kDefaultFont = "fonts/DejaVuSans.ttf";
// The same face from Debian's fonts-dejavu-core, for an assets folder without fonts (test fixtures).
constexpr const char* kSystemFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The attribute locations must agree with UploadData: 0 position, 1 normal, 2 texture coordinates.
// The normal leaves here unnormalized, since uNormalMat can change its length and interpolation
// can shorten it; the fragment stage normalizes it.
const char* kSceneVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform mat3 uNormalMat;
out highp vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
void main() {
    vec4 world = uModel * vec4(aPos, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMat * aNormal;
    vUv = aUv;
    gl_Position = uViewProj * world;
}
)";

// Init joins this with kPointLightsGlsl, the shadow code and kSceneFragmentBody into one source.
// It has to come first: GLSL ES wants #version on the opening line, and PointLights reads the
// vWorld declared here.
const char* kSceneFragmentHead = R"(#version 300 es
precision mediump float;
in highp vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
uniform vec4 uColor;
uniform sampler2D uTex;
uniform bool uLit;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform highp vec3 uCamera;
uniform bool uFog;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform bool uTerrain;
uniform vec2 uTerrainY;  // world heights of the lowest and highest ground
uniform vec3 uRockColor;
uniform vec3 uSnowColor;
uniform bool uSplat;     // grass (uTex), rock and snow pictures mixed by height and slope
uniform sampler2D uRockTex;
uniform sampler2D uSnowTex;
// Point and spot lights near the camera: position and range; colour × intensity and the cosine of
// the half cone (below -1 for a point light); the spot's axis.
out vec4 outColor;
)";

const char* kPointLightsGlsl = R"(
uniform int uPointCount;
uniform highp vec4 uPointPos[8];
uniform vec4 uPointColor[8];
uniform vec3 uPointDir[8];
vec3 PointLights(vec3 n) {
    vec3 sum = vec3(0.0);
    for (int i = 0; i < 8; ++i) {
        if (i >= uPointCount) break;
        highp vec3 l = uPointPos[i].xyz - vWorld;
        float d = length(l);
        float range = uPointPos[i].w;
        if (d >= range) continue;
        l /= max(d, 1e-3);
        float fall = 1.0 - d / range;
        float cone = 1.0;
        float edge = uPointColor[i].w;
        if (edge > -1.5) cone = smoothstep(edge, mix(edge, 1.0, 0.2), dot(-l, uPointDir[i]));
        sum += uPointColor[i].rgb * (fall * fall * cone * max(dot(n, l), 0.0));
    }
    return sum;
}
)";

// On terrain t is the height between the lowest and highest ground, 0 to 1. Without pictures the
// colour runs from uColor through uRockColor at t = 0.5 to uSnowColor, so t = 0.25 is half uColor
// and half rock. Ambient light is scaled by 0.5 for a normal pointing down and by 1 for one
// pointing up. Fog keeps exp(-density * distance) of the surface colour: density 0.01 at 100 units
// leaves about 0.37.
const char* kSceneFragmentBody = R"(
void main() {
    vec4 albedo = uColor * texture(uTex, vUv);
    vec3 n = normalize(vNormal);
    if (uTerrain) {
        float t = clamp((vWorld.y - uTerrainY.x) / max(uTerrainY.y - uTerrainY.x, 1e-3), 0.0, 1.0);
        if (uSplat) {
            highp vec2 uv = vWorld.xz / 7.0;
            float steep = smoothstep(0.22, 0.4, 1.0 - n.y);
            float snow = smoothstep(0.62, 0.72, t) * (1.0 - 0.7 * steep);
            vec3 grass = texture(uTex, uv).rgb;
            vec3 ground = mix(grass, texture(uRockTex, uv * 0.5).rgb, max(steep, smoothstep(0.45, 0.6, t) * 0.8));
            albedo.rgb = mix(ground, texture(uSnowTex, uv).rgb, snow);
        } else {
            vec3 ground = t < 0.5 ? mix(uColor.rgb, uRockColor, t * 2.0) : mix(uRockColor, uSnowColor, t * 2.0 - 1.0);
            albedo.rgb = ground * texture(uTex, vUv).rgb;
        }
    }
    vec3 rgb = albedo.rgb;
    if (uLit) {
        // Open surfaces (planes, quads) are lit on the side the camera sees.
        if (dot(n, uCamera - vWorld) < 0.0) n = -n;
        float ndotl = max(dot(n, uToLight), 0.0);
        rgb *= uAmbient * (0.75 + 0.25 * n.y) + uLightColor * ndotl * Shadow(vWorld, n, ndotl) + PointLights(n);
    }
    if (uFog) {
        float f = exp(-uFogDensity * length(uCamera - vWorld));
        rgb = mix(uFogColor, rgb, clamp(f, 0.0, 1.0));
    }
    outColor = vec4(rgb, albedo.a);
}
)";

// The splat-textured ground: grass, rock and snow pictures mixed by weights the vertices carry
// (from height and slope, see SplatWeights). Triangles of grass alone take the GRASS_ONLY variant,
// one picture instead of three; scenes without point lights take one without their loop.
const char* kTerrainVertexHead = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 3) in vec2 aSplat;  // rock and snow weights
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform mat3 uNormalMat;
uniform highp vec3 uCamera;
uniform float uFogDensity;
uniform mediump vec3 uLightColor;
uniform mediump vec3 uAmbient;
uniform bool uFog;
out highp vec2 vUv;
out vec2 vSplat;
out float vFog;  // the share of the ground's own colour left by the fog
#ifdef POINT_LIGHTS
out highp vec3 vWorld;
out vec3 vNormal;
#else
out vec3 vAmbient;
out vec3 vSun;  // the sunlight where nothing shadows it
#endif
)";

// The ground's normals are smooth and its cells metres wide: lit at the vertices, it looks the same.
const char* kTerrainVertexBody = R"(
void main() {
    vec4 world = uModel * vec4(aPos, 1.0);
    vec3 n = normalize(uNormalMat * aNormal);
    vUv = world.xz / 7.0;
    vSplat = aSplat;
    vFog = clamp(exp(-uFogDensity * length(uCamera - world.xyz)), 0.0, 1.0);
    ShadowCoord(world.xyz, n);
#ifdef POINT_LIGHTS
    vWorld = world.xyz;
    vNormal = n;
#else
    vAmbient = uAmbient * (0.75 + 0.25 * n.y);
    vSun = uLightColor * max(dot(n, uToLight), 0.0);
    if (uFog) {  // mix(fog, albedo * light, f) = albedo * light * f + fog * (1 - f)
        vAmbient *= vFog;
        vSun *= vFog;
    }
#endif
    gl_Position = uViewProj * world;
}
)";

// The inputs differ with POINT_LIGHTS and have to match the outputs of kTerrainVertexHead, which
// is why Init puts the same defines before both stages. There is no #version here because it
// stands in those defines, ahead of this text.
const char* kTerrainFragmentHead = R"(
precision mediump float;
in highp vec2 vUv;
in vec2 vSplat;
in float vFog;
#ifdef POINT_LIGHTS
in highp vec3 vWorld;
in vec3 vNormal;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
#else
in vec3 vAmbient;
in vec3 vSun;
#endif
uniform sampler2D uTex;
uniform sampler2D uRockTex;
uniform sampler2D uSnowTex;
uniform bool uFog;
uniform vec3 uFogColor;
out vec4 outColor;
)";

// Rock is mixed over grass first and snow over the result, so a snow weight of 1 hides both. In
// the branch without point lights the vertices have already multiplied the light by the fog share:
// with vFog 0.6 the ground keeps 60 percent and 40 percent of uFogColor is added, which equals the
// mix of the other branch.
const char* kTerrainFragmentBody = R"(
void main() {
    vec3 albedo = texture(uTex, vUv).rgb;
#ifndef GRASS_ONLY
    albedo = mix(albedo, texture(uRockTex, vUv * 0.5).rgb, vSplat.x);
    albedo = mix(albedo, texture(uSnowTex, vUv).rgb, vSplat.y);
#endif
#ifdef POINT_LIGHTS
    vec3 n = normalize(vNormal);
    float ndotl = max(dot(n, uToLight), 0.0);
    vec3 light = uAmbient * (0.75 + 0.25 * n.y) + uLightColor * ndotl * ShadowAt() + PointLights(n);
    vec3 rgb = albedo * light;
    if (uFog) rgb = mix(uFogColor, rgb, vFog);
#else
    vec3 rgb = albedo * (vAmbient + vSun * ShadowAt());  // fogged at the vertices
    if (uFog) rgb += uFogColor * (1.0 - vFog);
#endif
    outColor = vec4(rgb, 1.0);
}
)";

// A full-screen triangle; each pixel's view ray comes from the inverse view-projection. A perspective
// divides all of a plane's points by the same w, so the ray runs linearly across the screen and the
// corners' rays interpolate to every pixel's.
const char* kSkyVertex = R"(#version 300 es
layout(location = 0) in vec2 aPos;
uniform highp mat4 uInvViewProj;
out highp vec3 vRay;
void main() {
    highp vec4 nearP = uInvViewProj * vec4(aPos, -1.0, 1.0);
    highp vec4 farP = uInvViewProj * vec4(aPos, 1.0, 1.0);
    vRay = farP.xyz / farP.w - nearP.xyz / nearP.w;
    gl_Position = vec4(aPos, 1.0, 1.0);
}
)";

// STARS: the night's variant; by day the star cells are not worked out at all.
const char* kSkyFragment = R"(
precision highp float;
in highp vec3 vRay;
uniform vec3 uHorizon;
uniform vec3 uZenith;
uniform float uStars;  // share of sky cells holding a star
out vec4 outColor;
float Hash(vec3 p) { return fract(sin(dot(p, vec3(12.9898, 78.233, 37.719))) * 43758.5453); }
void main() {
    vec3 dir = normalize(vRay);
    float up = clamp(dir.y, 0.0, 1.0);
    vec3 rgb = mix(uHorizon, uZenith, sqrt(up));
    if (dir.y < 0.0) rgb = uHorizon * mix(1.0, 0.7, clamp(-dir.y * 4.0, 0.0, 1.0));
#ifdef STARS
    if (dir.y > 0.0) {
        vec3 p = dir * 120.0;
        vec3 cell = floor(p);
        if (Hash(cell) < uStars) {
            vec3 centre = cell + 0.5 + (vec3(Hash(cell + 1.0), Hash(cell + 2.0), Hash(cell + 3.0)) - 0.5) * 0.6;
            float d = length(p - centre);
            rgb += vec3(smoothstep(0.25, 0.0, d)) * (0.6 + 0.4 * Hash(cell + 4.0));
        }
    }
#endif
    outColor = vec4(rgb, 1.0);
}
)";

// The scope's mask before the world: nearest depth outside the circle, so nothing is shaded there.
const char* kMaskVertex = R"(#version 300 es
layout(location = 0) in vec2 aPos;
void main() { gl_Position = vec4(aPos, -1.0, 1.0); }
)";

// The mask's pixels turn black as well as getting the nearest depth. UiScope relies on that colour
// when it leaves out its own surround.
const char* kMaskFragment = R"(#version 300 es
precision mediump float;
out vec4 outColor;
void main() { outColor = vec4(0.0, 0.0, 0.0, 1.0); }
)";

// Particles and lines: world-space quads with a colour each; round sprites fade to their rim.
// With a copy of the scene's depth, sprites also fade where they meet what is behind them: smoke
// against a wall shows no hard seam.
const char* kFxVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec3 aShape;  // xy across the quad (-1..1), z the fade depth of a round sprite (0: a line)
uniform mat4 uViewProj;
out vec4 vColor;
out vec3 vShape;
out float vDepth;
void main() {
    vColor = aColor;
    vShape = aShape;
    gl_Position = uViewProj * vec4(aPos, 1.0);
    vDepth = gl_Position.w;
}
)";

// The depth copy is as large as the whole target, so gl_FragCoord indexes it directly whatever the
// viewport. The stored value goes to -1..1 and then to a view distance: -1 gives n and 1 gives f.
// gap is the room between the sprite and what lies behind it; with a fade depth of 0.5 a gap of
// 0.25 halves the alpha. Ribbons carry 0 as fade depth and skip both fades, so there is no
// division by it.
const char* kFxFragment = R"(#version 300 es
precision highp float;
in vec4 vColor;
in vec3 vShape;
in float vDepth;
uniform bool uSoft;
uniform highp sampler2D uSceneDepth;
uniform vec2 uInvSize;  // 1 / the depth copy's size in pixels
uniform vec2 uNearFar;
out vec4 outColor;
void main() {
    float a = vColor.a;
    bool round = vShape.z > 0.0;
    if (round) a *= smoothstep(1.0, 0.6, length(vShape.xy));
    if (uSoft) {
        float n = uNearFar.x, f = uNearFar.y;
        float z = texture(uSceneDepth, gl_FragCoord.xy * uInvSize).r * 2.0 - 1.0;
        float gap = 2.0 * f * n / (f + n - z * (f - n)) - vDepth;
        if (round) a *= clamp(gap / vShape.z, 0.0, 1.0);
    }
    outColor = vec4(vColor.rgb, a);
}
)";

// Positions come in screen pixels with the origin at the bottom left, and are mapped to -1..1: on
// a screen 1920 wide, x = 480 becomes -0.5.
const char* kUiVertex = R"(#version 300 es
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
uniform vec2 uScreen;
out vec2 vUv;
void main() {
    vUv = aUv;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// uCoverage marks a font atlas, which has a red channel alone: its value scales the alpha while
// the text colour stays whole. Other textures are multiplied with the colour in all four channels.
const char* kUiFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
uniform vec4 uColor;
uniform sampler2D uTex;
uniform bool uCoverage;
out vec4 outColor;
void main() {
    vec4 t = texture(uTex, vUv);
    outColor = uCoverage ? vec4(uColor.rgb, uColor.a * t.r) : uColor * t;
}
)";

// The GL names are plain numbers without a destructor: a copy shares them, and they live until
// Free or Shutdown deletes them. count is the number of indices, not of triangles.
struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
};

struct Light {
    Vector3 toLight;
    Color color;
};

// How a material's shader kind is drawn.
enum class Blend { Opaque, Alpha, Additive, Outline };
// When known is false the other two fields hold their defaults, because the words that change them
// are also in the known list of LookOf. Such a material is therefore drawn opaque and lit unless
// its colour is translucent.
struct Look {
    Blend blend = Blend::Opaque;
    bool lit = true;
    bool known = true;
};

// Shader names are matched by the words in them ("Particles/Additive", "Legacy Shaders/Transparent/Diffuse").
Look LookOf(const engine::Material& m) {
    std::string s = m.shader;
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    auto has = [&](std::initializer_list<const char*> words) {
        return std::any_of(words.begin(), words.end(), [&](const char* w) { return s.find(w) != std::string::npos; });
    };
    Look look;
    look.known = has({"standard", "diffuse", "lit", "transparent", "fade", "cutout", "alpha", "additive",
                      "particle", "outline", "silhouette", "seethrough", "see-through", "xray", "skybox", "sprite",
                      "mobile", "legacy", "bumped", "ui/", "tint"});
    if (has({"outline", "silhouette", "seethrough", "see-through", "xray"})) {
        look.blend = Blend::Outline;
        look.lit = false;
        return look;
    }
    // Additive is tested first because "Particles/Additive" also contains "particle", which would
    // make it Alpha. "Legacy Shaders/Transparent/Diffuse" becomes Alpha and stays lit;
    // "Particles/Additive" becomes Additive and unlit.
    if (has({"additive"})) look.blend = Blend::Additive;
    else if (has({"transparent", "fade", "alpha", "particle"})) look.blend = Blend::Alpha;
    look.lit = !has({"unlit", "particle", "skybox", "additive", "sprite", "ui/"});
    return look;
}

// Null when the material has no colour of that name. Callers use this for fallbacks, as DrawItem
// does for snow, which falls back to rock and then to the surface colour.
const Color* Property(const engine::Material& m, const char* name) {
    auto it = m.colors().find(name);
    return it == m.colors().end() ? nullptr : &it->second;
}

// Particle-style shaders tint with "_TintColor" rather than "_Color"; outlines prefer "_OutlineColor".
Color SurfaceColor(const engine::Material& m) {
    if (m.shader != "Standard") {
        if (Property(m, "_OutlineColor") && LookOf(m).blend == Blend::Outline)
            if (const Color* c = Property(m, "_OutlineColor")) return *c;
        if (const Color* c = Property(m, "_TintColor")) return *c;
    }
    return m.color;
}

} // namespace

// The renderer's state. Three kinds live side by side: GL objects made by Init and freed by
// Shutdown, caches filled on first use, and lists and values rewritten for each camera. The
// drawing methods pass much of their input through these members, so the order of calls in
// DrawScene and DrawUi matters.
struct GlRenderer::Impl {
    // PushVertex appends this many floats, and Init's attribute offsets 0, 3 and 7 follow the same
    // order. DrawFx divides by it: one quad is 60 floats, so 6 vertices. Change the three
    // together.
    static constexpr int kFxStride = 10;  // position 3, colour 4, shape 3
    GLuint sceneProgram = 0, uiProgram = 0, skyProgram = 0, starsProgram = 0, fxProgram = 0, maskProgram = 0;
    GLuint terrainPrograms[4] = {};  // splat ground: +1 grass only, +2 with point lights
    GLuint rampTexture = 0;  // white, alpha rising along u: the scope's rim
    // The scope circle of this frame in screen pixels; radius 0 when no scope is up.
    float scopeX = 0, scopeY = 0, scopeR = 0;
    bool maskIntact = false;  // the last camera drew the scope's mask and nothing has covered it
    std::map<std::string, GpuMesh, std::less<>> meshes;
    GLuint uiVao = 0, uiVbo = 0, skyVao = 0, skyVbo = 0, fxVao = 0, fxVbo = 0;
    GLuint white = 0;
    std::map<std::string, GLuint> textures;  // 0 for files that failed
    std::map<std::string, GLuint> tiledTextures;  // repeating, mipmapped; 0 for files that failed
    // A ground's grass picture -> the rock and snow pictures beside it in its folder.
    std::map<std::string, std::array<std::string, 2>, std::less<>> splatPaths;
    ModelRenderer models;
    std::map<std::string, std::unique_ptr<Font>> fonts;  // null for files that failed
    std::map<std::string, std::array<GLuint, 2>> fontAtlases;  // small and large bake
    std::set<std::string> warnedMeshes, reported;
    std::map<std::string, Look, std::less<>> looks;
    // Shared working space. scratch is overwritten by UiRadial, UiText, UiRing and DepthMask, so
    // its content does not outlast the draw it was filled for. fx collects ribbon and sprite
    // vertices until DrawFx uploads and empties it.
    std::vector<float> scratch, fx;

    // Gives -1 for a uniform that the program lacks or the compiler dropped, and GL ignores writes
    // to -1. That lets DrawSplatTerrain set the same uniforms on its four variants, though the
    // grass-only ones make no use of uRockTex.
    GLint Loc(GLuint p, const char* name) const { return glGetUniformLocation(p, name); }

    // The vertex array remembers the attribute layout, the vertex buffer behind each attribute and
    // the index buffer, so drawing needs just the one bind. The index buffer has to be bound while
    // the vertex array is.
    static GpuMesh UploadData(const MeshData& d, GLenum usage) {
        GpuMesh g;
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.vertices.size() * sizeof(float)), d.vertices.data(), usage);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.indices.size() * sizeof(uint32_t)),
                     d.indices.data(), usage);
        const GLsizei stride = MeshData::kStride * sizeof(float);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
        glBindVertexArray(0);
        g.count = static_cast<GLsizei>(d.indices.size());
        return g;
    }

    // Resetting the struct sets the names to 0, so a second call deletes nothing and
    // TerrainMesh::BuiltFrom sees that there is no mesh.
    static void Free(GpuMesh& m) {
        if (m.vao) glDeleteVertexArrays(1, &m.vao);
        if (m.vbo) glDeleteBuffers(1, &m.vbo);
        if (m.ibo) glDeleteBuffers(1, &m.ibo);
        m = GpuMesh{};
    }

    void Upload(const std::string& name) { meshes[name] = UploadData(MakePrimitive(name), GL_STATIC_DRAW); }

    // Returns with the new texture bound on the active unit; TiledTexture goes on to set up
    // mipmaps and wrapping through that binding.
    GLuint MakeTexture(int w, int h, GLenum format, const unsigned char* pixels) {
        GLuint t = 0;
        glGenTextures(1, &t);
        glBindTexture(GL_TEXTURE_2D, t);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, format == GL_RED ? GL_R8 : GL_RGBA8, w, h, 0, format, GL_UNSIGNED_BYTE, pixels);
        // There is a single mip level, and GL's default minifying filter wants mipmaps: without
        // this line the texture would count as incomplete and its picture would not show.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        return t;
    }

    // A texture file under the assets folder, loaded once; white (with one console error) when it cannot be read.
    // A picture by asset path, loaded on first use. who() names the user for the error when the
    // file cannot be read; it is called only then, so a drawn frame builds no strings.
    template <class Who>
    GLuint Texture(const std::string& assetPath, const Who& who) {
        if (assetPath.empty()) return white;
        auto it = textures.find(assetPath);
        // An entry of 0 is an earlier failure: it answers white without opening the file or
        // logging again.
        if (it != textures.end()) return it->second ? it->second : white;
        const std::string user = who();
        int w = 0, h = 0, n = 0;
        const std::string file = engine::Assets::Resolve(assetPath).string();
        stbi_set_flip_vertically_on_load(1);  // rows bottom up, as GL's texture coordinates
        unsigned char* pixels = stbi_load(file.c_str(), &w, &h, &n, 4);
        GLuint t = 0;
        if (!pixels) {
            engine::Debug::LogError("texture " + assetPath + " (" + user + "): cannot read " + file + ": " +
                                    stbi_failure_reason() + "; drawn untextured");
        } else {
            t = MakeTexture(w, h, GL_RGBA, pixels);
            stbi_image_free(pixels);
        }
        textures[assetPath] = t;
        return t ? t : white;
    }

    // A picture that repeats across a surface (the terrain's), mipmapped; white when it cannot be read.
    template <class Who>
    GLuint TiledTexture(const std::string& assetPath, const Who& who) {
        // Kept apart from textures because wrapping and filtering belong to the texture object:
        // the same file used on an image and on the ground needs two of them.
        auto it = tiledTextures.find(assetPath);
        if (it != tiledTextures.end()) return it->second ? it->second : white;
        const std::string user = who();
        int w = 0, h = 0, n = 0;
        const std::string file = engine::Assets::Resolve(assetPath).string();
        stbi_set_flip_vertically_on_load(1);
        unsigned char* pixels = stbi_load(file.c_str(), &w, &h, &n, 4);
        GLuint t = 0;
        if (!pixels) {
            engine::Debug::LogError("texture " + assetPath + " (" + user + "): cannot read " + file + "; drawn untextured");
        } else {
            t = MakeTexture(w, h, GL_RGBA, pixels);
            stbi_image_free(pixels);
            glGenerateMipmap(GL_TEXTURE_2D);
            // Bilinear within the nearer mip level: half the reads of trilinear, and the ground's
            // noisy pictures hide the step between levels.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        }
        tiledTextures[assetPath] = t;
        return t ? t : white;
    }

    // The font and its atlas texture, or null (with one console error) when it cannot be loaded.
    template <class Who>
    const Font* FontNamed(const std::string& assetPath, const Who& who, bool large, GLuint& atlas) {
        static const std::string defaultFont = kDefaultFont;
        const std::string& path = assetPath.empty() ? defaultFont : assetPath;
        auto it = fonts.find(path);
        if (it == fonts.end()) {
            const std::string user = who();
            auto font = std::make_unique<Font>();
            std::string err;
            std::filesystem::path file = engine::Assets::Resolve(path);
            std::error_code ec;
            // The system copy is a fallback for texts that name no font, and only when the assets
            // lack the default; a font asked for by name and missing is reported.
            if (assetPath.empty() && !std::filesystem::exists(file, ec) && std::filesystem::exists(kSystemFont, ec))
                file = kSystemFont;
            if (!font->Load(file, err)) {
                engine::Debug::LogError("font " + path + " (" + user + "): " + err + "; its text is not drawn");
                font.reset();
            } else {
                fontAtlases[path] = {MakeTexture(Font::kAtlasSize, Font::kAtlasSize, GL_RED, font->atlas(false).data()),
                                     MakeTexture(Font::kLargeAtlasSize, Font::kLargeAtlasSize, GL_RED,
                                                 font->atlas(true).data())};
            }
            it = fonts.emplace(path, std::move(font)).first;
        }
        atlas = it->second ? fontAtlases[path][large ? 1 : 0] : 0;
        return it->second.get();
    }

    // ---- scene ----

    // The first enabled directional light; without one, a sun from above and behind the view.
    Light SceneLight() const {
        // The light shines along its forward axis, so back is the way toward it. Without a
        // directional light the colour is white at full strength.
        Light sun{(engine::Quaternion::Euler(50, -30, 0) * Vector3::back()).normalized(), Color::white()};
        for (engine::Light* l : engine::FindObjectsOfType<engine::Light>()) {
            if (!l->enabled() || l->type != engine::LightType::Directional) continue;
            const float k = l->intensity;
            return {(l->transform().rotation() * Vector3::back()).normalized(),
                    Color(l->color.r * k, l->color.g * k, l->color.b * k)};
        }
        return sun;
    }

    // The point and spot lights of the frame: the enabled ones on active objects whose reach comes
    // nearest the camera, at most as many as the scene shader takes.
    static constexpr int kMaxPointLights = 8;
    // Written by FindPointLights and read by SetPointLights and DrawSplatTerrain, which picks its
    // program by pointCount. Per lamp pointPos holds x, y, z and range, pointColor r, g, b and the
    // cone edge, pointDir the axis.
    int pointCount = 0;
    float pointPos[4 * kMaxPointLights] = {}, pointColor[4 * kMaxPointLights] = {}, pointDir[3 * kMaxPointLights] = {};
    void SetPointLights(GLuint program) const {
        glUniform1i(Loc(program, "uPointCount"), pointCount);
        glUniform4fv(Loc(program, "uPointPos"), kMaxPointLights, pointPos);
        glUniform4fv(Loc(program, "uPointColor"), kMaxPointLights, pointColor);
        glUniform3fv(Loc(program, "uPointDir"), kMaxPointLights, pointDir);
    }
    void FindPointLights(Vector3 eye) {
        struct Near {
            float gap;
            const engine::Light* light;
        };
        std::vector<Near> lights;
        for (engine::Light* l : engine::FindObjectsOfType<engine::Light>()) {
            if (!l->enabled() || l->type == engine::LightType::Directional || !(l->range > 0) || !(l->intensity > 0))
                continue;
            // gap is the distance from the camera to the edge of the lamp's reach, negative inside
            // it. A lamp 30 away with range 25 has gap 5 and goes ahead of one 10 away with range
            // 2, whose gap is 8.
            lights.push_back({Vector3::Distance(l->transform().position(), eye) - l->range, l});
        }
        std::stable_sort(lights.begin(), lights.end(), [](const Near& a, const Near& b) { return a.gap < b.gap; });
        const int count = std::min(static_cast<int>(lights.size()), kMaxPointLights);
        pointCount = count;
        float* pos = pointPos;
        float* color = pointColor;
        float* dir = pointDir;
        std::fill(std::begin(pointPos), std::end(pointPos), 0.0f);
        std::fill(std::begin(pointColor), std::end(pointColor), 0.0f);
        std::fill(std::begin(pointDir), std::end(pointDir), 0.0f);
        for (int i = 0; i < count; ++i) {
            const engine::Light& l = *lights[static_cast<size_t>(i)].light;
            const Vector3 p = l.transform().position();
            const Vector3 axis = (l.transform().rotation() * Vector3::forward()).normalized();
            const float k = l.intensity;
            // The shader compares cosines, so the full angle is halved here: 60 degrees gives cos
            // 30 = 0.866. The clamp keeps a spot's value above 0, far from the -2 that marks a
            // point light.
            const float edge = l.type == engine::LightType::Spot
                                   ? std::cos(engine::Mathf::Deg2Rad * std::clamp(l.spotAngle, 1.0f, 179.0f) * 0.5f)
                                   : -2.0f;
            const float p4[4] = {p.x, p.y, p.z, l.range}, c4[4] = {l.color.r * k, l.color.g * k, l.color.b * k, edge};
            std::copy(p4, p4 + 4, pos + 4 * i);
            std::copy(c4, c4 + 4, color + 4 * i);
            dir[3 * i] = axis.x;
            dir[3 * i + 1] = axis.y;
            dir[3 * i + 2] = axis.z;
        }
    }

    // The GPU copy of a heightfield. Items point into the terrains map while a frame is drawn, so
    // entries are removed after the last camera.
    struct TerrainMesh {
        GpuMesh mesh;
        // What it was built from, compared each frame: a flat copy compares faster than it hashes.
        int resolution = 0;
        Vector3 size;
        std::vector<float> heights;
        float minY = 0, maxY = 0;  // local heights of its lowest and highest vertex
        GLuint splatVbo = 0;       // per vertex: rock and snow weights
        GLsizei grassOnly = 0;     // the first indices: triangles of grass alone
        bool seen = false;

        // memcmp compares bits: a NaN height with the same bits counts as equal here, whereas ==
        // would differ and rebuild the mesh each frame. The sizes are compared first, so the byte
        // count holds for both arrays.
        bool BuiltFrom(const engine::TerrainCollider& t) const {
            return mesh.vao && resolution == t.resolution && size == t.size && heights.size() == t.heights.size() &&
                   std::memcmp(heights.data(), t.heights.data(), heights.size() * sizeof(float)) == 0;
        }
    };

    // One queued mesh. renderer, mesh and terrain are borrowed for the length of DrawScene, while
    // the material is held by its shared pointer. depth is the distance along the view axis, by
    // which the lists are sorted.
    struct Item {
        engine::MeshRenderer* renderer;
        const GpuMesh* mesh;
        std::shared_ptr<engine::Material> material;
        float depth;
        Look look;
        const TerrainMesh* terrain = nullptr;
    };

    // One console error per object and cause, not one a frame.
    void ErrorOnce(const std::string& message) {
        if (reported.insert(message).second) engine::Debug::LogError(message);
    }

    // The grid mesh of a heightfield, as the collider reads it: row z, column x, heights 0..1 of size.y.
    static MeshData TerrainData(const engine::TerrainCollider& t, float& minY, float& maxY) {
        // Needs n >= 2 and n * n heights, which Terrain checks before calling: n = 1 would divide
        // by zero in dx and dz.
        const int n = t.resolution;
        const float dx = t.size.x / static_cast<float>(n - 1), dz = t.size.z / static_cast<float>(n - 1);
        // Indices outside the grid take the edge sample, so the normals can ask for x - 1 at x =
        // 0. A height that is not finite becomes 0, and the others are limited to 0..1 before
        // scaling.
        auto height = [&](int x, int z) {
            x = std::clamp(x, 0, n - 1);
            z = std::clamp(z, 0, n - 1);
            const float h = t.heights[static_cast<size_t>(z) * n + x];
            return std::isfinite(h) ? std::clamp(h, 0.0f, 1.0f) * t.size.y : 0.0f;
        };
        MeshData d;
        d.vertices.reserve(static_cast<size_t>(n) * n * MeshData::kStride);
        minY = t.size.y;
        maxY = 0;
        for (int z = 0; z < n; ++z)
            for (int x = 0; x < n; ++x) {
                const float y = height(x, z);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
                // Central differences, one-sided at the edges.
                const float sx = static_cast<float>(std::min(x + 1, n - 1) - std::max(x - 1, 0)) * dx;
                const float sz = static_cast<float>(std::min(z + 1, n - 1) - std::max(z - 1, 0)) * dz;
                // The upward normal of a heightfield is (-dy/dx, 1, -dy/dz). Dividing by the true
                // span matters at the rim: with dx = 5 an inner vertex spans 10 and one at x = 0
                // spans 5. Ground rising 1 per unit along x gives (-0.71, 0.71, 0).
                const Vector3 normal =
                    Vector3(-(height(x + 1, z) - height(x - 1, z)) / sx, 1, -(height(x, z + 1) - height(x, z - 1)) / sz)
                        .normalized();
                const float u = static_cast<float>(x) / static_cast<float>(n - 1);
                const float v = static_cast<float>(z) / static_cast<float>(n - 1);
                d.vertices.insert(d.vertices.end(), {static_cast<float>(x) * dx, y, static_cast<float>(z) * dz,
                                                     normal.x, normal.y, normal.z, u, v});
            }
        d.indices.reserve(static_cast<size_t>(n - 1) * (n - 1) * 6);
        for (int z = 0; z + 1 < n; ++z)
            for (int x = 0; x + 1 < n; ++x) {
                // a and b are neighbours along x, c and e the same two one row further along z.
                // Seen from above with x to the right and z ahead, a, c, b runs clockwise, which
                // DrawScene declares to be the front. Swapping the order would make the ground
                // vanish under culling.
                const uint32_t a = static_cast<uint32_t>(z * n + x), b = a + 1, c = a + static_cast<uint32_t>(n),
                               e = c + 1;
                d.indices.insert(d.indices.end(), {a, c, b, b, c, e});
            }
        return d;
    }

    // The terrain's mesh, built on first sight and again when its heights change; null (with one
    // error naming the object) when there is nothing to build from.
    const TerrainMesh* Terrain(const engine::GameObject& g) {
        const auto* t = g.GetComponent<engine::TerrainCollider>();
        if (!t) {
            ErrorOnce("MeshRenderer on " + g.path() + ": mesh Terrain needs a TerrainCollider on the same object; not drawn");
            return nullptr;
        }
        const size_t want = t->resolution >= 2 ? static_cast<size_t>(t->resolution) * t->resolution : 0;
        // The collider itself reports bad heights, naming the object; a second line would only repeat it.
        if (want == 0 || t->heights.size() != want || !(t->size.x > 0 && t->size.z > 0 && t->size.y >= 0))
            return nullptr;
        // operator[] makes an empty entry at first sight; its mesh has no vertex array, so
        // BuiltFrom fails and the build below runs. The map does not move its entries, so pointers
        // handed out earlier in the walk stay valid.
        TerrainMesh& m = terrains[t];
        // Marked before the early return, otherwise DropUnseenTerrains would free an unchanged
        // mesh after the frame.
        m.seen = true;
        if (m.BuiltFrom(*t)) return &m;
        Free(m.mesh);
        if (m.splatVbo) glDeleteBuffers(1, &m.splatVbo);
        MeshData data = TerrainData(*t, m.minY, m.maxY);
        // Must come before UploadData, because SplatWeights reorders data.indices, and grassOnly
        // counts from the start of that new order.
        const std::vector<float> splat = SplatWeights(data, m.minY, m.maxY, m.grassOnly);
        m.mesh = UploadData(data, GL_STATIC_DRAW);
        glGenBuffers(1, &m.splatVbo);
        // Adds the weights to the mesh's own vertex array as attribute 3, from a second buffer.
        // kSceneVertex does not read that location, so the same mesh still draws with
        // sceneProgram.
        glBindVertexArray(m.mesh.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m.splatVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(splat.size() * sizeof(float)), splat.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
        glBindVertexArray(0);
        m.resolution = t->resolution;
        m.size = t->size;
        m.heights = t->heights;
        return &m;
    }

    // How much rock and snow each vertex of the ground shows, by its height in the terrain and its
    // slope; the indices are put in order with the triangles that show grass alone first.
    static float SmoothStep(float e0, float e1, float x) {
        // The same curve as GLSL's smoothstep, so the vertex weights agree with the formulas in
        // kSceneFragmentBody: 0 up to e0, 1 from e1, 0.5 halfway.
        const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
        return t * t * (3 - 2 * t);
    }
    // Gives two weights per vertex, rock then snow, and sorts the indices into grass triangles
    // followed by mixed ones. grassOnly counts indices, so 100 bare triangles give 300.
    static std::vector<float> SplatWeights(MeshData& d, float minY, float maxY, GLsizei& grassOnly) {
        const size_t n = d.vertexCount();
        std::vector<float> w(n * 2);
        for (size_t v = 0; v < n; ++v) {
            // Within a vertex p[1] is the height and p[4] the upward part of the normal, 1 on
            // level ground. The 1e-3 keeps flat terrain from dividing by zero.
            const float* p = &d.vertices[v * MeshData::kStride];
            const float t = std::clamp((p[1] - minY) / std::max(maxY - minY, 1e-3f), 0.0f, 1.0f);
            const float steep = SmoothStep(0.22f, 0.4f, 1 - p[4]);
            // Rock comes from slope or height, whichever is stronger. At t = 0.525 the height
            // curve is 0.5 and gives 0.4 on level ground. At t = 0.67 snow is 0.5 there, and full
            // steepness takes 70 percent of it away.
            w[v * 2] = std::max(steep, SmoothStep(0.45f, 0.6f, t) * 0.8f);
            w[v * 2 + 1] = SmoothStep(0.62f, 0.72f, t) * (1 - 0.7f * steep);
            // A trace of rock or snow does not show; without it more triangles are grass alone.
            for (int k = 0; k < 2; ++k)
                if (w[v * 2 + static_cast<size_t>(k)] < 0.03f) w[v * 2 + static_cast<size_t>(k)] = 0;
        }
        std::vector<uint32_t> grass, mixed;
        // A triangle counts as bare only when its three corners have exactly 0 for both weights.
        // The weights are interpolated between the corners, so a single one above 0 would show
        // inside the triangle.
        for (size_t i = 0; i + 2 < d.indices.size(); i += 3) {
            bool bare = true;
            for (size_t k = 0; k < 3; ++k) bare = bare && w[d.indices[i + k] * 2] == 0 && w[d.indices[i + k] * 2 + 1] == 0;
            (bare ? grass : mixed).insert((bare ? grass : mixed).end(), d.indices.begin() + static_cast<long>(i),
                                          d.indices.begin() + static_cast<long>(i) + 3);
        }
        grassOnly = static_cast<GLsizei>(grass.size());
        d.indices = std::move(grass);
        d.indices.insert(d.indices.end(), mixed.begin(), mixed.end());
        return w;
    }

    // Meshes of terrains no longer drawn are freed after the frame.
    void DropUnseenTerrains() {
        // seen is set by Terrain while a camera's scene is gathered and cleared here. With no
        // camera drawing, nothing is marked, so the ground is freed and built again when a camera
        // returns.
        for (auto it = terrains.begin(); it != terrains.end();) {
            if (!it->second.seen) {
                Free(it->second.mesh);
                if (it->second.splatVbo) glDeleteBuffers(1, &it->second.splatVbo);
                it = terrains.erase(it);
            } else {
                it->second.seen = false;
                ++it;
            }
        }
    }

    // Shader names are few; each is read once.
    Look LookFor(const engine::Material& m, const engine::GameObject& g) {
        auto it = looks.find(m.shader);
        if (it == looks.end()) it = looks.emplace(m.shader, LookOf(m)).first;
        // A copy, because the next line depends on this material's colour while the cached entry
        // is shared by materials with the same shader.
        Look look = it->second;
        // A Standard material at alpha 0.5 has to join the blended list; in the opaque one its
        // alpha would have no effect.
        if (look.blend == Blend::Opaque && m.color.a < 1.0f) look.blend = Blend::Alpha;
        if (!look.known)
            ErrorOnce("MeshRenderer on " + g.path() + ": material '" + m.name + "' names an unknown shader kind '" +
                      m.shader + "'; drawn as Standard");
        return look;
    }

    // A camera-facing sprite or line segment waiting to be sorted and drawn.
    struct Sprite {
        Vector3 position;
        float size;
        Color color;
        float depth;
    };

    void PushVertex(Vector3 p, Color c, float sx, float sy, float round) {
        fx.insert(fx.end(), {p.x, p.y, p.z, c.r, c.g, c.b, c.a, sx, sy, round});
    }

    // round: 0 for a flat ribbon, else a round sprite fading out over that many metres in front of a surface.
    void PushQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Color color, float round) {
        // a b c d counter-clockwise from the bottom left, as the shape coordinates run.
        PushVertex(a, color, -1, -1, round);
        PushVertex(b, color, 1, -1, round);
        PushVertex(c, color, 1, 1, round);
        PushVertex(a, color, -1, -1, round);
        PushVertex(c, color, 1, 1, round);
        PushVertex(d, color, -1, 1, round);
    }

    // Draws and empties fx. fxProgram, the blend switch and the depth state are the caller's to
    // set; the factor decides whether the batch covers what is behind it (one minus source alpha)
    // or adds to it (one).
    void DrawFx(GLenum dstFactor) {
        if (fx.empty()) return;
        glBlendFunc(GL_SRC_ALPHA, dstFactor);
        glBindVertexArray(fxVao);
        glBindBuffer(GL_ARRAY_BUFFER, fxVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(fx.size() * sizeof(float)), fx.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(fx.size() / kFxStride));
        ++gDrawCalls;
        fx.clear();
    }

    // Lines and live particles of one object, gathered with the scene's walk so the frame knows
    // before it draws whether its particles will want the scene's depth. True for an emitter.
    bool GatherFx(engine::GameObject& g, Vector3 eye, Vector3 forward, float pixel) {
        bool emitter = false;
        g.ForEachComponent<engine::LineRenderer>([&](engine::LineRenderer& line) {
            const engine::LineRenderer* l = &line;
            if (!l->enabled() || !(l->color.a > 0)) return;
            const Vector3 a = l->startPosition, b = l->endPosition;
            const Vector3 along = b - a;
            Vector3 side[2];
            bool flat = false;
            for (int e = 0; e < 2; ++e) {
                const Vector3 p = e == 0 ? a : b;
                // Perpendicular to both the line and the direction to the eye, so the ribbon turns
                // its flat side to the camera. It is worked out at both ends, since a long line is
                // seen at different angles along its length.
                const Vector3 across = Vector3::Cross(along, eye - p);
                if (across.magnitude() < 1e-8f) flat = true;
                // pixel is the size of a pixel at distance 1. With a 60 degree view 1080 pixels
                // high it is about 0.00107, so at distance 100 a line is at least 0.107 wide.
                const float half = 0.5f * std::max(l->width, pixel * (eye - p).magnitude());
                side[e] = across.normalized() * half;
            }
            if (flat) return;  // seen end on
            PushQuad(a - side[0], b - side[1], b + side[1], a + side[0], l->color, 0);
        });
        g.ForEachComponent<engine::ParticleSystem>([&](const engine::ParticleSystem& system) {
            // Set before the enabled test: an emitter that is switched off still keeps its
            // renderer's mesh from being drawn.
            emitter = true;
            const engine::ParticleSystem* ps = &system;
            if (!ps->enabled() || ps->particles().empty()) return;
            // A renderer on the emitter's object tints its particles and may make them additive.
            Color tint = Color::white();
            bool additive = false;
            if (auto* r = g.GetComponent<engine::Renderer>(); r && r->sharedMaterial()) {
                tint = SurfaceColor(*r->sharedMaterial());
                additive = LookFor(*r->sharedMaterial(), g).blend == Blend::Additive;
            }
            const Matrix4x4 local = g.transform().localToWorldMatrix();
            for (const engine::Particle& p : ps->particles()) {
                const Vector3 at = ps->worldSpace ? p.position : local.MultiplyPoint3x4(p.position);
                // Alpha falls in a straight line with age: 1.5 of a lifetime of 2 leaves 0.25. A
                // lifetime of 0 or less means no fade, which also avoids the division.
                const float fade = p.lifetime > 0 ? std::clamp(1 - p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
                Color c(p.color.r * tint.r, p.color.g * tint.g, p.color.b * tint.b, p.color.a * tint.a * fade);
                if (!(c.a > 0) || !(p.size > 0)) continue;
                (additive ? additiveSprites : alphaSprites).push_back({at, p.size, c, Vector3::Dot(at - eye, forward)});
            }
        });
        return emitter;
    }

    // A copy of the scene's depth for the particles to read: a depth buffer cannot be read as a
    // picture while it is tested against. The copy's format matches the target's, as a depth
    // blit requires; a target this cannot match draws its particles without soft edges.
    bool DepthCopyTarget(int w, int h) {
        // Set for good once a copy has failed, so the attempt and its warning are not repeated
        // each frame.
        if (softUnavailable) return false;
        GLint target = 0, samples = 0, bits = 0, stencil = 0, kind = GL_UNSIGNED_NORMALIZED;
        // Capture draws into its own framebuffer, so the target is asked for and not assumed to be
        // the screen; it is bound again once the copy is set up.
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
        glGetIntegerv(GL_SAMPLE_BUFFERS, &samples);
        if (samples > 0) return false;  // a multisampled depth blits to nothing single-sampled
        const GLenum depthName = target == 0 ? GL_DEPTH : GL_DEPTH_ATTACHMENT;
        const GLenum stencilName = target == 0 ? GL_STENCIL : GL_STENCIL_ATTACHMENT;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, depthName, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &bits);
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, depthName, GL_FRAMEBUFFER_ATTACHMENT_COMPONENT_TYPE, &kind);
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, stencilName, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &stencil);
        glGetError();  // an off-screen target without a stencil answers that query with an error
        GLenum format = 0, layout = GL_DEPTH_COMPONENT, type = GL_UNSIGNED_INT;
        // layout and type have to fit the chosen format, or glTexImage2D refuses it even without
        // pixels. A target with 24 depth bits and 8 stencil bits takes the packed format, since
        // depth and stencil share one image there.
        if (kind == GL_FLOAT && bits == 32 && stencil == 0) format = GL_DEPTH_COMPONENT32F, type = GL_FLOAT;
        else if (bits == 24 && stencil == 8) format = GL_DEPTH24_STENCIL8, layout = GL_DEPTH_STENCIL, type = GL_UNSIGNED_INT_24_8;
        else if (bits == 24 && stencil == 0) format = GL_DEPTH_COMPONENT24;
        else if (bits == 16 && stencil == 0) format = GL_DEPTH_COMPONENT16, type = GL_UNSIGNED_SHORT;
        if (!format) return false;
        // The same size and format is the usual case in a steady frame. A capture of another size
        // replaces the copy, and the next screen frame with sprites replaces it again.
        if (depthFbo && depthW == w && depthH == h && depthFormat == format) return true;
        FreeDepthCopy();
        glGenFramebuffers(1, &depthFbo);
        glGenTextures(1, &depthCopy);
        glBindTexture(GL_TEXTURE_2D, depthCopy);
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), w, h, 0, layout, type, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, depthFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, layout == GL_DEPTH_STENCIL ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                               GL_TEXTURE_2D, depthCopy, 0);
        const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
        if (!ok) {
            FreeDepthCopy();
            NoSoftParticles("its depth copy is incomplete");
            return false;
        }
        depthW = w;
        depthH = h;
        depthFormat = format;
        return true;
    }

    // The pixels the sprites may cover, inside the viewport (x, y, width, height): only that much
    // depth is copied. The whole viewport when a sprite reaches the camera's plane.
    void SpritesRect(const Matrix4x4& viewProj, int vx, int vy, int vw, int vh, int rect[4]) const {
        float x0 = 1, y0 = 1, x1 = -1, y1 = -1;  // NDC
        // Sums of the matrix rows without signs: the most that clip x, y and w can change when a
        // point moves by up to 1 along each axis.
        const float sx = std::fabs(viewProj.m[0]) + std::fabs(viewProj.m[4]) + std::fabs(viewProj.m[8]);
        const float sy = std::fabs(viewProj.m[1]) + std::fabs(viewProj.m[5]) + std::fabs(viewProj.m[9]);
        const float sw = std::fabs(viewProj.m[3]) + std::fabs(viewProj.m[7]) + std::fabs(viewProj.m[11]);
        for (const auto* list : {&alphaSprites, &additiveSprites})
            for (const Sprite& sp : *list) {
                const Vector3 p = sp.position;
                const float w = viewProj.m[3] * p.x + viewProj.m[7] * p.y + viewProj.m[11] * p.z + viewProj.m[15];
                const float half = sp.size * 0.71f;  // the quad's corner
                // The division by w - half below needs a positive number. A sprite this close may
                // reach anywhere on the screen, so the rectangle grows to the whole viewport.
                if (w <= half) {
                    x0 = y0 = -1;
                    x1 = y1 = 1;
                    continue;
                }
                const float cx = (viewProj.m[0] * p.x + viewProj.m[4] * p.y + viewProj.m[8] * p.z + viewProj.m[12]) / w;
                const float cy = (viewProj.m[1] * p.x + viewProj.m[5] * p.y + viewProj.m[9] * p.z + viewProj.m[13]) / w;
                // Widens by the change that half can cause in clip x and, weighted with |cx|, in
                // w. Dividing by w - half and not by w makes the estimate larger; one that is too
                // large just copies more depth.
                const float rx = (sx + std::fabs(cx) * sw) * half / (w - half);
                const float ry = (sy + std::fabs(cy) * sw) * half / (w - half);
                x0 = std::min(x0, cx - rx);
                x1 = std::max(x1, cx + rx);
                y0 = std::min(y0, cy - ry);
                y1 = std::max(y1, cy + ry);
            }
        auto pixel = [](float ndc, int origin, int size) {
            // Maps -1..1 to pixels of the viewport: 0 in one 800 wide starting at 100 gives 500.
            // The clamp keeps sprites beyond the edge from reaching outside.
            return origin + static_cast<int>(std::floor((std::clamp(ndc, -1.0f, 1.0f) * 0.5f + 0.5f) * static_cast<float>(size)));
        };
        const int px0 = pixel(x0, vx, vw), py0 = pixel(y0, vy, vh);
        // One is added because the far edge is exclusive and the pixel holding x1 belongs to the
        // rectangle; min takes it back at the viewport's border.
        const int px1 = std::min(vx + vw, pixel(x1, vx, vw) + 1), py1 = std::min(vy + vh, pixel(y1, vy, vh) + 1);
        rect[0] = px0;
        rect[1] = py0;
        rect[2] = std::max(0, px1 - px0);
        rect[3] = std::max(0, py1 - py0);
    }

    // The depth under a rectangle of the target, copied for the particles; false if the GPU refused.
    bool CopyDepth(GLint target, int vx, int vy, int vw, int vh) {
        // The scissor test also clips blits. With a scope up DrawScene leaves it on, so it is
        // switched off here and put back afterwards.
        const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
        glDisable(GL_SCISSOR_TEST);
        glGetError();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(target));
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, depthFbo);
        // Source and target rectangles are the same, which keeps a pixel's place in the copy equal
        // to its gl_FragCoord. GL accepts only GL_NEAREST for depth.
        glBlitFramebuffer(vx, vy, vx + vw, vy + vh, vx, vy, vx + vw, vy + vh, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
        const bool ok = glGetError() == GL_NO_ERROR;
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
        if (scissor) glEnable(GL_SCISSOR_TEST);
        if (!ok) {
            FreeDepthCopy();
            NoSoftParticles("the GPU would not copy the scene's depth");
        }
        return ok;
    }

    void NoSoftParticles(const char* why) {
        // Nothing sets this back to false, so soft edges stay off for the life of this renderer.
        softUnavailable = true;
        engine::Debug::LogWarning(std::string("renderer: particles are drawn without soft edges: ") + why);
    }

    void FreeDepthCopy() {
        if (depthFbo) glDeleteFramebuffers(1, &depthFbo);
        if (depthCopy) glDeleteTextures(1, &depthCopy);
        depthFbo = depthCopy = 0;
        depthW = depthH = 0;
        depthFormat = 0;
    }

    // The gathered lines and particles, after the opaque and blended scene: depth tested so walls
    // hide them, writing no depth so they never hide each other. Soft: sprites also read the
    // scene's depth and fade out as they come close to what is behind them.
    void DrawParticlesAndLines(const engine::Camera& cam, const Matrix4x4& viewProj, bool soft) {
        if (fx.empty() && alphaSprites.empty() && additiveSprites.empty()) return;
        glUseProgram(fxProgram);
        glUniformMatrix4fv(Loc(fxProgram, "uViewProj"), 1, GL_FALSE, viewProj.m);
        glUniform1i(Loc(fxProgram, "uSoft"), soft ? 1 : 0);
        if (soft) {
            // Unit 4 lies clear of 0, 2 and 3, which the ground's pictures use. Unit 0 is made
            // active again because the rest of the renderer binds its textures there without
            // asking.
            glActiveTexture(GL_TEXTURE4);
            glBindTexture(GL_TEXTURE_2D, depthCopy);
            glActiveTexture(GL_TEXTURE0);
            glUniform1i(Loc(fxProgram, "uSceneDepth"), 4);
            glUniform2f(Loc(fxProgram, "uInvSize"), 1.0f / static_cast<float>(depthW), 1.0f / static_cast<float>(depthH));
            glUniform2f(Loc(fxProgram, "uNearFar"), cam.nearClipPlane, cam.farClipPlane);
        }
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        // At this point fx holds the ribbons from GatherFx. They must be drawn before pushSprites
        // fills the same buffer.
        DrawFx(GL_ONE_MINUS_SRC_ALPHA);
        auto pushSprites = [&](std::vector<Sprite>& sprites) {
            std::stable_sort(sprites.begin(), sprites.end(), [](const Sprite& a, const Sprite& b) { return a.depth > b.depth; });
            const Vector3 right = cam.transform().right(), up = cam.transform().up();
            for (const Sprite& s : sprites) {
                const Vector3 r = right * (s.size * 0.5f), u = up * (s.size * 0.5f);
                // Fades out over half its size in front of a surface.
                PushQuad(s.position - r - u, s.position + r - u, s.position + r + u, s.position - r + u, s.color,
                         std::max(0.05f, s.size * 0.5f));
            }
        };
        pushSprites(alphaSprites);
        DrawFx(GL_ONE_MINUS_SRC_ALPHA);
        // Additive sprites go last and add to whatever is there, so an alpha sprite in front of
        // one does not dim it.
        pushSprites(additiveSprites);
        DrawFx(GL_ONE);
        if (soft) {
            glActiveTexture(GL_TEXTURE4);
            glBindTexture(GL_TEXTURE_2D, 0);
            glActiveTexture(GL_TEXTURE0);
        }
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glBindVertexArray(0);
    }

    // The sky material's gradient (and stars at night) behind everything; null sky: the camera's colour.
    // The camera's view, turned by its render-only shake.
    static Matrix4x4 ViewOf(const engine::Camera& cam) {
        // The shake is multiplied on the left, so it turns the picture about the eye after the
        // world is in camera space. The camera's transform stays untouched, and with it the eye
        // position used for light and fog.
        const Matrix4x4 view = cam.worldToCameraMatrix();
        if (cam.viewShake == Vector3::zero()) return view;
        return Matrix4x4::Rotate(engine::Quaternion::Euler(cam.viewShake)) * view;
    }

    // Needs RenderSettings::skybox to be set, which DrawScene tests. skyVbo must hold the
    // full-screen triangle, which DepthMask restores after borrowing the buffer.
    void DrawSky(const Matrix4x4& viewProj) {
        const engine::Material& sky = *engine::RenderSettings::skybox;
        const Color zenith = SkyColor(sky);
        // Without a horizon colour of its own the sky pales toward the ground: a zenith channel of
        // 0.2 becomes 0.2 + 0.35 * 0.8 = 0.48.
        Color horizon = Color::Lerp(zenith, Color::white(), 0.35f);
        if (const Color* c = Property(sky, "_HorizonColor")) horizon = *c;
        float stars = 0;
        std::string shader = sky.shader;
        std::transform(shader.begin(), shader.end(), shader.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // A density given by the material wins, even 0; the shader's name is a hint for materials
        // without one.
        if (sky.floats().count("_StarDensity")) stars = std::clamp(sky.floats().at("_StarDensity"), 0.0f, 1.0f);
        else if (shader.find("night") != std::string::npos || shader.find("star") != std::string::npos) stars = 0.03f;
        // At the far plane, after the opaque scene: it shades only the pixels still at the cleared depth.
        glEnable(GL_DEPTH_TEST);
        // kSkyVertex puts the triangle at depth 1, equal to the cleared depth, so GL_LESS would
        // reject it.
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        glDisable(GL_BLEND);
        const GLuint program = stars > 0 ? starsProgram : skyProgram;
        glUseProgram(program);
        glUniformMatrix4fv(Loc(program, "uInvViewProj"), 1, GL_FALSE, viewProj.inverse().m);
        glUniform3f(Loc(program, "uHorizon"), horizon.r, horizon.g, horizon.b);
        glUniform3f(Loc(program, "uZenith"), zenith.r, zenith.g, zenith.b);
        glUniform1f(Loc(program, "uStars"), stars);
        glBindVertexArray(skyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++gDrawCalls;
        glBindVertexArray(0);
        glDepthMask(GL_TRUE);
    }

    void DrawScene(engine::Camera& cam, int width, int height) {
        // cam.rect is in fractions of the target, x, y, width, height: 0.5 of 1920 starts at pixel
        // 960. A view that rounds to no pixels is dropped.
        const int vx = static_cast<int>(cam.rect.x * static_cast<float>(width));
        const int vy = static_cast<int>(cam.rect.y * static_cast<float>(height));
        const int vw = static_cast<int>(cam.rect.z * static_cast<float>(width));
        const int vh = static_cast<int>(cam.rect.w * static_cast<float>(height));
        if (vw <= 0 || vh <= 0) return;
        glViewport(vx, vy, vw, vh);
        const Matrix4x4 view = ViewOf(cam);
        const Matrix4x4 viewProj = cam.projectionMatrix() * view;
        opaque.clear();
        transparent.clear();
        outlines.clear();
        models.Begin(viewProj);
        const Vector3 eye = cam.transform().position(), forward = cam.transform().forward();
        // Lines stay at least a pixel wide however far they reach.
        const float pixel = 2 * std::tan(cam.fieldOfView * engine::Mathf::Deg2Rad * 0.5f) / static_cast<float>(vh);
        alphaSprites.clear();
        additiveSprites.clear();
        fx.clear();
        // ModelRenderer gets a single blended pass, so Alpha and Additive looks both go there. A
        // renderer without a material counts as opaque.
        auto modelPass = [&](const engine::Renderer& r, const engine::GameObject& g) {
            auto m = r.sharedMaterial();
            if (!m) return ModelRenderer::Pass::Opaque;
            const Look look = LookFor(*m, g);
            return look.blend == Blend::Outline ? ModelRenderer::Pass::Outline
                   : look.blend == Blend::Opaque ? ModelRenderer::Pass::Opaque
                                                 : ModelRenderer::Pass::Alpha;
        };
        engine::World::Get().ForEachObject(
            [&](engine::GameObject& g) {
                // On a particle emitter the renderer holds the particles' material: its mesh is not drawn.
                const bool emitter = GatherFx(g, eye, forward, pixel);
                g.ForEachComponent<engine::SkinnedMeshRenderer>([&](engine::SkinnedMeshRenderer& r) {
                    if (r.enabled()) models.QueueSkinned(r, modelPass(r, g));
                });
                g.ForEachComponent<engine::FoliageScatter>([&](engine::FoliageScatter& f) {
                    if (!f.mesh.empty()) models.QueueFoliage(f, eye);
                });
                g.ForEachComponent<engine::MeshRenderer>([&](engine::MeshRenderer& renderer) {
                    engine::MeshRenderer* r = &renderer;
                    if (!r->enabled() || r->mesh.empty() || emitter) return;
                    if (models.QueueStatic(*r, modelPass(*r, g))) return;
                    const GpuMesh* mesh = nullptr;
                    const TerrainMesh* terrain = nullptr;
                    if (r->mesh == engine::MeshRenderer::kTerrain) {
                        terrain = Terrain(g);
                        if (!terrain) return;
                        mesh = &terrain->mesh;
                    } else if (auto it = meshes.find(r->mesh); it != meshes.end()) {
                        mesh = &it->second;
                    } else {
                        // Mesh files are not drawn yet; say so once per file.
                        if (!engine::MeshRenderer::IsPrimitive(r->mesh) && warnedMeshes.insert(r->mesh).second)
                            engine::Debug::LogWarning("MeshRenderer on " + g.path() + ": mesh file " + r->mesh +
                                                      " is not drawn by this renderer");
                        return;
                    }
                    auto m = r->sharedMaterial();
                    if (!m) m = DefaultMaterial();
                    const float z = view.MultiplyPoint3x4(g.transform().position()).z;
                    const Look look = LookFor(*m, g);
                    // Blended at no opacity, it would shade pixels only to leave them as they were.
                    if (look.blend != Blend::Opaque && !(SurfaceColor(*m).a > 0)) return;
                    Item item{r, mesh, m, z, look, terrain};
                    switch (look.blend) {
                        case Blend::Opaque: opaque.push_back(std::move(item)); break;
                        case Blend::Alpha:
                        case Blend::Additive: transparent.push_back(std::move(item)); break;
                        case Blend::Outline: outlines.push_back(std::move(item)); break;
                    }
                });
            },
            false);
        // Opaque near to far and the ground last, so what is hidden fails the depth test before it
        // is shaded; the ground's shader is the dearest and covers most of the view.
        std::stable_sort(opaque.begin(), opaque.end(), [](const Item& a, const Item& b) {
            // Ground against anything else is settled first: the ground sorts last whatever its
            // depth. Only two items of the same kind are compared by distance, which keeps the
            // order consistent for the sort.
            if ((a.terrain != nullptr) != (b.terrain != nullptr)) return b.terrain != nullptr;
            return a.depth < b.depth;
        });
        // Back to front, so what is behind shows through.
        std::stable_sort(transparent.begin(), transparent.end(), [](const Item& a, const Item& b) { return a.depth > b.depth; });

        MarkPass("queue (cpu)");
        const Light light = SceneLight();
        const Color amb = engine::RenderSettings::ambientLight;
        const Color fog = engine::RenderSettings::fogColor;
        // Kept as a member, like viewProjNow, because DrawSplatTerrain switches to programs of its
        // own and has to give them the camera's values at the draw.
        lighting = SceneLighting{light.toLight, light.color, amb, eye, engine::RenderSettings::fog, fog,
                                 engine::RenderSettings::fogDensity};
        viewProjNow = viewProj;
        // The sun's shadows: every model, and the renderer's own opaque meshes but the ground.
        models.RenderShadows(cam, lighting, vw, vh, [&](GLuint, const Matrix4x4&) {
            // The walk has filled and sorted the opaque list by now, so the shadow pass can reuse
            // it. Blended and outlined items cast no shadow from here.
            for (const Item& i : opaque) {
                if (i.terrain) continue;
                ModelRenderer::SetModelMatrix(i.renderer->transform().localToWorldMatrix());
                glBindVertexArray(i.mesh->vao);
                glDrawElements(GL_TRIANGLES, i.mesh->count, GL_UNSIGNED_INT, nullptr);
                ++gDrawCalls;
            }
            glBindVertexArray(0);
        });
        MarkPass("shadow: primitives");

        // The screen only now, after the shadow map: a software rasterizer finishes a framebuffer's
        // work before it draws into another, and a cleared screen would be written out whole for it.
        glViewport(vx, vy, vw, vh);
        // glClear ignores the viewport but obeys the scissor box. Without it a camera with a small
        // rect would wipe the pictures of the cameras before it.
        glEnable(GL_SCISSOR_TEST);
        glScissor(vx, vy, vw, vh);
        if (cam.clearDepthOnly) {
            glClear(GL_DEPTH_BUFFER_BIT);
        } else {
            const Color bg = cam.backgroundColor;
            glClearColor(bg.r, bg.g, bg.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        glDisable(GL_SCISSOR_TEST);
        MarkPass("clear");
        // The mask suits just the camera whose picture fills the screen and is the main one; it
        // also has to clear the colour, because the mask paints black.
        const bool scoped = !cam.clearDepthOnly && scopeR > 0 && vx == 0 && vy == 0 && vw == width && vh == height &&
                            &cam == engine::Camera::main();
        maskIntact = false;  // a later camera draws over the mask
        if (scoped) {
            DepthMask(vw, vh);
            maskIntact = true;
            // The world only in the circle's square: the rasterizer skips the rest before testing it.
            const int x0 = std::max(0, static_cast<int>(std::floor(scopeX - scopeR)));
            const int y0 = std::max(0, static_cast<int>(std::floor(scopeY - scopeR)));
            const int x1 = std::min(vw, static_cast<int>(std::ceil(scopeX + scopeR)));
            const int y1 = std::min(vh, static_cast<int>(std::ceil(scopeY + scopeR)));
            glEnable(GL_SCISSOR_TEST);
            // For a circle of radius 400 round (960, 540) the box is 800 by 800 from (560, 140).
            // It stays on for the passes below, sprites included, and is switched off at the end
            // of this method.
            glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
        }
        MarkPass("scope mask");

        glUseProgram(sceneProgram);
        // Uniforms belong to the program and last until rewritten, so those that hold for the
        // whole camera are set once here; DrawItem adds the ones of each object.
        glUniformMatrix4fv(Loc(sceneProgram, "uViewProj"), 1, GL_FALSE, viewProj.m);
        models.BindShadows(sceneProgram);
        glUniform1i(Loc(sceneProgram, "uRockTex"), 2);
        glUniform1i(Loc(sceneProgram, "uSnowTex"), 3);
        glUniform3f(Loc(sceneProgram, "uToLight"), light.toLight.x, light.toLight.y, light.toLight.z);
        glUniform3f(Loc(sceneProgram, "uLightColor"), light.color.r, light.color.g, light.color.b);
        glUniform3f(Loc(sceneProgram, "uAmbient"), amb.r, amb.g, amb.b);
        glUniform3f(Loc(sceneProgram, "uCamera"), eye.x, eye.y, eye.z);
        // Must precede SetPointLights and the opaque pass, where pointCount selects the ground's
        // program.
        FindPointLights(eye);
        SetPointLights(sceneProgram);
        glUniform1i(Loc(sceneProgram, "uFog"), engine::RenderSettings::fog ? 1 : 0);
        glUniform3f(Loc(sceneProgram, "uFogColor"), fog.r, fog.g, fog.b);
        glUniform1f(Loc(sceneProgram, "uFogDensity"), engine::RenderSettings::fogDensity);
        glUniform1i(Loc(sceneProgram, "uTex"), 0);
        glActiveTexture(GL_TEXTURE0);

        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_CULL_FACE);  // models cull their own; all else but the opaque primitives keeps both sides
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        // Models (the view model, soldiers, houses, cover) before the renderer's own meshes: they
        // are nearer, and the ground comes last.
        models.Draw(ModelRenderer::Pass::Opaque, lighting, viewProj);
        MarkPass("models");
        gDrawCalls += models.drawCalls;
        models.drawCalls = 0;
        // DrawItem writes its uniforms into sceneProgram, and glUniform needs that program to be
        // the one in use, so it is bound again after the models.
        glUseProgram(sceneProgram);
        glActiveTexture(GL_TEXTURE0);
        // Closed primitives and the ground show their fronts only: clockwise on the screen in the
        // engine's left-handed axes. Cards keep both sides.
        glFrontFace(GL_CW);
        for (const Item& i : opaque) {
            if (IsCardPrimitive(i.renderer->mesh)) glDisable(GL_CULL_FACE); else glEnable(GL_CULL_FACE);
            DrawItem(i);
        }
        // Back to no culling and GL's default winding, since the blended items and sprites are
        // drawn from both sides.
        glDisable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        MarkPass("terrain and primitives");
        // The sky only where nothing opaque was drawn (and inside the scope's circle).
        if (!cam.clearDepthOnly && engine::RenderSettings::skybox) DrawSky(viewProj);
        MarkPass("sky");
        glEnable(GL_BLEND);
        // Blended surfaces test depth but do not write it, so a pane does not hide another one
        // drawn after it, nor the particles behind it.
        glDepthMask(GL_FALSE);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        models.Draw(ModelRenderer::Pass::Alpha, lighting, viewProj);
        gDrawCalls += models.drawCalls;
        models.drawCalls = 0;
        glUseProgram(sceneProgram);
        for (const Item& i : transparent) {
            glBlendFunc(GL_SRC_ALPHA, i.look.blend == Blend::Additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
            DrawItem(i);
        }
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glBindVertexArray(0);
        MarkPass("transparent");

        // Sprites in view: they read a copy of the depth drawn so far.
        bool soft = false;
        if (!(alphaSprites.empty() && additiveSprites.empty()) && DepthCopyTarget(width, height)) {
            GLint target = 0;
            glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
            int rect[4];
            SpritesRect(viewProj, vx, vy, vw, vh, rect);
            // A rectangle without width leaves no sprite pixel in the viewport, so no depth is
            // copied and the flag makes no difference.
            soft = rect[2] <= 0 || CopyDepth(target, rect[0], rect[1], rect[2], rect[3]);
            MarkPass("depth copy");
        }
        DrawParticlesAndLines(cam, viewProj, soft);
        MarkPass("particles and lines");

        // Outlines last and through everything: the see-through view shows marked objects behind walls.
        if (!outlines.empty()) {
            maskIntact = false;  // drawn without the depth test, over the mask too
            glUseProgram(sceneProgram);
            // Marked objects keep their full colour at any distance. The flag is set again from
            // RenderSettings when the next camera begins.
            glUniform1i(Loc(sceneProgram, "uFog"), 0);
            glDisable(GL_DEPTH_TEST);
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            for (const Item& i : outlines) DrawItem(i);
            glDisable(GL_BLEND);
            glBindVertexArray(0);
        }
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        models.Draw(ModelRenderer::Pass::Outline, lighting, viewProj);
        // The count was zeroed after the blended pass, so anything above 0 was drawn by the
        // outline pass and may cover the mask.
        if (models.drawCalls > 0) maskIntact = false;
        glDisable(GL_BLEND);
        gDrawCalls += models.drawCalls;
        models.drawCalls = 0;
        glDisable(GL_DEPTH_TEST);
        // Ends the scope's box; left on, it would clip the UI drawn next.
        glDisable(GL_SCISSOR_TEST);
        MarkPass("outlines");
    }

    static std::shared_ptr<engine::Material> DefaultMaterial() {
        static auto m = engine::Material::Create("Default-Material");
        return m;
    }

    // The zenith of the sky material: "_ZenithColor", else its tint, else its main colour.
    static Color SkyColor(const engine::Material& sky) {
        for (const char* p : {"_ZenithColor", "_SkyTint", "_Tint"})
            if (const Color* c = Property(sky, p)) return *c;
        return sky.color;
    }

    // Expects sceneProgram in use and unit 0 active. It sets the uniforms of one object, binds its
    // picture and draws it; blending, culling and depth are left as the caller set them.
    void DrawItem(const Item& i) {
        const engine::Transform& t = i.renderer->transform();
        const Matrix4x4 model = t.localToWorldMatrix();
        const Matrix4x4 inv = model.inverse();
        // The inverse transpose keeps normals upright under uneven scale.
        float normal[9];
        // normal is column-major, so [c * 3 + r] is column c, row r; filling it from inv(c, r)
        // transposes. With a scale of (2, 1, 1) a normal (1, 1, 0) becomes (0.5, 1, 0): a slope
        // stretched along x is flatter, so its normal leans toward y.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) normal[c * 3 + r] = inv(c, r);
        glUniformMatrix4fv(Loc(sceneProgram, "uModel"), 1, GL_FALSE, model.m);
        glUniformMatrix3fv(Loc(sceneProgram, "uNormalMat"), 1, GL_FALSE, normal);
        const Color c = SurfaceColor(*i.material);
        glUniform4f(Loc(sceneProgram, "uColor"), c.r, c.g, c.b, c.a);
        glUniform1i(Loc(sceneProgram, "uLit"), i.look.lit ? 1 : 0);
        glUniform1i(Loc(sceneProgram, "uTerrain"), i.terrain ? 1 : 0);
        if (i.terrain) {
            // The shader compares world heights, so the mesh's local extremes pass through the
            // object's matrix; without this, moved or scaled ground would get rock and snow at the
            // wrong levels.
            const Vector3 low = model.MultiplyPoint3x4({0, i.terrain->minY, 0});
            const Vector3 high = model.MultiplyPoint3x4({0, i.terrain->maxY, 0});
            glUniform2f(Loc(sceneProgram, "uTerrainY"), low.y, high.y);
            const Color* rock = Property(*i.material, "_RockColor");
            const Color* snow = Property(*i.material, "_SnowColor");
            const Color r = rock ? *rock : c, s = snow ? *snow : r;
            glUniform3f(Loc(sceneProgram, "uRockColor"), r.r, r.g, r.b);
            glUniform3f(Loc(sceneProgram, "uSnowColor"), s.r, s.g, s.b);
        }
        // A textured terrain takes its rock and snow pictures from beside its grass picture.
        const bool splat = i.terrain && !i.material->mainTexture.empty();
        // Lit, textured ground leaves here for its own programs. Unlit textured ground stays and
        // mixes the pictures in the fragment shader through uSplat.
        if (splat && i.look.lit) return DrawSplatTerrain(i, model, normal);
        glUniform1i(Loc(sceneProgram, "uSplat"), splat ? 1 : 0);
        if (splat) {
            BindSplatTextures(*i.material);
        } else {
            glBindTexture(GL_TEXTURE_2D, i.material->mainTexture.empty()
                                             ? white
                                             : Texture(i.material->mainTexture, [&] { return "material " + i.material->name; }));
        }
        glBindVertexArray(i.mesh->vao);
        glDrawElements(GL_TRIANGLES, i.mesh->count, GL_UNSIGNED_INT, nullptr);
        ++gDrawCalls;
    }

    // The lit, textured ground with its own programs: the grass-only triangles, then the rest.
    // The grass picture on unit 0, the rock and snow pictures beside it in its folder on 2 and 3.
    void BindSplatTextures(const engine::Material& m) {
        // The folder is what stands before the last slash: "ground/grass.png" leads to
        // "ground/rock.png". Without a slash find_last_of gives npos, npos + 1 wraps to 0 and the
        // folder is empty, so "rock.png" is used. The result is cached so that a steady frame
        // builds no paths.
        const std::string& grass = m.mainTexture;
        auto paths = splatPaths.find(grass);
        if (paths == splatPaths.end()) {
            const std::string folder = grass.substr(0, grass.find_last_of('/') + 1);
            paths = splatPaths.emplace(grass, std::array<std::string, 2>{folder + "rock.png", folder + "snow.png"}).first;
        }
        const auto user = [&] { return "material " + m.name; };
        // TiledTexture may create a texture on the active unit, so each unit is made active before
        // its picture is asked for. Unit 0 comes last and stays active, as later binds expect.
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, TiledTexture(paths->second[0], user));
        glActiveTexture(GL_TEXTURE3);
        glBindTexture(GL_TEXTURE_2D, TiledTexture(paths->second[1], user));
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, TiledTexture(grass, user));
    }

    // Draws the index buffer in the two parts that SplatWeights arranged, the first with the
    // one-picture program. viewProjNow, lighting and pointCount must belong to the current camera,
    // which DrawScene ensures before the opaque pass.
    void DrawSplatTerrain(const Item& i, const Matrix4x4& model, const float* normal) {
        BindSplatTextures(*i.material);
        glBindVertexArray(i.mesh->vao);
        const SceneLighting& l = lighting;
        for (int part = 0; part < 2; ++part) {
            const GLsizei first = part == 0 ? 0 : i.terrain->grassOnly;
            // With grassOnly 300 of 1200 indices, part 0 draws 0 to 299 and part 1 the 900 after
            // them. A part without triangles is skipped.
            const GLsizei count = part == 0 ? i.terrain->grassOnly : i.mesh->count - i.terrain->grassOnly;
            if (count <= 0) continue;
            // Index as Init filled it: 1 for grass only plus 2 for point lights, so bare grass in
            // a scene with lamps takes 3.
            const GLuint p = terrainPrograms[(part == 0 ? 1 : 0) + (pointCount > 0 ? 2 : 0)];
            glUseProgram(p);
            glUniformMatrix4fv(Loc(p, "uViewProj"), 1, GL_FALSE, viewProjNow.m);
            glUniformMatrix4fv(Loc(p, "uModel"), 1, GL_FALSE, model.m);
            glUniformMatrix3fv(Loc(p, "uNormalMat"), 1, GL_FALSE, normal);
            glUniform1i(Loc(p, "uTex"), 0);
            glUniform1i(Loc(p, "uRockTex"), 2);
            glUniform1i(Loc(p, "uSnowTex"), 3);
            glUniform3f(Loc(p, "uToLight"), l.toLight.x, l.toLight.y, l.toLight.z);
            glUniform3f(Loc(p, "uLightColor"), l.light.r, l.light.g, l.light.b);
            glUniform3f(Loc(p, "uAmbient"), l.ambient.r, l.ambient.g, l.ambient.b);
            glUniform3f(Loc(p, "uCamera"), l.eye.x, l.eye.y, l.eye.z);
            glUniform1i(Loc(p, "uFog"), l.fog ? 1 : 0);
            glUniform3f(Loc(p, "uFogColor"), l.fogColor.r, l.fogColor.g, l.fogColor.b);
            glUniform1f(Loc(p, "uFogDensity"), l.fogDensity);
            models.BindShadows(p);
            if (pointCount > 0) SetPointLights(p);
            // With an index buffer bound the last argument is an offset in bytes: index 300 lies
            // at byte 1200.
            glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT,
                           reinterpret_cast<const void*>(static_cast<uintptr_t>(first) * sizeof(uint32_t)));
            ++gDrawCalls;
        }
        glUseProgram(sceneProgram);
    }

    // ---- UI ----

    // A parallelogram given by its corners' mapping: local (u, v) in 0..1 of the element's rect.
    struct Frame {
        // origin is the bottom left corner, along and up are the whole edges from it, so a rotated
        // element needs no special case: At(0.5, 0.5) is its centre.
        Vector2 origin, along, up;
        Vector2 At(float u, float v) const { return origin + along * u + up * v; }
    };

    // Expects uiVao and uiProgram to be bound, as DrawUi does for the whole UI. verts holds four
    // floats per vertex, x, y, u, v; a texture of 0 stands for white, which gives a plain colour.
    void UiDraw(const float* verts, int count, GLenum mode, Color color, GLuint texture, bool coverage) {
        glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * 4 * sizeof(float)), verts, GL_STREAM_DRAW);
        glUniform4f(Loc(uiProgram, "uColor"), color.r, color.g, color.b, color.a);
        glUniform1i(Loc(uiProgram, "uCoverage"), coverage ? 1 : 0);
        glBindTexture(GL_TEXTURE_2D, texture ? texture : white);
        glDrawArrays(mode, 0, count);
        ++gDrawCalls;
    }

    // The region u0..u1 x v0..v1 of the frame, textured with the same region of the texture.
    void UiQuad(const Frame& f, float u0, float v0, float u1, float v1, Color color, GLuint texture) {
        // Position and texture share u and v, so a part of the frame shows the same part of the
        // picture: a horizontal fill of 0.3 crops the image to its left 30 percent and does not
        // squeeze it.
        const Vector2 a = f.At(u0, v0), b = f.At(u1, v0), c = f.At(u1, v1), d = f.At(u0, v1);
        const float verts[] = {a.x, a.y, u0, v0, b.x, b.y, u1, v0, c.x, c.y, u1, v1,
                               a.x, a.y, u0, v0, c.x, c.y, u1, v1, d.x, d.y, u0, v1};
        UiDraw(verts, 6, GL_TRIANGLES, color, texture, false);
    }

    // Filled clockwise from the top, as a radial reload ring fills.
    void UiRadial(const Frame& f, float amount, Color color, GLuint texture) {
        constexpr int kSteps = 72;
        // The number of steps shrinks with the arc, so the edge stays about equally fine: an
        // amount of 0.25 takes 18. At least one step keeps the fan a triangle for a tiny amount.
        const int steps = std::max(1, static_cast<int>(std::ceil(amount * kSteps)));
        scratch.assign({f.At(0.5f, 0.5f).x, f.At(0.5f, 0.5f).y, 0.5f, 0.5f});
        for (int i = 0; i <= steps; ++i) {
            const float a = amount * 2 * engine::Mathf::PI * static_cast<float>(i) / static_cast<float>(steps);
            const float dx = std::sin(a), dy = std::cos(a);
            // Stretches the direction until it meets the square's edge. At 45 degrees both parts
            // are 0.707, k is 0.707 and the point lands on the corner (1, 1).
            const float k = 0.5f / std::max(std::fabs(dx), std::fabs(dy));  // out to the rect's edge
            const float u = 0.5f + dx * k, v = 0.5f + dy * k;
            const Vector2 p = f.At(u, v);
            scratch.insert(scratch.end(), {p.x, p.y, u, v});
        }
        UiDraw(scratch.data(), static_cast<int>(scratch.size() / 4), GL_TRIANGLE_FAN, color, texture, false);
    }

    void UiImage(const engine::Image& img, const Frame& f) {
        const GLuint tex = Texture(img.sprite, [&] { return "Image on " + img.gameObject().path(); });
        if (img.type != engine::ImageType::Filled) return UiQuad(f, 0, 0, 1, 1, img.color, tex);
        const float a = img.fillAmount();
        if (a <= 0) return;
        switch (img.fillMethod) {
            case engine::FillMethod::Horizontal: return UiQuad(f, 0, 0, a, 1, img.color, tex);
            case engine::FillMethod::Vertical: return UiQuad(f, 0, 0, 1, a, img.color, tex);
            case engine::FillMethod::Radial360: return UiRadial(f, a, img.color, tex);
        }
    }

    void UiText(const engine::Text& text, const Frame& f, const engine::Rect& rect, float scale) {
        if (text.text.empty()) return;
        GLuint atlas = 0;
        // This size decides the bake here and is computed the same way for Layout below. The two
        // must agree, because the glyph coordinates fit only the atlas of the bake they came from.
        const float pixels = static_cast<float>(text.fontSize) * scale;
        const Font* font = FontNamed(text.font, [&] { return "Text on " + text.gameObject().path(); },
                                     Font::UsesLargeBake(pixels), atlas);
        if (!font) return;
        std::vector<GlyphQuad>& quads = glyphs;
        quads.clear();
        // Laid out in an upright rectangle at the origin, in pixels; the loop below divides by its
        // size and sends the corners through the frame, so rotated text follows its element.
        font->Layout(text.text, static_cast<float>(text.fontSize) * scale, {0, 0, rect.width, rect.height},
                     text.alignment, quads);
        if (quads.empty() || rect.width <= 0 || rect.height <= 0) return;
        scratch.clear();
        for (const GlyphQuad& q : quads) {
            const Vector2 a = f.At(q.x0 / rect.width, q.y0 / rect.height), b = f.At(q.x1 / rect.width, q.y0 / rect.height);
            const Vector2 c = f.At(q.x1 / rect.width, q.y1 / rect.height), d = f.At(q.x0 / rect.width, q.y1 / rect.height);
            scratch.insert(scratch.end(), {a.x, a.y, q.s0, q.t0, b.x, b.y, q.s1, q.t0, c.x, c.y, q.s1, q.t1,
                                           a.x, a.y, q.s0, q.t0, c.x, c.y, q.s1, q.t1, d.x, d.y, q.s0, q.t1});
        }
        const int count = static_cast<int>(scratch.size() / 4);
        // The shadow is drawn first so that the text covers it, and its alpha is multiplied by the
        // text's, so both fade out together.
        if (text.shadowColor.a > 0) {
            // The same glyphs moved by the offset (screen y runs up, as the canvas's does).
            const float dx = text.shadowOffset.x * scale, dy = text.shadowOffset.y * scale;
            for (size_t i = 0; i < scratch.size(); i += 4) {
                scratch[i] += dx;
                scratch[i + 1] += dy;
            }
            Color shade = text.shadowColor;
            shade.a *= text.color.a;
            UiDraw(scratch.data(), count, GL_TRIANGLES, shade, atlas, true);
            for (size_t i = 0; i < scratch.size(); i += 4) {
                scratch[i] -= dx;
                scratch[i + 1] -= dy;
            }
        }
        UiDraw(scratch.data(), count, GL_TRIANGLES, text.color, atlas, true);
    }

    // The ring between radii r0 and r1 round (cx, cy), u running 0 to 1 from inside out.
    void UiRing(float cx, float cy, float r0, float r1, Color color, GLuint texture) {
        constexpr int kSteps = 96;
        // Two vertices per step, inner then outer. Step 96 repeats the angle of step 0 and closes
        // the strip, so there are 97 pairs.
        scratch.clear();
        for (int i = 0; i <= kSteps; ++i) {
            const float a = 2 * engine::Mathf::PI * static_cast<float>(i) / kSteps;
            const float c = std::cos(a), s = std::sin(a);
            scratch.insert(scratch.end(), {cx + c * r0, cy + s * r0, 0.0f, 0.5f, cx + c * r1, cy + s * r1, 1.0f, 0.5f});
        }
        UiDraw(scratch.data(), static_cast<int>(scratch.size() / 4), GL_TRIANGLE_STRIP, color, texture, false);
    }

    void UiRect(float x0, float y0, float x1, float y1, Color color) {
        const float v[] = {x0, y0, 0, 0, x1, y0, 1, 0, x1, y1, 1, 1, x0, y0, 0, 0, x1, y1, 1, 1, x0, y1, 0, 1};
        UiDraw(v, 6, GL_TRIANGLES, color, 0, false);
    }

    void UiScope(const engine::ScopeOverlay& scope, Vector2 screen, float canvasScale) {
        float cx, cy, r;
        scope.Circle(screen.x, screen.y, canvasScale, cx, cy, r);
        if (r <= 0) return;
        // Width plus height is more than the diagonal, so the surround reaches past the corners:
        // 3000 against 2203 on a 1920 by 1080 screen.
        const float far = screen.x + screen.y;
        // The scene already drew this mask opaque black (DepthMask); blending it again over half the
        // screen would change no pixel.
        const bool masked = maskIntact && cx == scopeX && cy == scopeY && r == scopeR && scope.color == Color(0, 0, 0, 1);
        if (!masked) UiRing(cx, cy, r - 0.5f, far, scope.color, 0);
        // The rim darkens outward over the share given by vignette: with r 400 and 0.1 it runs
        // from radius 360, where the ramp's alpha is 0, to 400.
        UiRing(cx, cy, r * (1 - scope.vignette), r, Color(0, 0, 0, 0.92f), rampTexture);
        const Color ink = scope.reticleColor;
        const float thin = std::max(1.0f, std::round(1.5f * canvasScale)), thick = std::round(5 * canvasScale);
        UiRect(cx - r, cy - thin * 0.5f, cx + r, cy + thin * 0.5f, ink);
        UiRect(cx - thin * 0.5f, cy - r, cx + thin * 0.5f, cy + r, ink);
        // Heavy posts from the rim toward the middle, the top one left out so the target stays clear.
        const float post = r * 0.55f;
        UiRect(cx - r, cy - thick * 0.5f, cx - post, cy + thick * 0.5f, ink);
        UiRect(cx + post, cy - thick * 0.5f, cx + r, cy + thick * 0.5f, ink);
        UiRect(cx - thick * 0.5f, cy - r, cx + thick * 0.5f, cy - post, ink);
        // Dividing by one more than the number of dots keeps the last one off the post: with r 400
        // the post starts at 220, and 4 dots stand at 44, 88, 132 and 176.
        const float dot = std::max(2.0f, std::round(3.5f * canvasScale)), step = post / static_cast<float>(scope.milDots + 1);
        for (int k = 1; k <= scope.milDots; ++k) {
            const float d = step * static_cast<float>(k);
            for (const Vector2 at : {Vector2(cx + d, cy), Vector2(cx - d, cy), Vector2(cx, cy + d), Vector2(cx, cy - d)})
                UiRect(at.x - dot * 0.5f, at.y - dot * 0.5f, at.x + dot * 0.5f, at.y + dot * 0.5f, ink);
        }
    }

    // The scope's mask drawn into the depth buffer before the world (see kMaskVertex).
    void DepthMask(int vw, int vh) {
        // What follows covers the screen outside the circle with a ring: the inner edge is the
        // circle in NDC, the outer one lies at 4 units. It leaves black at the nearest depth, so
        // later passes that test with GL_LEQUAL fail there.
        if (scopeR <= 0) return;
        constexpr int kSteps = 96;
        std::vector<float>& v = scratch;
        v.clear();
        const float far = 4;  // NDC units: well past the screen's corners
        for (int i = 0; i <= kSteps; ++i) {
            const float a = 2 * engine::Mathf::PI * static_cast<float>(i) / kSteps;
            const float c = std::cos(a), s = std::sin(a);
            const float ix = (scopeX + c * scopeR) / static_cast<float>(vw) * 2 - 1;
            const float iy = (scopeY + s * scopeR) / static_cast<float>(vh) * 2 - 1;
            v.insert(v.end(), {ix, iy, c * far, s * far});
        }
        glUseProgram(maskProgram);
        glEnable(GL_DEPTH_TEST);
        // GL_ALWAYS makes the mask write its depth whatever was there; the depth test itself must
        // be on, because GL writes no depth with it off.
        glDepthFunc(GL_ALWAYS);
        glDepthMask(GL_TRUE);
        glBindVertexArray(skyVao);
        glBindBuffer(GL_ARRAY_BUFFER, skyVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(v.size() / 2));
        ++gDrawCalls;
        // The sky's triangle again for the sky pass.
        const float sky[] = {-1, -1, 3, -1, -1, 3};
        // Without this DrawSky would draw its three vertices from the ring, since it uploads
        // nothing itself.
        glBufferData(GL_ARRAY_BUFFER, sizeof sky, sky, GL_STATIC_DRAW);
        glBindVertexArray(0);
        glDepthFunc(GL_LEQUAL);
    }

    // The active scope overlay's circle for this frame, in screen pixels.
    void FindScope(int width, int height) {
        // Reset first, so a frame without an active scope leaves the radius at 0, which DrawScene
        // takes as no mask.
        scopeR = 0;
        const Vector2 screen{static_cast<float>(width), static_cast<float>(height)};
        for (engine::ScopeOverlay* s : engine::FindObjectsOfType<engine::ScopeOverlay>()) {
            if (!s->isActiveAndEnabled()) continue;
            const auto* rect = s->GetComponent<engine::RectTransform>();
            // The same scale as DrawUi passes to UiScope. UiScope compares the circles for
            // equality, so the two must be computed alike for the mask to be recognized.
            const float scale = rect ? rect->CanvasScale(screen) : 1.0f;
            s->Circle(screen.x, screen.y, scale, scopeX, scopeY, scopeR);
            return;
        }
    }

    // Widgets set up without art of their own still show where they are and what they hold.
    void UiWidgetLook(const engine::GameObject& g, const Frame& f) {
        if (g.GetComponent<engine::Graphic>() || !g.children().empty()) return;
        const Color track{0.25f, 0.25f, 0.25f, 0.9f}, fill{0.85f, 0.85f, 0.85f, 1}, mark{0.2f, 0.6f, 1, 1};
        if (auto* s = g.GetComponent<engine::Slider>(); s && s->isActiveAndEnabled()) {
            const float t = s->normalizedValue();
            if (!s->interactable) {
                // A gauge, not a control: a dark trough and a fill, no handle to grab.
                UiQuad(f, 0, 0, 1, 1, Color(0.04f, 0.05f, 0.06f, 0.75f), 0);
                const Color gauge = t > 0.5f ? Color(0.25f, 0.64f, 0.3f, 1) : t > 0.25f ? Color(0.95f, 0.69f, 0.2f, 1)
                                                                                       : Color(0.84f, 0.27f, 0.25f, 1);
                UiQuad(f, 0.01f, 0.15f, 0.01f + 0.98f * t, 0.85f, gauge, 0);
            } else if (s->vertical()) {
                // A rail with a wide knob; the fill runs from the value's start.
                const bool down = s->direction == engine::SliderDirection::TopToBottom;
                // Positions run from the bottom, so a slider from top to bottom is mirrored: a
                // value of 0.25 puts the knob at 0.75 and the fill from there to 1.
                const float at = down ? 1 - t : t;
                UiQuad(f, 0.36f, 0, 0.64f, 1, Color(0.05f, 0.07f, 0.09f, 0.6f), 0);
                UiQuad(f, 0.44f, down ? at : 0, 0.56f, down ? 1 : at, Color(0.95f, 0.69f, 0.2f, 0.9f), 0);
                UiQuad(f, 0.05f, std::max(0.0f, at - 0.045f), 0.95f, std::min(1.0f, at + 0.045f), fill, 0);
            } else {
                UiQuad(f, 0, 0.35f, 1, 0.65f, track, 0);
                UiQuad(f, 0, 0.35f, t, 0.65f, mark, 0);
                UiQuad(f, std::max(0.0f, t - 0.03f), 0, std::min(1.0f, t + 0.03f), 1, fill, 0);
            }
        } else if (auto* bar = g.GetComponent<engine::Scrollbar>(); bar && bar->isActiveAndEnabled()) {
            UiQuad(f, 0, 0, 1, 1, track, 0);
            // The handle moves in the room it leaves free: with size 0.2 and value 0.5 it starts
            // at 0.4 and ends at 0.6, and at value 1 it ends at the edge.
            const float start = bar->value() * (1 - bar->size());
            UiQuad(f, start, 0, start + bar->size(), 1, fill, 0);
        } else if (auto* t = g.GetComponent<engine::Toggle>(); t && t->isActiveAndEnabled()) {
            UiQuad(f, 0, 0, 1, 1, fill, 0);
            if (t->isOn()) UiQuad(f, 0.2f, 0.2f, 0.8f, 0.8f, mark, 0);
        } else if (auto* sel = g.GetComponent<engine::Selectable>(); sel && sel->isActiveAndEnabled()) {
            UiQuad(f, 0, 0, 1, 1, sel->interactable ? fill : track, 0);
        }
    }

    void DrawUi(int width, int height) {
        // Covers the whole target, whatever the last camera's viewport was, and sets the state
        // UiDraw counts on. The depth test is off, so the order of UiDrawOrder alone decides what
        // lies on top.
        glViewport(0, 0, width, height);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(uiProgram);
        glUniform2f(Loc(uiProgram, "uScreen"), static_cast<float>(width), static_cast<float>(height));
        glUniform1i(Loc(uiProgram, "uTex"), 0);
        glActiveTexture(GL_TEXTURE0);
        glBindVertexArray(uiVao);
        const Vector2 screen{static_cast<float>(width), static_cast<float>(height)};
        const engine::RectTransform* scissored = nullptr;
        for (const UiElement& e : UiDrawOrder()) {
            const engine::GameObject& g = *e.object;
            if (UiHiddenCheckMark(g)) continue;
            // The scissor box is touched only when the mask differs from the last element's. The
            // null start matches the scissor test being off, as DrawScene leaves it.
            if (e.mask != scissored) {
                scissored = e.mask;
                if (!e.mask) {
                    glDisable(GL_SCISSOR_TEST);
                } else {
                    const engine::Rect m = e.mask->GetWorldRect(screen);
                    const int x0 = static_cast<int>(std::floor(m.x)), y0 = static_cast<int>(std::floor(m.y));
                    const int x1 = static_cast<int>(std::ceil(m.x + m.width)), y1 = static_cast<int>(std::ceil(m.y + m.height));
                    glEnable(GL_SCISSOR_TEST);
                    glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
                }
            }
            const auto corners = UiCorners(*e.rect, screen);
            const Frame f{corners[0], corners[1] - corners[0], corners[3] - corners[0]};
            const engine::Rect rect = e.rect->GetWorldRect(screen);
            for (const auto& c : g.components()) {
                auto* graphic = dynamic_cast<engine::Graphic*>(c.get());
                if (!graphic || !graphic->isActiveAndEnabled()) continue;
                if (auto* img = dynamic_cast<engine::Image*>(graphic)) UiImage(*img, f);
                else if (auto* raw = dynamic_cast<engine::RawImage*>(graphic))
                    UiQuad(f, 0, 0, 1, 1, raw->color, Texture(raw->texture, [&] { return "RawImage on " + g.path(); }));
                else if (auto* text = dynamic_cast<engine::Text*>(graphic))
                    UiText(*text, f, rect, e.rect->CanvasScale(screen) * e.rect->ScaleInHierarchy().y);
                else if (auto* scope = dynamic_cast<engine::ScopeOverlay*>(graphic))
                    UiScope(*scope, screen, e.rect->CanvasScale(screen));
            }
            UiWidgetLook(g, f);
        }
        // The last element may have been masked; left on, its box would clip the drawing that
        // comes after the UI.
        glDisable(GL_SCISSOR_TEST);
        glBindVertexArray(0);
        glDisable(GL_BLEND);
    }

    // Keyed by the collider only to find its mesh again; never dereferenced.
    std::map<const engine::TerrainCollider*, TerrainMesh> terrains;
    // Kept between frames so a steady frame allocates nothing.
    std::vector<Item> opaque, transparent, outlines;
    std::vector<Sprite> alphaSprites, additiveSprites;
    std::vector<engine::Camera*> cameras;  // this frame's, kept to reuse its room
    std::vector<GlyphQuad> glyphs;          // one text's, likewise
    // The scene depth's copy with its framebuffer, both 0 until a frame has sprites. Size and
    // format say what it was made for, so DepthCopyTarget can tell when to replace it.
    GLuint depthFbo = 0, depthCopy = 0;
    int depthW = 0, depthH = 0;
    GLenum depthFormat = 0;
    bool softUnavailable = false;
    SceneLighting lighting;  // of the camera being drawn
    Matrix4x4 viewProjNow;
};

GlRenderer::GlRenderer() : impl_(new Impl) {}
// Impl has no destructor that deletes its GL objects; Shutdown does that and has to run first,
// with the context current.
GlRenderer::~GlRenderer() { delete impl_; }

// Builds the programs first and then the textures, primitives and vertex arrays. It stops at the
// first failure with the reason in err; the names made so far stay in Impl, where Shutdown finds
// them.
bool GlRenderer::Init(std::string& err) {
    Impl& r = *impl_;
    r.sceneProgram = LinkProgram(kSceneVertex, std::string(kSceneFragmentHead) + kPointLightsGlsl + kShadowGlsl + kSceneFragmentBody, err);
    if (!r.sceneProgram) return false;
    for (int v = 0; v < 4; ++v) {
        // v counts through the variants as two bits: 0 mixed, 1 grass only, 2 mixed with lamps, 3
        // grass only with lamps. DrawSplatTerrain builds the same index.
        const bool grassOnly = v & 1, points = v & 2;
        std::string defines = "#version 300 es\n";
        if (grassOnly) defines += "#define GRASS_ONLY\n";
        if (points) defines += "#define POINT_LIGHTS\n";
        // The lamp code is left out of variants without POINT_LIGHTS because it reads vWorld,
        // which those do not declare.
        const std::string fs = defines + kTerrainFragmentHead + (points ? kPointLightsGlsl : "") + kShadowFragmentGlsl +
                               kTerrainFragmentBody;
        const std::string vs = defines + kTerrainVertexHead + kShadowVertexGlsl + kTerrainVertexBody;
        r.terrainPrograms[v] = LinkProgram(vs, fs, err);
        if (!r.terrainPrograms[v]) return false;
    }
    r.uiProgram = LinkProgram(kUiVertex, kUiFragment, err);
    if (!r.uiProgram) return false;
    r.skyProgram = LinkProgram(kSkyVertex, std::string("#version 300 es\n") + kSkyFragment, err);
    if (!r.skyProgram) return false;
    r.starsProgram = LinkProgram(kSkyVertex, std::string("#version 300 es\n#define STARS\n") + kSkyFragment, err);
    if (!r.starsProgram) return false;
    r.fxProgram = LinkProgram(kFxVertex, kFxFragment, err);
    if (!r.fxProgram) return false;
    r.maskProgram = LinkProgram(kMaskVertex, kMaskFragment, err);
    if (!r.maskProgram) return false;
    {
        unsigned char ramp[64 * 4];
        for (int i = 0; i < 64; ++i) {
            const float t = static_cast<float>(i) / 63.0f;
            ramp[i * 4] = ramp[i * 4 + 1] = ramp[i * 4 + 2] = 255;
            // The power makes the alpha rise slowly at first: 0 at i = 0, 75 at i = 32 and 255 at
            // i = 63.
            ramp[i * 4 + 3] = static_cast<unsigned char>(std::lround(255 * std::pow(t, 1.8f)));
        }
        r.rampTexture = r.MakeTexture(64, 1, GL_RGBA, ramp);
    }
    if (!r.models.Init(err)) return false;
    // Lets ModelRenderer turn picture bytes held in memory into textures with this file's copy of
    // stb_image. It captures Impl by reference, which holds as models is a member of it. A result
    // of 0 means the bytes could not be decoded.
    r.models.decodeImage = [&r](const std::vector<unsigned char>& bytes) -> GLuint {
        int w = 0, h = 0, n = 0;
        stbi_set_flip_vertically_on_load(1);
        unsigned char* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 4);
        if (!pixels) return 0;
        const GLuint t = r.MakeTexture(w, h, GL_RGBA, pixels);
        stbi_image_free(pixels);
        return t;
    };
    for (const char* p : {"Cube", "Sphere", "Capsule", "Cylinder", "Plane", "Quad"}) r.Upload(p);
    const unsigned char white[4] = {255, 255, 255, 255};
    r.white = r.MakeTexture(1, 1, GL_RGBA, white);
    glGenVertexArrays(1, &r.uiVao);
    glGenBuffers(1, &r.uiVbo);
    glBindVertexArray(r.uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, r.uiVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), reinterpret_cast<void*>(2 * sizeof(float)));
    // The corners at 3 lie outside the viewport, and the long side passes through (1, 1), so the
    // square from -1 to 1 is covered without a seam.
    const float sky[] = {-1, -1, 3, -1, -1, 3};  // one triangle over the whole viewport
    glGenVertexArrays(1, &r.skyVao);
    glGenBuffers(1, &r.skyVbo);
    glBindVertexArray(r.skyVao);
    glBindBuffer(GL_ARRAY_BUFFER, r.skyVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof sky, sky, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glGenVertexArrays(1, &r.fxVao);
    glGenBuffers(1, &r.fxVbo);
    glBindVertexArray(r.fxVao);
    glBindBuffer(GL_ARRAY_BUFFER, r.fxVbo);
    // The attributes start at bytes 0, 12 and 28 of a vertex of 40 bytes, in the order PushVertex
    // writes them.
    const GLsizei fxStride = Impl::kFxStride * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, fxStride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, fxStride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, fxStride, reinterpret_cast<void*>(7 * sizeof(float)));
    glBindVertexArray(0);
    return true;
}

// Frees the pictures loaded through Texture and counts them; each loads again at its next use.
// Failed entries stay, so their error is not logged again. Tiled ground pictures, font atlases and
// model textures are not touched.
int GlRenderer::ReleaseTextures() {
    Impl& r = *impl_;
    int released = 0;
    for (auto it = r.textures.begin(); it != r.textures.end();) {
        if (!it->second) {
            ++it;
            continue;
        }
        glDeleteTextures(1, &it->second);
        ++released;
        it = r.textures.erase(it);
    }
    return released;
}

// Needs the GL context still current. Names are set to 0 and caches emptied once deleted, so a
// second call finds none of the objects listed here.
void GlRenderer::Shutdown() {
    Impl& r = *impl_;
    for (auto& [name, m] : r.meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    r.meshes.clear();
    for (auto& [collider, t] : r.terrains) {
        Impl::Free(t.mesh);
        if (t.splatVbo) glDeleteBuffers(1, &t.splatVbo);
    }
    r.terrains.clear();
    for (auto& [path, t] : r.textures)
        if (t) glDeleteTextures(1, &t);
    r.textures.clear();
    for (auto& [path, t] : r.tiledTextures)
        if (t) glDeleteTextures(1, &t);
    r.tiledTextures.clear();
    r.models.Shutdown();
    r.FreeDepthCopy();
    for (auto& [path, t] : r.fontAtlases) glDeleteTextures(2, t.data());
    r.fontAtlases.clear();
    r.fonts.clear();
    if (r.white) glDeleteTextures(1, &r.white);
    if (r.uiVao) glDeleteVertexArrays(1, &r.uiVao);
    if (r.uiVbo) glDeleteBuffers(1, &r.uiVbo);
    if (r.sceneProgram) glDeleteProgram(r.sceneProgram);
    if (r.uiProgram) glDeleteProgram(r.uiProgram);
    for (GLuint* vao : {&r.skyVao, &r.fxVao})
        if (*vao) glDeleteVertexArrays(1, vao);
    for (GLuint* vbo : {&r.skyVbo, &r.fxVbo})
        if (*vbo) glDeleteBuffers(1, vbo);
    for (GLuint* p : {&r.skyProgram, &r.starsProgram, &r.fxProgram, &r.maskProgram, &r.terrainPrograms[0], &r.terrainPrograms[1],
                      &r.terrainPrograms[2], &r.terrainPrograms[3]})
        if (*p) glDeleteProgram(*p);
    for (GLuint& p : r.terrainPrograms) p = 0;
    if (r.rampTexture) glDeleteTextures(1, &r.rampTexture);
    r.maskProgram = r.rampTexture = 0;
    r.white = r.uiVao = r.uiVbo = r.sceneProgram = r.uiProgram = 0;
    r.skyVao = r.skyVbo = r.fxVao = r.fxVbo = r.skyProgram = r.starsProgram = r.fxProgram = 0;
}

int GlRenderer::drawCalls() { return gDrawCalls; }
void GlRenderer::SetPassTiming(bool on) {
    gPassTiming = on;
    gPassTimes.clear();
}
const std::vector<GlRenderer::PassTime>& GlRenderer::passTimes() { return gPassTimes; }

// Charges the time since the previous mark to name, so it is called after a pass and not before
// it. glFinish waits for the GPU, without which little more than the queuing of commands would be
// measured; it also slows the frame, hence the early return when timing is off. The pointer is
// stored, so name should be a string literal.
void MarkPass(const char* name) {
    if (!gPassTiming) return;
    glFinish();
    const auto now = std::chrono::steady_clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - gPassStart).count();
    gPassStart = now;
    for (auto& p : gPassTimes)
        if (std::strcmp(p.name, name) == 0) {
            p.ms += ms;
            return;
        }
    gPassTimes.push_back({name, ms});
}

// Draws one frame into the framebuffer that is bound, which lets Capture reuse it. The scope is
// found before the cameras, as DrawScene masks by it, terrains are swept after the last camera,
// and the UI comes on top.
void GlRenderer::Draw(int width, int height) {
    gDrawCalls = 0;
    if (gPassTiming) {
        glFinish();
        gPassTimes.clear();
        gPassStart = std::chrono::steady_clock::now();
    }
    std::vector<engine::Camera*>& cams = impl_->cameras;
    cams.clear();
    engine::World::Get().ForEachObject(
        [&](engine::GameObject& g) {
            g.ForEachComponent<engine::Camera>([&](engine::Camera& c) {
                if (c.isActiveAndEnabled()) cams.push_back(&c);
            });
        },
        false);
    // Lower depth draws first and so lies beneath. Cameras of equal depth keep the order in which
    // the world lists them.
    std::stable_sort(cams.begin(), cams.end(), [](const engine::Camera* a, const engine::Camera* b) { return a->depth < b->depth; });
    // Nothing clears the screen when no camera draws: show black, not last frame.
    if (cams.empty() || cams.front()->clearDepthOnly) {
        glViewport(0, 0, width, height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    impl_->FindScope(width, height);
    impl_->maskIntact = false;
    for (engine::Camera* c : cams) impl_->DrawScene(*c, width, height);
    impl_->DropUnseenTerrains();
    impl_->DrawUi(width, height);
    MarkPass("hud");
}
// Draws a frame into a temporary framebuffer and returns it as RGBA rows from the top down. It
// runs the full Draw, so drawCalls and passTimes afterwards describe the capture. rgba is written
// only on success.
bool GlRenderer::Capture(int width, int height, std::vector<unsigned char>& rgba, std::string& err) {
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    if (width <= 0 || height <= 0 || width > maxSize || height > maxSize) {
        err = "a capture of " + std::to_string(width) + "x" + std::to_string(height) + " is beyond the GPU's " +
              std::to_string(maxSize) + " pixels";
        return false;
    }
    GLuint fbo = 0, color = 0, depth = 0;
    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(1, &color);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (ok) {
        // The layout and the cameras' aspect follow the capture's size while it is drawn.
        const int savedW = engine::Screen::width, savedH = engine::Screen::height;
        engine::Screen::width = width;
        engine::Screen::height = height;
        Draw(width, height);
        engine::Screen::width = savedW;
        engine::Screen::height = savedH;
        std::vector<unsigned char> bottomUp(static_cast<size_t>(width) * height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
        rgba.resize(bottomUp.size());
        // GL hands out the bottom row first; output row y comes from row height - 1 - y, so row 0
        // of 1080 is read row 1079.
        const size_t row = static_cast<size_t>(width) * 4;
        for (int y = 0; y < height; ++y)
            std::copy_n(bottomUp.data() + (height - 1 - y) * row, row, rgba.data() + y * row);
        // The screen is opaque; blending leaves partial alpha behind translucent widgets, which
        // would show the picture through whatever a viewer puts under it.
        for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    } else {
        err = "the off-screen framebuffer is incomplete";
    }
    // Binds framebuffer 0, the default one, on success and on an incomplete framebuffer alike. A
    // caller that had another framebuffer bound has to bind it again.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteRenderbuffers(1, &color);
    glDeleteRenderbuffers(1, &depth);
    glDeleteFramebuffers(1, &fbo);
    return ok;
}

} // namespace backend::gl
