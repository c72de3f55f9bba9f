// The windowed backend drawing a real frame. Needs a display with OpenGL ES 3.0 (Xvfb will do):
// without one the tests skip, unless LONGSHOT_REQUIRE_DISPLAY is set (the Xvfb run in CI), when
// a window that does not open is a failure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "EngineTestSupport.h"
#include "TestDataDir.h"
#include "platform/backend/SdlBackend.h"
#include <SDL.h>

#include "platform/engine/Application.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Collider.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/ScreenCapture.h"
#include "platform/engine/audio/AudioMixer.h"
#include "platform/engine/Transform.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/Light.h"
#include "platform/engine/render/LineRenderer.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/render/ParticleSystem.h"
#include "platform/engine/render/RenderSettings.h"
#include "platform/engine/SceneManager.h"
#include "core/Constants.h"
#include "frontend/LevelSelectionController.h"
#include "input/InputControl.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace {

namespace fs = std::filesystem;
const fs::path kFixtures = fs::path(LONGSHOT_SOURCE_DIR) / "tests/fixtures/backend";

struct Pixel {
    int r, g, b;
};

class WindowedBackend : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        const bool required = std::getenv("LONGSHOT_REQUIRE_DISPLAY") != nullptr;
        const char* x = std::getenv("DISPLAY");
        const char* w = std::getenv("WAYLAND_DISPLAY");
        if (!(x && *x) && !(w && *w)) {
            if (required) FAIL() << "LONGSHOT_REQUIRE_DISPLAY is set but there is no DISPLAY";
            GTEST_SKIP() << "no display (DISPLAY and WAYLAND_DISPLAY unset); run under xvfb-run to draw";
        }
        savedRoot = engine::Assets::Root();
        engine::Assets::SetRoot(kFixtures);
        backend::WindowOptions options;
        options.width = 320;
        options.height = 240;
        options.hidden = true;
        options.audio = false;
        options.inputMap = (fs::path(LONGSHOT_SOURCE_DIR) / "assets/input.json").string();
        std::string err;
        enginetest::LogCapture log;
        log.Start();
        const bool opened = backend::SdlBackend::Open(options, err);
        openLog = log.lines;
        if (!opened) {
            if (required) FAIL() << err;
            GTEST_SKIP() << "no window with OpenGL ES 3.0: " << err;
        }
        out = shots / "frame.png";
    }
    void TearDown() override {
        backend::SdlBackend::Close();
        if (!savedRoot.empty()) engine::Assets::SetRoot(savedRoot);
        engine::ScreenCapture::Reset();
        EngineTest::TearDown();
    }

    // Draws one frame of the scene and reads it back through a screen capture.
    void Capture(int superSize) {
        ASSERT_TRUE(engine::ScreenCapture::Request(out, superSize));
        ASSERT_TRUE(backend::SdlBackend::Step(1.0 / 60));
        int n = 0;
        unsigned char* data = stbi_load(out.string().c_str(), &width, &height, &n, 3);
        ASSERT_NE(data, nullptr) << "no PNG at " << out;
        pixels.assign(data, data + static_cast<size_t>(width) * height * 3);
        stbi_image_free(data);
    }
    // x, y in pixels from the top left, as the PNG stores them.
    Pixel At(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * width + x) * 3;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    // The pixel where cam sees a world point.
    Pixel Seen(const engine::Camera& cam, engine::Vector3 world) const {
        const engine::Vector3 sp = cam.WorldToScreenPoint(world);
        return At(static_cast<int>(sp.x), height - 1 - static_cast<int>(sp.y));
    }

    // A camera at position looking along the Euler angles, over a flat background.
    static engine::Camera* MakeCamera(engine::Vector3 position, engine::Vector3 euler = {},
                                      engine::Color background = {0, 0, 1, 1}) {
        engine::GameObject* g = engine::CreateGameObject("Camera");
        g->tag = "MainCamera";
        g->transform().SetPositionAndRotation(position, engine::Quaternion::Euler(euler));
        auto* cam = g->AddComponent<engine::Camera>();
        cam->backgroundColor = background;
        return cam;
    }
    static engine::MeshRenderer* MakeMesh(const char* name, const char* mesh, engine::Vector3 position,
                                          engine::Vector3 scale, std::shared_ptr<engine::Material> material) {
        engine::GameObject* g = engine::CreateGameObject(name);
        g->transform().SetPosition(position);
        g->transform().SetLocalScale(scale);
        auto* r = g->AddComponent<engine::MeshRenderer>();
        r->mesh = mesh;
        r->SetSharedMaterial(std::move(material));
        return r;
    }
    static std::shared_ptr<engine::Material> Colour(const char* shader, engine::Color c) {
        auto m = engine::Material::Create(shader, shader);
        m->color = c;
        return m;
    }

    fs::path savedRoot, out;
    testdata::TestDataDir shots{"frame"};
    std::vector<std::string> openLog;  // console lines written while the window opened
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
};

int Brightness(Pixel p) { return p.r + p.g + p.b; }

void ExpectNear(Pixel p, Pixel want, const char* what) {
    EXPECT_NEAR(p.r, want.r, 8) << what;
    EXPECT_NEAR(p.g, want.g, 8) << what;
    EXPECT_NEAR(p.b, want.b, 8) << what;
}

TEST_F(WindowedBackend, DrawsTheClearColourTheCubeAndTheImageWhereTheyBelong) {
    std::string err;
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("WindowedFrame", err)) << err;
    EXPECT_EQ(engine::Screen::width, 320);
    EXPECT_EQ(engine::Screen::height, 240);
    Capture(1);
    ASSERT_EQ(width, 320);
    ASSERT_EQ(height, 240);
    // A 2 m cube 5 m ahead spans 2 / (2 * 4 * tan 30°) of the height: about 104 of 240 pixels.
    ExpectNear(At(160, 120), {255, 0, 0}, "cube at the centre");
    ExpectNear(At(160, 120 - 45), {255, 0, 0}, "cube near its top edge");
    ExpectNear(At(160, 120 - 60), {0, 0, 255}, "sky above the cube");
    ExpectNear(At(300, 200), {0, 0, 255}, "sky at the right");
    // The image sits 10 px in from the bottom-left corner, 40 x 30.
    ExpectNear(At(30, 240 - 25), {0, 255, 0}, "image");
    ExpectNear(At(5, 240 - 5), {0, 0, 255}, "sky beside the image");
    // The label's glyphs put some white into its top-right box.
    int lit = 0;
    for (int y = 4; y < 34; ++y)
        for (int x = 236; x < 316; ++x) lit += At(x, y).r > 200 && At(x, y).g > 200 ? 1 : 0;
    EXPECT_GT(lit, 20) << "no text drawn";
}

TEST_F(WindowedBackend, WithoutAnAudioDeviceItSaysSoOnceAndTheClockFollowsRealTime) {
    ASSERT_EQ(openLog.size(), 1u);
    EXPECT_NE(openLog[0].find("no audio device"), std::string::npos) << openLog[0];
    EXPECT_NE(openLog[0].find("silent"), std::string::npos) << openLog[0];
    const double before = engine::AudioSettings::dspTime();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(backend::SdlBackend::Step(0.25));
    EXPECT_NEAR(engine::AudioSettings::dspTime() - before, 0.75, 1e-6);
}

// The audio device is asked for only once the first frame is on the screen, so its start-up never
// holds that frame back; until then, and without a device, the silent clock follows real time.
TEST_F(WindowedBackend, TheAudioDeviceOpensAfterTheFirstFrame) {
    backend::SdlBackend::Close();
    backend::WindowOptions options;
    options.width = 320;
    options.height = 240;
    options.hidden = true;
    options.inputMap = (fs::path(LONGSHOT_SOURCE_DIR) / "assets/input.json").string();
    enginetest::LogCapture log;
    log.Start();
    std::string err;
    ASSERT_TRUE(backend::SdlBackend::Open(options, err)) << err;
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    const double before = engine::AudioSettings::dspTime();
    ASSERT_TRUE(backend::SdlBackend::Step(0.25));
    EXPECT_TRUE(log.lines.empty()) << "nothing about audio before the first frame is shown";
    EXPECT_NEAR(engine::AudioSettings::dspTime() - before, 0.25, 1e-6);
    ASSERT_TRUE(backend::SdlBackend::Step(0.25));
    ASSERT_TRUE(backend::SdlBackend::Step(0.25));
    // A machine without a sound device says so once; one with a device says nothing.
    ASSERT_LE(log.lines.size(), 1u);
    if (!log.lines.empty()) {
        EXPECT_NE(log.lines[0].find("no audio device"), std::string::npos) << log.lines[0];
        EXPECT_NEAR(engine::AudioSettings::dspTime() - before, 0.75, 1e-6);
    }
}

TEST_F(WindowedBackend, FogFadesTheCubeTowardTheFogColour) {
    std::string err;
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("WindowedFrame", err)) << err;
    engine::RenderSettings::fog = true;
    engine::RenderSettings::fogColor = engine::Color::white();
    engine::RenderSettings::fogDensity = 1;  // exp(-4) of the cube's red is left at its front face
    Capture(1);
    ExpectNear(At(160, 120), {255, 250, 250}, "fogged cube");
}

TEST_F(WindowedBackend, AMissingFontIsOneErrorNamingTheFileAndTheText) {
    std::string err;
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("WindowedFrame", err)) << err;
    enginetest::LogCapture log;
    log.Start();
    Capture(1);
    ASSERT_TRUE(backend::SdlBackend::Step(1.0 / 60));
    std::vector<std::string> fontLines;
    for (const std::string& l : log.lines)
        if (l.find("fonts/missing.ttf") != std::string::npos) fontLines.push_back(l);
    ASSERT_EQ(fontLines.size(), 1u) << "once, not every frame";
    EXPECT_NE(fontLines[0].find("Canvas/Broken"), std::string::npos) << fontLines[0];
    ExpectNear(At(160, 120), {255, 0, 0}, "the rest still draws");
}

TEST_F(WindowedBackend, KeysAndClicksReachTheGameThroughTheBindings) {
    std::string err;
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("WindowedFrame", err)) << err;
    auto* counter = engine::GameObject::Find("Counter")->GetComponent<enginetest::Probe>();
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_W;
    SDL_PushEvent(&key);
    SDL_Event escape = key;
    escape.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    SDL_PushEvent(&escape);
    // A click on the green image's button: window pixels from the top left.
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    click.button.x = 30;
    click.button.y = 240 - 25;
    SDL_PushEvent(&click);
    click.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&click);
    ASSERT_TRUE(backend::SdlBackend::Step(1.0 / 60));
    EXPECT_TRUE(engine::Input::GetButton("Forward"));
    EXPECT_FLOAT_EQ(engine::Input::GetAxisRaw("Vertical"), 1.0f);
    EXPECT_TRUE(engine::Input::GetKeyDown(engine::KeyCode::Escape)) << "the back key";
    EXPECT_EQ(counter->counter, 1);
    EXPECT_FALSE(engine::Input::GetKey(engine::KeyCode::Mouse0)) << "a click on the UI is not the game's";
}

TEST_F(WindowedBackend, ThePhonesAppEventsAndTheWindowsFocusReachTheEngine) {
    std::string err;
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("WindowedFrame", err)) << err;
    struct Foreground {
        ~Foreground() { engine::Application::ResetLifecycle(); }
    } foreground;  // whatever fails below, the next test starts in the foreground
    auto push = [](Uint32 type, Uint8 windowEvent = 0) {
        SDL_Event e{};
        e.type = type;
        e.window.event = windowEvent;
        e.window.windowID = 0;
        SDL_PushEvent(&e);
    };
    push(SDL_APP_WILLENTERBACKGROUND);
    push(SDL_APP_DIDENTERBACKGROUND);
    ASSERT_TRUE(backend::SdlBackend::Step(1.0 / 60));
    EXPECT_TRUE(engine::Application::inBackground());
    EXPECT_TRUE(engine::AudioMixer::suspended());

    enginetest::LogCapture log;
    log.Start();
    push(SDL_APP_LOWMEMORY);
    ASSERT_TRUE(backend::SdlBackend::Step(1.0 / 60));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("Application: low memory; dropped"), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[0].find("textures"), std::string::npos) << "the renderer drops its own: " << log.lines[0];

    push(SDL_APP_WILLENTERFOREGROUND);
    push(SDL_APP_DIDENTERFOREGROUND);
    ASSERT_TRUE(backend::SdlBackend::Step(1.0 / 60));
    EXPECT_FALSE(engine::Application::inBackground());
    EXPECT_FALSE(engine::AudioMixer::suspended());

    // A desktop window losing its focus is the same trip.
    push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST);
    ASSERT_TRUE(backend::SdlBackend::Step(1.0 / 60));
    EXPECT_TRUE(engine::Application::inBackground());
    push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED);
    ASSERT_TRUE(backend::SdlBackend::Step(1.0 / 60));
    EXPECT_FALSE(engine::Application::inBackground());
    // Frames after the drop draw with textures read again.
    ASSERT_TRUE(backend::SdlBackend::Step(1.0 / 60));
}

TEST_F(WindowedBackend, ACaptureAtTwiceTheSizeKeepsTheLayout) {
    std::string err;
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("WindowedFrame", err)) << err;
    Capture(2);
    ASSERT_EQ(width, 640);
    ASSERT_EQ(height, 480);
    ExpectNear(At(320, 240), {255, 0, 0}, "cube at the centre");
    ExpectNear(At(600, 400), {0, 0, 255}, "sky at the right");
    EXPECT_EQ(engine::Screen::width, 320) << "the screen size is the window's again after the capture";
}

// A 20 x 20 m terrain whose left half is flat and whose right half climbs 10 m, under a sun
// straight overhead, seen from above.
engine::TerrainCollider* MakeTerrain(std::shared_ptr<engine::Material> material) {
    engine::GameObject* g = engine::CreateGameObject("Hills");
    g->SetActive(false);  // the collider builds its shape once the heights are in
    g->transform().SetPosition({-10, 0, 0});
    auto* t = g->AddComponent<engine::TerrainCollider>();
    t->resolution = 9;
    t->size = {20, 10, 20};
    for (int z = 0; z < 9; ++z)
        for (int x = 0; x < 9; ++x) t->heights.push_back(x <= 4 ? 0.0f : static_cast<float>(x - 4) / 4);
    auto* r = g->AddComponent<engine::MeshRenderer>();
    r->mesh = engine::MeshRenderer::kTerrain;
    r->SetSharedMaterial(std::move(material));
    g->SetActive(true);
    engine::GameObject* sun = engine::CreateGameObject("Sun");
    sun->transform().SetEulerAngles({90, 0, 0});
    sun->AddComponent<engine::Light>()->type = engine::LightType::Directional;
    return t;
}

TEST_F(WindowedBackend, TerrainIsDrawnFromItsHeightsAndItsSlopesAreLitLessThanItsFlats) {
    engine::Camera* cam = MakeCamera({0, 30, 10}, {90, 0, 0});
    auto* terrain = MakeTerrain(Colour("Standard", {0.5f, 0.5f, 0.5f, 1}));
    Capture(1);
    // Overhead sun: the flat gets ambient 0.2 + 1 of the grey, the 45-degree slope 0.2 + 0.71.
    ExpectNear(Seen(*cam, {-5, 0, 10}), {153, 153, 153}, "flat ground");
    const Pixel slope = Seen(*cam, {5, 5, 10});
    EXPECT_NEAR(slope.r, 116, 10) << "sloped ground";
    ExpectNear(At(160, 3), {0, 0, 255}, "beyond the far edge");
    ExpectNear(At(160, 236), {0, 0, 255}, "before the near edge");

    std::fill(terrain->heights.begin(), terrain->heights.end(), 0.0f);
    Capture(1);
    ExpectNear(Seen(*cam, {5, 0, 10}), {153, 153, 153}, "flattened: the mesh follows the new heights");
}

// Night lighting: a lamp's point light brightens the ground round it and fades with distance; a
// torch's spot light lights its cone and not beside it.
TEST_F(WindowedBackend, PointAndSpotLightsLightTheGroundWithinTheirReach) {
    engine::Camera* cam = MakeCamera({0, 30, 10}, {90, 0, 0});
    MakeMesh("Ground", "Cube", {0, -0.5f, 10}, {40, 1, 40}, Colour("Standard", {1, 1, 1, 1}));
    engine::GameObject* moon = engine::CreateGameObject("Moon");
    auto* moonlight = moon->AddComponent<engine::Light>();
    moonlight->type = engine::LightType::Directional;
    moonlight->intensity = 0;  // ambient alone away from the lamps
    engine::GameObject* lamp = engine::CreateGameObject("Lamp");
    lamp->transform().SetPosition({-6, 1, 10});
    auto* point = lamp->AddComponent<engine::Light>();
    point->type = engine::LightType::Point;
    point->color = {1, 0, 0, 1};
    point->range = 4;
    engine::GameObject* torch = engine::CreateGameObject("Torch");
    torch->transform().SetPositionAndRotation({6, 4, 10}, engine::Quaternion::Euler(90, 0, 0));
    auto* spot = torch->AddComponent<engine::Light>();
    spot->type = engine::LightType::Spot;
    spot->color = {0, 1, 0, 1};
    spot->range = 10;
    spot->spotAngle = 30;
    Capture(1);
    const Pixel under = Seen(*cam, {-6, 0, 10});
    const Pixel edge = Seen(*cam, {-6, 0, 12.5f});
    EXPECT_GT(under.r, 150) << "under the lamp";
    EXPECT_NEAR(under.g, 51, 6) << "the lamp adds red only";
    EXPECT_GT(under.r, edge.r + 40) << "fading toward the edge of its reach";
    ExpectNear(Seen(*cam, {-6, 0, 16}), {51, 51, 51}, "beyond its reach: ambient alone");
    EXPECT_GT(Seen(*cam, {6, 0, 10}).g, 120) << "inside the torch's cone";
    ExpectNear(Seen(*cam, {6, 0, 13}), {51, 51, 51}, "beside the cone");
    spot->SetEnabled(false);
    Capture(1);
    ExpectNear(Seen(*cam, {6, 0, 10}), {51, 51, 51}, "a torch switched off lights nothing");
}

TEST_F(WindowedBackend, TerrainColoursRunFromTheMaterialColourUpToSnow) {
    engine::Camera* cam = MakeCamera({0, 30, 10}, {90, 0, 0});
    auto m = Colour("Unlit", {0, 1, 0, 1});
    m->SetColor("_RockColor", {0.5f, 0.5f, 0.5f, 1});
    m->SetColor("_SnowColor", {1, 1, 1, 1});
    MakeTerrain(m);
    Capture(1);
    ExpectNear(Seen(*cam, {-5, 0, 10}), {0, 255, 0}, "grass on the low flat");
    ExpectNear(Seen(*cam, {5, 5, 10}), {128, 128, 128}, "rock half way up");
    const Pixel top = Seen(*cam, {9.5f, 9.5f, 10});
    EXPECT_GT(top.r, 200) << "snow near the top";
    EXPECT_GT(top.b, 200) << "snow near the top";
}

TEST_F(WindowedBackend, ATerrainWithoutHeightsOrAnUnknownShaderIsOneErrorNamingTheObject) {
    enginetest::LogCapture log;
    log.Start();
    MakeCamera({0, 0, 0});
    MakeMesh("Cube", "Cube", {0, 0, 5}, {2, 2, 2}, Colour("Unlit", {1, 0, 0, 1}));
    engine::GameObject* g = engine::CreateGameObject("Bare");
    g->SetActive(false);
    g->AddComponent<engine::MeshRenderer>()->mesh = engine::MeshRenderer::kTerrain;
    g->SetActive(true);
    engine::GameObject* flat = engine::CreateGameObject("Heightless");
    flat->SetActive(false);
    flat->AddComponent<engine::TerrainCollider>();
    flat->AddComponent<engine::MeshRenderer>()->mesh = engine::MeshRenderer::kTerrain;
    flat->SetActive(true);
    MakeMesh("Odd", "Cube", {0, 3, 5}, {1, 1, 1}, Colour("NoSuchKind", {1, 1, 1, 1}));
    Capture(1);
    Capture(1);
    std::vector<std::string> bare, heightless, odd;
    for (const std::string& l : log.lines) {
        if (l.find("Bare") != std::string::npos) bare.push_back(l);
        if (l.find("Heightless") != std::string::npos) heightless.push_back(l);
        if (l.find("NoSuchKind") != std::string::npos) odd.push_back(l);
    }
    ASSERT_EQ(bare.size(), 1u) << "once, not every frame";
    EXPECT_NE(bare[0].find("TerrainCollider"), std::string::npos) << bare[0];
    EXPECT_EQ(heightless.size(), 1u) << "the collider's own report, not another from the renderer";
    ASSERT_EQ(odd.size(), 1u);
    EXPECT_NE(odd[0].find("Odd"), std::string::npos) << odd[0];
    ExpectNear(At(160, 120), {255, 0, 0}, "the rest still draws");
}

TEST_F(WindowedBackend, AParticleShowsItsColourWhereItProjects) {
    engine::Camera* cam = MakeCamera({0, 0, 0});
    engine::GameObject* g = engine::CreateGameObject("Smoke");
    g->transform().SetPosition({1, 0.5f, 5});
    auto* ps = g->AddComponent<engine::ParticleSystem>();
    ps->startSpeed = 0;
    ps->startSize = 0.6f;
    ps->startLifetime = 100;
    ps->startColor = {0, 1, 0, 1};
    ps->Emit(1);
    // A renderer beside an emitter tints its particles, as the muzzle smoke's "_TintColor" does.
    engine::GameObject* puff = engine::CreateGameObject("Puff");
    puff->transform().SetPosition({-1, 0, 5});
    auto* white = puff->AddComponent<engine::ParticleSystem>();
    white->startSpeed = 0;
    white->startSize = 0.6f;
    white->startLifetime = 100;
    auto smoke = engine::Material::Create("smoke", "Transparent");
    smoke->SetColor("_TintColor", {1, 0, 0, 1});
    puff->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(smoke);
    white->Emit(1);
    Capture(1);
    ExpectNear(Seen(*cam, {1, 0.5f, 5}), {0, 255, 0}, "the particle");
    ExpectNear(Seen(*cam, {-1, 0, 5}), {255, 0, 0}, "a white particle in the renderer's tint");
    ExpectNear(Seen(*cam, {1.5f, 0.5f, 5}), {0, 0, 255}, "beside it");
    ExpectNear(At(160, 120), {0, 0, 255}, "the centre");
}

TEST_F(WindowedBackend, ATracerLineCoversThePixelsAlongIt) {
    engine::Camera* cam = MakeCamera({0, 0, 0});
    auto* line = engine::CreateGameObject("Tracer")->AddComponent<engine::LineRenderer>();
    line->SetPosition(0, {-3, -1, 10});
    line->SetPosition(1, {3, 1, 10});
    line->width = 0.15f;
    line->color = {1, 1, 0, 1};
    Capture(1);
    for (float t : {0.1f, 0.5f, 0.9f})
        ExpectNear(Seen(*cam, engine::Vector3::Lerp({-3, -1, 10}, {3, 1, 10}, t)), {255, 255, 0}, "on the line");
    ExpectNear(Seen(*cam, {0, 1, 10}), {0, 0, 255}, "off the line");
}

TEST_F(WindowedBackend, ATransparentQuadBlendsWithWhatIsBehindItAndAFlashAddsItsTint) {
    MakeCamera({0, 0, 0}, {}, {0, 1, 0, 1});
    MakeMesh("Behind", "Cube", {0, 0, 8}, {1, 1, 1}, Colour("Unlit", {1, 0, 0, 1}));
    MakeMesh("Glass", "Quad", {0, 0, 5}, {2, 2, 1}, Colour("Unlit/Transparent", {0, 0, 1, 0.5f}));
    auto flash = engine::Material::Create("flash", "Particles/Additive");
    flash->SetColor("_TintColor", {1, 0, 0, 0.5f});
    MakeMesh("Flash", "Quad", {2.5f, 0, 5}, {1, 1, 1}, flash);
    Capture(1);
    ExpectNear(At(160, 120), {128, 0, 128}, "half blue over the red cube");
    ExpectNear(At(160, 120 - 40), {0, 128, 128}, "half blue over the background");
    ExpectNear(At(160 + 104, 120), {128, 255, 0}, "half red added to the background");
}

TEST_F(WindowedBackend, AnOutlineMaterialShowsThroughAWall) {
    MakeCamera({0, 0, 0});
    MakeMesh("Wall", "Cube", {0, 0, 5}, {4, 4, 0.5f}, Colour("Unlit", {0.5f, 0.5f, 0.5f, 1}));
    auto* target = MakeMesh("Target", "Cube", {0, 0, 10}, {1, 1, 1}, Colour("Unlit", {1, 0, 0, 1}));
    Capture(1);
    ExpectNear(At(160, 120), {128, 128, 128}, "hidden behind the wall");
    auto outline = engine::Material::Create("outline", "Outline");
    outline->SetColor("_OutlineColor", {1, 1, 0, 1});
    target->SetSharedMaterial(outline);
    Capture(1);
    ExpectNear(At(160, 120), {255, 255, 0}, "the outline through the wall");
    ExpectNear(At(160, 120 - 40), {128, 128, 128}, "the wall around it");
}

TEST_F(WindowedBackend, AClearDepthOnlyCameraDrawsOverThePictureBelow) {
    MakeCamera({0, 0, 0});
    MakeMesh("Near", "Cube", {0, 0, 5}, {2, 2, 2}, Colour("Unlit", {1, 0, 0, 1}));
    // The bullet's view, far away, with a small cube farther from it than the red one is from the main camera.
    engine::Camera* bullet = MakeCamera({100, 0, 0}, {}, {1, 1, 1, 1});
    bullet->gameObject().tag = "Untagged";
    bullet->depth = 1;
    bullet->clearDepthOnly = true;
    MakeMesh("Far", "Cube", {100, 0, 10}, {1, 1, 1}, Colour("Unlit", {0, 1, 0, 1}));
    Capture(1);
    ExpectNear(At(160, 120), {0, 255, 0}, "the overlay's cube, over the nearer red one");
    ExpectNear(At(160, 120 - 35), {255, 0, 0}, "the picture below is kept");
    ExpectNear(At(300, 200), {0, 0, 255}, "the main camera's background, not the overlay's");
}

TEST_F(WindowedBackend, NarrowingTheFieldOfViewMagnifiesAndTheNearPlaneClips) {
    engine::Camera* cam = MakeCamera({0, 0, 0});
    MakeMesh("Cube", "Cube", {0, 0, 5}, {2, 2, 2}, Colour("Unlit", {1, 0, 0, 1}));
    Capture(1);
    ExpectNear(At(160, 120 - 60), {0, 0, 255}, "beside the cube at 60 degrees");
    cam->fieldOfView = 20;
    Capture(1);
    ExpectNear(At(160, 120 - 60), {255, 0, 0}, "the zoomed cube fills more of the view");
    cam->nearClipPlane = 6.5f;
    Capture(1);
    ExpectNear(At(160, 120), {0, 0, 255}, "in front of the near plane nothing draws");
}

TEST_F(WindowedBackend, TheSkyMaterialIsAGradientFromHorizonToZenith) {
    MakeCamera({0, 0, 0}, {-20, 0, 0});  // looking a little up
    auto sky = engine::Material::Create("day", "Skybox/Gradient");
    sky->SetColor("_HorizonColor", {1, 1, 1, 1});
    sky->SetColor("_ZenithColor", {0, 0, 1, 1});
    engine::RenderSettings::skybox = sky;
    Capture(1);
    const Pixel top = At(160, 2), low = At(160, 230);
    EXPECT_GT(low.r, 200) << "near the horizon";
    EXPECT_LT(top.r, low.r - 80) << "bluer toward the zenith";
    EXPECT_GT(top.b, 240);
}

TEST_F(WindowedBackend, ANightSkyHasStars) {
    MakeCamera({0, 0, 0}, {-60, 0, 0});
    auto sky = engine::Material::Create("night", "Skybox/Night");
    sky->SetColor("_ZenithColor", {0, 0, 0.05f, 1});
    sky->SetColor("_HorizonColor", {0, 0, 0.1f, 1});
    engine::RenderSettings::skybox = sky;
    auto bright = [&] {
        int n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) n += Brightness(At(x, y)) > 300 ? 1 : 0;
        return n;
    };
    Capture(1);
    EXPECT_GT(bright(), 5) << "stars";
    sky->SetFloat("_StarDensity", 0);
    Capture(1);
    EXPECT_EQ(bright(), 0) << "no stars when the material says none";
}

} // namespace

namespace {

// The share of the frame's pixels that pass a test, within rows [top, bottom) of the picture.
template <class Test>
double Share(const std::vector<unsigned char>& px, int width, int top, int bottom, Test test) {
    long long hit = 0, all = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < width; ++x, ++all) {
            const size_t i = (static_cast<size_t>(y) * width + x) * 3;
            hit += test(Pixel{px[i], px[i + 1], px[i + 2]});
        }
    return all ? static_cast<double>(hit) / static_cast<double>(all) : 0;
}

} // namespace

TEST_F(WindowedBackend, TheMountainLevelDrawsItsSkyTerrainAndHudAndTheScopeWhenZoomed) {
    engine::Assets::SetRoot(fs::path(LONGSHOT_SOURCE_DIR) / "assets");
    game::Constants::ResetToInitialValues();
    game::Constants::modeSelected = "Mountain";
    game::Constants::mountainLevelSelected = 0;
    game::Constants::levelSelected = 0;
    game::LevelSelectionController::NumberOfEnemiesMountainsLevel();
    std::string err;
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("GamePlay", err)) << err;
    for (int i = 0; i < 150; ++i) ASSERT_TRUE(backend::SdlBackend::Step(1.0 / 60));  // the objective caption goes

    Capture(1);
    const auto sky = [](Pixel p) { return p.b > 150 && p.b > p.r + 20; };
    const auto grass = [](Pixel p) { return p.g > 90 && p.g > p.r && p.g > p.b; };
    const auto fireButton = [](Pixel p) { return p.r > 120 && p.g < 90 && p.b < 90; };
    const auto dark = [](Pixel p) { return p.r < 40 && p.g < 40 && p.b < 40; };
    EXPECT_GT(Share(pixels, width, 0, height / 3, sky), 0.3) << "sky above";
    EXPECT_GT(Share(pixels, width, height / 2, height, grass), 0.3) << "terrain below";
    EXPECT_GT(Share(pixels, width, 0, height, fireButton), 0.005) << "the red fire button";
    const double darkUnzoomed = Share(pixels, width, 0, height, dark);

    game::InputControl::instance->Zoom(true);
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(backend::SdlBackend::Step(1.0 / 60));
    Capture(1);
    // The scope's mask darkens everything around its window.
    EXPECT_GT(Share(pixels, width, 0, height, dark), darkUnzoomed + 0.25) << "scope overlay";
    game::InputControl::instance->Zoom(false);
    game::Constants::ResetToInitialValues();
}
