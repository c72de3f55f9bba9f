// The windowed renderer: one 1280x720 frame of a busy outdoor scene (terrain, 30 props, 20 capsule
// soldiers, smoke, a tracer, the sky, fog) under a HUD of 30 widgets. Needs a display with OpenGL
// ES 3.0 (run under tests/scripts/with-xvfb.sh); without one it skips and says why.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "BenchFigures.h"
#include "BenchWorld.h"
#include "core/Constants.h"
#include "frontend/LevelSelectionController.h"
#include "input/InputControl.h"
#include "platform/backend/SdlBackend.h"
#include "platform/backend/gl/GlRenderer.h"
#include "platform/engine/Assets.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Collider.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/Light.h"
#include "platform/engine/render/LineRenderer.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/render/ParticleSystem.h"
#include "platform/engine/render/RenderSettings.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"

using namespace engine;

namespace {

// Adds one object drawn with the named mesh. The material is held by shared pointer, so callers
// choose between giving each object its own and passing one to many.
MeshRenderer* Mesh(const char* name, const char* mesh, Vector3 position, Vector3 scale, std::shared_ptr<Material> m) {
    GameObject* g = CreateGameObject(name);
    g->transform().SetPosition(position);
    g->transform().SetLocalScale(scale);
    auto* r = g->AddComponent<MeshRenderer>();
    r->mesh = mesh;
    r->SetSharedMaterial(std::move(m));
    return r;
}

// The shader's name also serves as the material's name.
std::shared_ptr<Material> Colour(const char* shader, Color c) {
    auto m = Material::Create(shader, shader);
    m->color = c;
    return m;
}

// Fills the world that BM_RenderFrame has just reset. The terrain's height function comes before
// the props, soldiers, smoke and tracer, because all of them take their height from it.
void BuildScene() {
    GameObject* camObj = CreateGameObject("Main Camera");
    camObj->tag = "MainCamera";
    camObj->transform().SetPositionAndRotation({0, 38, -40}, Quaternion::Euler(15, 0, 0));
    camObj->AddComponent<Camera>();
    GameObject* sun = CreateGameObject("Sun");
    sun->transform().SetEulerAngles({50, -30, 0});
    sun->AddComponent<Light>()->type = LightType::Directional;

    auto sky = Material::Create("day", "Skybox/Gradient");
    sky->SetColor("_HorizonColor", {0.85f, 0.9f, 1, 1});
    sky->SetColor("_ZenithColor", {0.2f, 0.4f, 0.85f, 1});
    RenderSettings::skybox = sky;
    RenderSettings::fog = true;
    RenderSettings::fogColor = {0.8f, 0.85f, 0.9f, 1};
    RenderSettings::fogDensity = 0.004f;

    // 129 x 129 rolling hills, 200 m on a side; Ground(x, z) is their height in metres.
    auto hill = [](int x, int z) {
        // Height as a fraction of the terrain's 30 m. The waves add at most 0.25 + 0.2 to either
        // side of 0.5, so it stays within 0.05 to 0.95. The hills therefore lie between 1.5 and
        // 28.5 m, below the camera at 38 m.
        return 0.5f + 0.25f * std::sin(static_cast<float>(x) * 0.11f) * std::cos(static_cast<float>(z) * 0.07f) +
               0.2f * std::sin(static_cast<float>(x + z) * 0.03f);
    };
    auto Ground = [&](float x, float z) {
        // Undoes the terrain's offset of (-100, -50) and its spacing of 200 / 128 m to find the
        // grid sample: x = -40 gives 38.4, cut to 38. There is no blending between samples, so on
        // a slope an object can sit slightly off the surface. The constants repeat the position,
        // size and resolution set below and must change together with them.
        return 30 * hill(static_cast<int>((x + 100) / 200 * 128), static_cast<int>((z + 50) / 200 * 128));
    };
    GameObject* hills = CreateGameObject("Terrain");
    // Kept inactive until the resolution, size, heights and material are all in place, so that no
    // component has to start on a half-filled terrain.
    hills->SetActive(false);
    hills->transform().SetPosition({-100, 0, -50});
    auto* t = hills->AddComponent<TerrainCollider>();
    t->resolution = 129;
    t->size = {200, 30, 200};
    // Row by row with x running fastest, so sample (x, z) lands at index z * 129 + x: (2, 1) is
    // number 131. The loops have to match the resolution, giving 129 * 129 = 16641 heights.
    for (int z = 0; z < 129; ++z)
        for (int x = 0; x < 129; ++x)
            t->heights.push_back(hill(x, z));
    auto ground = Colour("Standard", {0.3f, 0.55f, 0.25f, 1});
    ground->SetColor("_RockColor", {0.5f, 0.45f, 0.4f, 1});
    ground->SetColor("_SnowColor", {0.95f, 0.95f, 1, 1});
    auto* tr = hills->AddComponent<MeshRenderer>();
    tr->mesh = MeshRenderer::kTerrain;
    tr->SetSharedMaterial(ground);
    hills->SetActive(true);

    const char* shapes[] = {"Cube", "Sphere", "Cylinder"};
    // Three rows of ten, 9 m apart in x and 12 m in z, with the shapes taking turns. Prop 17 is a
    // cylinder at x = -40 + 7 * 9 = 23, z = 10 + 12 = 22. Each prop gets a material of its own,
    // although the colour is the same.
    for (int i = 0; i < 30; ++i) {
        const float x = -40 + static_cast<float>(i % 10) * 9, z = 10 + static_cast<float>(i / 10) * 12;
        Mesh("Prop", shapes[i % 3], {x, Ground(x, z) + 1, z}, {2, 2, 2}, Colour("Standard", {0.6f, 0.5f, 0.4f, 1}));
    }
    // One material for all twenty soldiers, unlike the props, so the frame holds both shared and
    // separate materials.
    auto uniform = Colour("Standard", {0.35f, 0.4f, 0.3f, 1});
    for (int i = 0; i < 20; ++i) {
        const float x = -30 + static_cast<float>(i) * 3, z = 30 + static_cast<float>(i % 4) * 5;
        Mesh("Soldier", "Capsule", {x, Ground(x, z) + 1, z}, {1, 1, 1}, uniform);
    }

    for (int i = 0; i < 2; ++i) {
        GameObject* smoke = CreateGameObject("Smoke");
        smoke->transform().SetPositionAndRotation({-5 + 10.0f * i, Ground(-5 + 10.0f * i, 15) + 1, 15}, Quaternion::Euler(-90, 0, 0));
        auto* ps = smoke->AddComponent<ParticleSystem>();
        // Longer than the warm-up in BM_RenderFrame, whose 30 steps of 1/60 s make half a second,
        // so the smoke has not reached the end of its life when the timing starts.
        ps->startLifetime = 3;
        ps->startSize = 1.5f;
        ps->startSpeed = 2;
        ps->startColor = {0.8f, 0.8f, 0.8f, 0.5f};
        ps->maxParticles = 200;
        // The burst stays under the cap of 200, so the two emitters start with 300 particles
        // together.
        ps->Emit(150);
    }
    auto* line = CreateGameObject("Tracer")->AddComponent<LineRenderer>();
    line->SetPosition(0, {1, 37, -38});
    line->SetPosition(1, {10, Ground(10, 40) + 1, 40});
    line->color = {1, 0.9f, 0.5f, 1};

    GameObject* canvas = CreateGameObject("Canvas");
    canvas->AddComponent<RectTransform>();
    // Sizes and positions below are plain pixels, laid out for the 1280x720 window. The last
    // column ends at 20 + 9 * 120 + 100 = 1200 and the last row at 20 + 2 * 220 + 40 = 500, so
    // every widget is inside the picture.
    canvas->AddComponent<Canvas>()->uiScaleMode = CanvasScaleMode::ConstantPixelSize;
    for (int i = 0; i < 30; ++i) {
        GameObject* w = CreateGameObject("Widget");
        w->transform().SetParent(&canvas->transform(), false);
        auto* rt = w->AddComponent<RectTransform>();
        // With anchors and pivot all at (0, 0), anchoredPosition is the distance from the canvas
        // corner to the same corner of the widget.
        rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
        rt->anchoredPosition = {20 + static_cast<float>(i % 10) * 120, 20 + static_cast<float>(i / 10) * 220};
        rt->sizeDelta = {100, 40};
        // Every third widget is text: 10 texts and 20 half-transparent images.
        if (i % 3 == 0) {
            auto* text = w->AddComponent<Text>();
            text->text = "Score 1234";
            text->fontSize = 18;
        } else {
            w->AddComponent<Image>()->color = {0, 0, 0, 0.5f};
        }
    }
}

void BM_RenderFrame(benchmark::State& state) {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    // An empty variable counts as unset, and either of the two is enough to go on.
    if (!(x && *x) && !(w && *w)) {
        state.SkipWithError("no display (DISPLAY and WAYLAND_DISPLAY unset); run under tests/scripts/with-xvfb.sh");
        benchfig::Skip("rendered 1280x720 frame", "no display");
        return;
    }
    // Clears whatever an earlier run left in these globals, so that the frame holds only what
    // BuildScene adds.
    World::Get().Reset();
    RenderSettings::Reset();
    backend::WindowOptions options;
    options.width = 1280;
    options.height = 720;
    options.hidden = true;
    options.audio = false;
    std::string err;
    if (!backend::SdlBackend::Open(options, err)) {
        state.SkipWithError(("no window with OpenGL ES 3.0: " + err).c_str());
        benchfig::Skip("rendered 1280x720 frame", "no window with OpenGL ES 3.0");
        return;
    }
    BuildScene();
    // Starts the objects, builds the terrain mesh once and lets the smoke spread.
    for (int i = 0; i < 30; ++i) backend::SdlBackend::Step(1.0 / 60);
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // Draws without stepping the engine, so the measured time has no simulation step from this
        // loop in it.
        backend::SdlBackend::RenderNow();
        glFinish();  // the GPU's work, not only its queueing
    }
    // Asked while the window is still open, because glGetString needs a current context. It may
    // return null, hence the "?" in the report.
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    benchfig::Report("rendered 1280x720 frame",
                     std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() /
                         static_cast<double>(state.iterations()),
                     "ms", std::string("report (") + (renderer ? renderer : "?") + ")");
    state.counters["width"] = Screen::width;
    state.counters["height"] = Screen::height;
    backend::SdlBackend::Close();
    World::Get().Reset();
    RenderSettings::Reset();
}
// A fixed count: under load an open-ended run may go on settling for minutes.
BENCHMARK(BM_RenderFrame)->Iterations(60)->Unit(benchmark::kMillisecond)->UseRealTime();

// The busiest Mountain level as a player sees it: configuration 14 of "GamePlay" with its HUD,
// first at the start and then through the scope (range(0) 1).
void BM_MountainLevelFrame(benchmark::State& state) {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    if (!(x && *x) && !(w && *w)) {
        state.SkipWithError("no display (DISPLAY and WAYLAND_DISPLAY unset); run under tests/scripts/with-xvfb.sh");
        return;
    }
    BenchWorld world("render");
    // LONGSHOT_BENCH_ASSETS: another checkout's assets, to hold one build's frame against another's.
    const char* assets = std::getenv("LONGSHOT_BENCH_ASSETS");
    Assets::SetRoot(assets && *assets ? std::filesystem::path(assets)
                                      : std::filesystem::path(LONGSHOT_SOURCE_DIR) / "assets");
    backend::WindowOptions options;
    options.width = 1280;
    options.height = 720;
    options.hidden = true;
    options.audio = false;
    options.scripted = true;
    std::string err;
    if (!backend::SdlBackend::Open(options, err)) {
        state.SkipWithError(("no window with OpenGL ES 3.0: " + err).c_str());
        return;
    }
    // The reset has to come before the choices below, or it would wipe them out.
    game::Constants::ResetToInitialValues();
    game::Constants::modeSelected = "Mountain";
    game::Constants::mountainLevelSelected = 14;
    game::Constants::levelSelected = 14;
    // Takes no arguments, so the mode and level it works from have to be set by now.
    game::LevelSelectionController::NumberOfEnemiesMountainsLevel();
    if (!SceneManager::LoadSceneNow("GamePlay", err)) {
        // From here on the window is open, so this early exit has to close it, unlike the ones
        // above.
        backend::SdlBackend::Close();
        state.SkipWithError(err.c_str());
        return;
    }
    // Three seconds of game time, so that the start of the level is over before anything is
    // measured.
    for (int i = 0; i < 180; ++i) Engine::Frame(1.0 / 60);
    if (state.range(0) == 1) {
        if (auto* input = game::InputControl::instance.get()) input->Zoom(true);
        // One more second for the view to settle after the zoom.
        for (int i = 0; i < 60; ++i) Engine::Frame(1.0 / 60);
    }
    backend::SdlBackend::RenderNow();  // builds the terrain, loads the pictures and bakes the fonts
    glFinish();
    // Read after the first drawn frame, so its one-time loading and baking do not count towards a
    // steady frame.
    const long long allocationsBefore = gAllocations.load();
    for (auto _ : state) {
        backend::SdlBackend::RenderNow();
        glFinish();
    }
    // Heap allocations of a steady drawn frame (the GL driver's own included).
    state.counters["allocs_per_frame"] = static_cast<double>(gAllocations.load() - allocationsBefore) /
                                         static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["draw_calls"] = backend::gl::GlRenderer::drawCalls();
    // Where the time goes: a few more frames finished pass by pass (LONGSHOT_BENCH_PASSES=1).
    if (const char* passes = std::getenv("LONGSHOT_BENCH_PASSES"); passes && *passes == '1') {
        constexpr int kFrames = 10;
        std::map<std::string, std::vector<double>> times;
        // The map sorts its keys by name; this list keeps the passes in the order they first
        // appeared, for printing.
        std::vector<std::string> order;
        backend::gl::GlRenderer::SetPassTiming(true);
        for (int i = 0; i < kFrames; ++i) {
            backend::SdlBackend::RenderNow();
            for (const auto& p : backend::gl::GlRenderer::passTimes()) {
                // Has to be tested before the next line, whose operator[] creates the entry.
                if (!times.count(p.name)) order.emplace_back(p.name);
                times[p.name].push_back(p.ms);
            }
        }
        // The switch is static and would otherwise stay on for the scoped run that follows the
        // start view.
        backend::gl::GlRenderer::SetPassTiming(false);
        std::printf("passes of the %s frame (median of %d frames, ms):\n", state.range(0) == 1 ? "scoped" : "start", kFrames);
        for (const std::string& name : order) {
            auto& v = times[name];
            std::sort(v.begin(), v.end());
            // With ten samples this is v[5], the upper of the two middle values. A name enters the
            // list together with its first sample, so v is never empty.
            std::printf("  %-36s %7.2f\n", name.c_str(), v[v.size() / 2]);
        }
    }
    backend::SdlBackend::Close();
}
// Argument 0 measures the start view and 1 the scoped one; each run opens its own window and loads
// the level anew.
BENCHMARK(BM_MountainLevelFrame)->Arg(0)->Arg(1)->Iterations(30)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

LONGSHOT_BENCH_MAIN("bench_render")
