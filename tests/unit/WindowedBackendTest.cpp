// The windowed backend drawing a real frame. Needs a display with OpenGL ES 3.0 (Xvfb will do):
// without one the tests skip, unless LONGSHOT_REQUIRE_DISPLAY is set (the Xvfb run in CI), when
// a window that does not open is a failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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
#include "platform/engine/render/SkinnedMeshRenderer.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/ScopeOverlay.h"
#include "platform/engine/ui/ScrollRect.h"
#include "platform/engine/ui/Selectable.h"
#include "platform/engine/ui/Text.h"
#include "core/Constants.h"
#include "frontend/LevelSelectionController.h"
#include "input/InputControl.h"
#include "mission/SceneUIManager.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace {

namespace fs = std::filesystem;
// Asset root that SetUp installs before each test. Tests that need the game's own scenes or models
// switch the root to the assets folder themselves, before loading.
const fs::path kFixtures = fs::path(LONGSHOT_SOURCE_DIR) / "tests/fixtures/backend";

// One RGB sample with channels from 0 to 255. The same type carries the colours read from a
// picture and the colours a test expects.
struct Pixel {
    int r, g, b;
};

// Opens a hidden 320 x 240 window for each test and turns drawn frames into numbers. Capture steps
// one frame, loads the PNG it produced and replaces width, height and pixels; At and Seen then
// index that picture, so they describe the latest Capture and need one to have succeeded first.
// The engine keeps its asset root, capture and lifecycle state globally, which is why SetUp and
// TearDown save, reset and restore around each test.
class WindowedBackend : public enginetest::EngineTest {
protected:
    // FAIL and GTEST_SKIP both return from here at once. GoogleTest then leaves out the test body
    // but still calls TearDown, so TearDown has to cope with a window that never opened and
    // members that were never filled.
    void SetUp() override {
        EngineTest::SetUp();
        // Presence alone counts: the variable set to an empty string still makes a display
        // compulsory.
        const bool required = std::getenv("LONGSHOT_REQUIRE_DISPLAY") != nullptr;
        const char* x = std::getenv("DISPLAY");
        const char* w = std::getenv("WAYLAND_DISPLAY");
        // Here an empty value counts as unset, unlike the check above: DISPLAY="" without a
        // Wayland display takes the failing or skipping path.
        if (!(x && *x) && !(w && *w)) {
            if (required) FAIL() << "LONGSHOT_REQUIRE_DISPLAY is set but there is no DISPLAY";
            GTEST_SKIP() << "no display (DISPLAY and WAYLAND_DISPLAY unset); run under xvfb-run to draw";
        }
        // Read before the root is replaced. If the display check returned early this stays empty,
        // and TearDown takes that as the sign that there is nothing to restore.
        savedRoot = engine::Assets::Root();
        engine::Assets::SetRoot(kFixtures);
        backend::WindowOptions options;
        options.width = 320;
        options.height = 240;
        options.hidden = true;
        // With audio off the tests run on the silent clock and the console line about it is
        // predictable; WithoutAnAudioDeviceItSaysSoOnceAndTheClockFollowsRealTime expects exactly
        // that one line.
        options.audio = false;
        // The bindings are the game's real ones, not a fixture, so
        // KeysAndClicksReachTheGameThroughTheBindings fails if W no longer drives "Forward" or
        // "Vertical".
        options.inputMap = (fs::path(LONGSHOT_SOURCE_DIR) / "assets/input.json").string();
        std::string err;
        enginetest::LogCapture log;
        log.Start();
        const bool opened = backend::SdlBackend::Open(options, err);
        // Copied out because the capture object is local to SetUp, while the audio test inspects
        // these lines from its body.
        openLog = log.lines;
        if (!opened) {
            if (required) FAIL() << err;
            GTEST_SKIP() << "no window with OpenGL ES 3.0: " << err;
        }
        // Captures within one test share this path; the pixels are already in memory when the next
        // picture is written over the file.
        out = shots / "frame.png";
    }
    // Also runs after a skipped or failed SetUp. The window is closed first, while the root the
    // test was using is still in place, and only then is global state put back.
    void TearDown() override {
        backend::SdlBackend::Close();
        // Undoes the fixture root and also any later switch to the assets folder made by a test or
        // by OpenMainMenu.
        if (!savedRoot.empty()) engine::Assets::SetRoot(savedRoot);
        engine::ScreenCapture::Reset();
        EngineTest::TearDown();
    }

    // Draws one frame of the scene and reads it back through a screen capture.
    void Capture(int superSize) {
        // The request has to precede the step, because the frame that the next line draws is the
        // one that gets written to the file.
        ASSERT_TRUE(engine::ScreenCapture::Request(out, superSize));
        // This is an ordinary frame, so game time moves on by 1/60 s with each Capture. Two
        // captures in a row show the scene at two successive moments.
        ASSERT_TRUE(backend::SdlBackend::Step(1.0 / 60));
        int n = 0;
        // The final 3 makes stb_image deliver RGB whatever the file holds; n merely receives the
        // file's own channel count. width and height become the picture's size, for example 640 x
        // 480 after a capture at superSize 2.
        unsigned char* data = stbi_load(out.string().c_str(), &width, &height, &n, 3);
        ASSERT_NE(data, nullptr) << "no PNG at " << out;
        // Three bytes per pixel are copied into the vector, so the stb_image buffer can be freed
        // straight away. At 1280 x 960 that is 3,686,400 bytes.
        pixels.assign(data, data + static_cast<size_t>(width) * height * 3);
        stbi_image_free(data);
    }
    // x, y in pixels from the top left, as the PNG stores them.
    Pixel At(int x, int y) const {
        // Rows are stored one after another from the top. In a 320-wide picture (160, 120) starts
        // at (120 * 320 + 160) * 3 = 115680. There is no bounds check: x must be in [0, width) and
        // y in [0, height).
        const size_t i = (static_cast<size_t>(y) * width + x) * 3;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    // The pixel where cam sees a world point.
    Pixel Seen(const engine::Camera& cam, engine::Vector3 world) const {
        // Screen points are in window pixels with y counted up from the bottom, so the row is
        // flipped below: a point with y of 0.4 lands in row 239 of 240. The coordinates fit a
        // picture of the window's own size, so use this after Capture(1), not after an enlarged
        // capture.
        const engine::Vector3 sp = cam.WorldToScreenPoint(world);
        return At(static_cast<int>(sp.x), height - 1 - static_cast<int>(sp.y));
    }

    // The game's own menu scene, from the first frame, with the starting values of a new install.
    static void OpenMainMenu() {
        // The root must change before the load, since the fixture folder is what SetUp left in
        // place. TearDown puts the earlier root back.
        engine::Assets::SetRoot(fs::path(LONGSHOT_SOURCE_DIR) / "assets");
        // The constants outlive a scene, so values left by an earlier test would otherwise shape
        // the menu.
        game::Constants::ResetToInitialValues();
        std::string err;
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow("MainMenu", err)) << err;
        ASSERT_TRUE(backend::SdlBackend::Step(1.0 / 60));
    }

    // A camera at position looking along the Euler angles, over a flat background.
    static engine::Camera* MakeCamera(engine::Vector3 position, engine::Vector3 euler = {},
                                      engine::Color background = {0, 0, 1, 1}) {
        engine::GameObject* g = engine::CreateGameObject("Camera");
        // Each camera made here gets the main camera's tag; a test that adds a second one has to
        // retag it, as AClearDepthOnlyCameraDrawsOverThePictureBelow does.
        g->tag = "MainCamera";
        g->transform().SetPositionAndRotation(position, engine::Quaternion::Euler(euler));
        auto* cam = g->AddComponent<engine::Camera>();
        // The default is pure blue, so {0, 0, 255} in an expectation usually means that nothing
        // was drawn at that pixel.
        cam->backgroundColor = background;
        return cam;
    }
    // The built-in "Cube" is 1 m along each side before scaling, so the scale is also the size in
    // metres: {2, 2, 2} at z 5 has its front face at z 4.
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
        // The shader's name doubles as the material's name, so a message that mentions either one
        // contains the same text. The test with "NoSuchKind" searches the log for it.
        auto m = engine::Material::Create(shader, shader);
        m->color = c;
        return m;
    }

    // savedRoot is empty until SetUp has passed its display check, and TearDown relies on that.
    fs::path savedRoot, out;
    testdata::TestDataDir shots{"frame"};
    std::vector<std::string> openLog;  // console lines written while the window opened
    // Size of the last captured picture, not of the window: 320 x 240 times the superSize.
    int width = 0, height = 0;
    // RGB bytes of the last captured picture, top row first. A test that compares two pictures
    // must copy this before calling Capture again.
    std::vector<unsigned char> pixels;
};

// Runs from 0 for black to 765 for white; a threshold of 300 corresponds to an average of 100 per
// channel.
int Brightness(Pixel p) { return p.r + p.g + p.b; }

// Each channel may be off by up to 8 levels, which absorbs rounding in blending and lighting: an
// expected 51 accepts 43 to 59. The checks are non-fatal, so one test can report several wrong
// places.
void ExpectNear(Pixel p, Pixel want, const char* what) {
    EXPECT_NEAR(p.r, want.r, 8) << what;
    EXPECT_NEAR(p.g, want.g, 8) << what;
    EXPECT_NEAR(p.b, want.b, 8) << what;
}

TEST_F(WindowedBackend, DrawsTheClearColourTheCubeAndTheImageWhereTheyBelong) {
    std::string err;
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("WindowedFrame", err)) << err;
    // The layout works from the window's real size, so a window manager that imposed another size
    // would shift each position checked below.
    EXPECT_EQ(engine::Screen::width, 320);
    EXPECT_EQ(engine::Screen::height, 240);
    Capture(1);
    ASSERT_EQ(width, 320);
    ASSERT_EQ(height, 240);
    // A 2 m cube 5 m ahead spans 2 / (2 * 4 * tan 30°) of the height: about 104 of 240 pixels.
    ExpectNear(At(160, 120), {255, 0, 0}, "cube at the centre");
    // Half of the cube's 104 rows is 52, so 45 rows above the centre is still cube and 60 rows
    // above is already sky. The pair pins the edge between them.
    ExpectNear(At(160, 120 - 45), {255, 0, 0}, "cube near its top edge");
    ExpectNear(At(160, 120 - 60), {0, 0, 255}, "sky above the cube");
    ExpectNear(At(300, 200), {0, 0, 255}, "sky at the right");
    // The image sits 10 px in from the bottom-left corner, 40 x 30.
    ExpectNear(At(30, 240 - 25), {0, 255, 0}, "image");
    // Five pixels in from the corner lies within the 10 px margin, so an image drawn flush with
    // the corner would fail here.
    ExpectNear(At(5, 240 - 5), {0, 0, 255}, "sky beside the image");
    // The label's glyphs put some white into its top-right box.
    int lit = 0;
    // Asking for both red and green above 200 picks out near-white glyph pixels: the blue sky has
    // neither, the cube lacks green and the image lacks red.
    for (int y = 4; y < 34; ++y)
        for (int x = 236; x < 316; ++x) lit += At(x, y).r > 200 && At(x, y).g > 200 ? 1 : 0;
    EXPECT_GT(lit, 20) << "no text drawn";
}

TEST_F(WindowedBackend, WithoutAnAudioDeviceItSaysSoOnceAndTheClockFollowsRealTime) {
    // Reads what SetUp collected while opening the window with audio switched off.
    ASSERT_EQ(openLog.size(), 1u);
    EXPECT_NE(openLog[0].find("no audio device"), std::string::npos) << openLog[0];
    EXPECT_NE(openLog[0].find("silent"), std::string::npos) << openLog[0];
    const double before = engine::AudioSettings::dspTime();
    // The clock is driven by the time handed to Step, not by how long the machine takes, so three
    // steps of 0.25 must add up to 0.75 almost exactly.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(backend::SdlBackend::Step(0.25));
    EXPECT_NEAR(engine::AudioSettings::dspTime() - before, 0.75, 1e-6);
}

// The audio device is asked for only once the first frame is on the screen, so its start-up never
// holds that frame back; until then, and without a device, the silent clock follows real time.
TEST_F(WindowedBackend, TheAudioDeviceOpensAfterTheFirstFrame) {
    // SetUp opened its window with audio off, so that one is closed and another is opened with
    // options.audio left at its default.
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
    // The streamed message is evaluated only when the expectation fails, so front() is not reached
    // on an empty list.
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    const double before = engine::AudioSettings::dspTime();
    // This step shows the first frame. A console line about audio at this point would mean that
    // the device was tried too early.
    ASSERT_TRUE(backend::SdlBackend::Step(0.25));
    EXPECT_TRUE(log.lines.empty()) << "nothing about audio before the first frame is shown";
    EXPECT_NEAR(engine::AudioSettings::dspTime() - before, 0.25, 1e-6);
    // Further steps give the backend the chance to ask for the device, after which a missing one
    // may have been reported once.
    ASSERT_TRUE(backend::SdlBackend::Step(0.25));
    ASSERT_TRUE(backend::SdlBackend::Step(0.25));
    // A machine without a sound device says so once; one with a device says nothing.
    ASSERT_LE(log.lines.size(), 1u);
    // Only a machine without a sound device can be held to the exact clock: its silent clock has
    // advanced by all three steps, 3 * 0.25 = 0.75. With a device no time is asserted.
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
    // The cube's front face is 4 m away and exp(-4) is about 0.018. Red is full in both the cube
    // and the white fog and stays at 255, while green and blue rise to 255 * (1 - 0.018), about
    // 250.
    ExpectNear(At(160, 120), {255, 250, 250}, "fogged cube");
}

TEST_F(WindowedBackend, AMissingFontIsOneErrorNamingTheFileAndTheText) {
    std::string err;
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("WindowedFrame", err)) << err;
    enginetest::LogCapture log;
    log.Start();
    Capture(1);
    // A second frame draws the same broken text again, so an error reported per frame would show
    // up twice.
    ASSERT_TRUE(backend::SdlBackend::Step(1.0 / 60));
    // Only lines naming the missing font are counted, so unrelated console output cannot upset the
    // count.
    std::vector<std::string> fontLines;
    for (const std::string& l : log.lines)
        if (l.find("fonts/missing.ttf") != std::string::npos) fontLines.push_back(l);
    ASSERT_EQ(fontLines.size(), 1u) << "once, not every frame";
    // The message has to lead to the object in the scene, not just to the file.
    EXPECT_NE(fontLines[0].find("Canvas/Broken"), std::string::npos) << fontLines[0];
    ExpectNear(At(160, 120), {255, 0, 0}, "the rest still draws");
}

TEST_F(WindowedBackend, ATextsDropShadowShowsBesideItsGlyphsOnlyWhenItHasAColour) {
    MakeCamera({0, 0, 0}, {}, {1, 1, 1, 1});
    engine::GameObject* canvas = engine::CreateGameObject("Canvas");
    canvas->AddComponent<engine::RectTransform>();
    // Makes one canvas unit one window pixel, so the sizes below can be compared directly with
    // rows and columns of the picture.
    canvas->AddComponent<engine::Canvas>()->uiScaleMode = engine::CanvasScaleMode::ConstantPixelSize;
    engine::GameObject* label = engine::CreateGameObject("Label");
    label->transform().SetParent(&canvas->transform(), false);
    auto* rt = label->AddComponent<engine::RectTransform>();
    // Anchors and pivot at the middle centre the 300 x 100 box in the 320 x 240 window, which puts
    // it at x 10 to 310 and y 70 to 170. darkPixels scans exactly that area.
    rt->anchorMin = rt->anchorMax = rt->pivot = {0.5f, 0.5f};
    rt->sizeDelta = {300, 100};
    auto* text = label->AddComponent<engine::Text>();
    text->text = "HHHH";
    text->fontSize = 60;
    text->alignment = engine::TextAnchor::MiddleCenter;
    text->color = {1, 1, 1, 1};  // white on white: only a shadow can show
    // Counts pixels with a brightness below 300. White is 765, and black at 0.8 opacity over white
    // leaves about 0.2 * 765 = 153, so full shadow counts and the white text and background do
    // not.
    auto darkPixels = [&] {
        int dark = 0;
        for (int y = 70; y < 170; ++y)
            for (int x = 10; x < 310; ++x) dark += Brightness(At(x, y)) < 300;
        return dark;
    };
    Capture(1);
    EXPECT_EQ(darkPixels(), 0) << "no shadow colour, no shadow";
    text->shadowColor = {0, 0, 0, 0.8f};
    // Offsets use y upward, so -4 moves the shadow down.
    text->shadowOffset = {4, -4};
    Capture(1);
    EXPECT_GT(darkPixels(), 200) << "the shadow peeks out below and right of each stroke";
}

TEST_F(WindowedBackend, KeysAndClicksReachTheGameThroughTheBindings) {
    std::string err;
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("WindowedFrame", err)) << err;
    // The scene wires the image's button to this probe; its counter is how the test sees that a
    // click arrived.
    auto* counter = engine::GameObject::Find("Counter")->GetComponent<enginetest::Probe>();
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_W;
    // SDL copies the event into its queue, so the local variables can be altered and pushed again,
    // as happens with the click below.
    SDL_PushEvent(&key);
    // Copies the W event so that only the scancode has to change.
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
    // Same position and button as the press. The widget needs both halves to see a click.
    click.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&click);
    // A single step takes in all four queued events, so the press and the release of the button
    // fall within the same frame.
    ASSERT_TRUE(backend::SdlBackend::Step(1.0 / 60));
    EXPECT_TRUE(engine::Input::GetButton("Forward"));
    EXPECT_FLOAT_EQ(engine::Input::GetAxisRaw("Vertical"), 1.0f);
    EXPECT_TRUE(engine::Input::GetKeyDown(engine::KeyCode::Escape)) << "the back key";
    // One press and release must run the button's action once, not once per event.
    EXPECT_EQ(counter->counter, 1);
    EXPECT_FALSE(engine::Input::GetKey(engine::KeyCode::Mouse0)) << "a click on the UI is not the game's";
}

TEST_F(WindowedBackend, ThePhonesAppEventsAndTheWindowsFocusReachTheEngine) {
    std::string err;
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("WindowedFrame", err)) << err;
    // The destructor also runs when an ASSERT returns early, so a failure in the middle cannot
    // leave the application in the background for later tests.
    struct Foreground {
        ~Foreground() { engine::Application::ResetLifecycle(); }
    } foreground;  // whatever fails below, the next test starts in the foreground
    // Queues an application or window event. windowEvent has a meaning only together with
    // SDL_WINDOWEVENT; the SDL_APP_ events leave it at 0.
    auto push = [](Uint32 type, Uint8 windowEvent = 0) {
        SDL_Event e{};
        e.type = type;
        e.window.event = windowEvent;
        e.window.windowID = 0;
        SDL_PushEvent(&e);
    };
    // Both halves of the transition are queued, in the order SDL sends them, and are handled
    // within one step.
    push(SDL_APP_WILLENTERBACKGROUND);
    push(SDL_APP_DIDENTERBACKGROUND);
    ASSERT_TRUE(backend::SdlBackend::Step(1.0 / 60));
    EXPECT_TRUE(engine::Application::inBackground());
    EXPECT_TRUE(engine::AudioMixer::suspended());

    // Capturing starts only after the switch to the background, so the single line expected below
    // can only come from the low-memory step.
    enginetest::LogCapture log;
    log.Start();
    push(SDL_APP_LOWMEMORY);
    ASSERT_TRUE(backend::SdlBackend::Step(1.0 / 60));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("Application: low memory; dropped"), std::string::npos) << log.lines[0];
    // Asks that the one message also mentions textures, so the drop has to cover what the renderer
    // holds.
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
    // The points are twice those of the normal-size test: (320, 240) stands for (160, 120) and
    // (600, 400) for (300, 200). Equal colours there mean that the layout scaled as a whole.
    ExpectNear(At(320, 240), {255, 0, 0}, "cube at the centre");
    ExpectNear(At(600, 400), {0, 0, 255}, "sky at the right");
    EXPECT_EQ(engine::Screen::width, 320) << "the screen size is the window's again after the capture";
}

// A 20 x 20 m terrain whose left half is flat and whose right half climbs 10 m, under a sun
// straight overhead, seen from above.
engine::TerrainCollider* MakeTerrain(std::shared_ptr<engine::Material> material) {
    engine::GameObject* g = engine::CreateGameObject("Hills");
    g->SetActive(false);  // the collider builds its shape once the heights are in
    // Shifts the 20 m square so that it covers x from -10 to 10 and z from 0 to 20; the overhead
    // test cameras stand at x 0, z 10, above its middle.
    g->transform().SetPosition({-10, 0, 0});
    auto* t = g->AddComponent<engine::TerrainCollider>();
    // Nine samples along each side leave eight cells, each 20 / 8 = 2.5 m wide.
    t->resolution = 9;
    t->size = {20, 10, 20};
    // Samples go row by row with x fastest, as fractions of the 10 m height in size. Index 4 is
    // the foot at 0, index 6 gives 0.5 and index 8 gives 1. World x 5 is index (5 + 10) / 2.5 = 6,
    // so the ground there is 5 m high.
    for (int z = 0; z < 9; ++z)
        for (int x = 0; x < 9; ++x) t->heights.push_back(x <= 4 ? 0.0f : static_cast<float>(x - 4) / 4);
    auto* r = g->AddComponent<engine::MeshRenderer>();
    // This mesh has no shape of its own: it is built from the heights of the TerrainCollider on
    // the same object, so the two components belong together.
    r->mesh = engine::MeshRenderer::kTerrain;
    r->SetSharedMaterial(std::move(material));
    g->SetActive(true);
    engine::GameObject* sun = engine::CreateGameObject("Sun");
    // A pitch of 90 degrees turns the light's forward direction straight down.
    sun->transform().SetEulerAngles({90, 0, 0});
    sun->AddComponent<engine::Light>()->type = engine::LightType::Directional;
    // Handed back so that a test can change the heights after the terrain has been drawn.
    return t;
}

TEST_F(WindowedBackend, TerrainIsDrawnFromItsHeightsAndItsSlopesAreLitLessThanItsFlats) {
    engine::Camera* cam = MakeCamera({0, 30, 10}, {90, 0, 0});
    auto* terrain = MakeTerrain(Colour("Standard", {0.5f, 0.5f, 0.5f, 1}));
    Capture(1);
    // Overhead sun: the flat gets ambient 0.2 + 1 of the grey, the 45-degree slope 0.2 + 0.71.
    ExpectNear(Seen(*cam, {-5, 0, 10}), {153, 153, 153}, "flat ground");
    const Pixel slope = Seen(*cam, {5, 5, 10});
    // Grey 0.5 times (0.2 + 0.71) is about 0.455, or 116 of 255. The 10 m rise over 10 m is what
    // makes the slope 45 degrees.
    EXPECT_NEAR(slope.r, 116, 10) << "sloped ground";
    // From 30 m up with a 60-degree view, the 10 m to either edge spans 10 / (30 * tan 30°) of the
    // half height, about 69 of 120 rows. The terrain fills rows 51 to 189, and rows 3 and 236 lie
    // well outside.
    ExpectNear(At(160, 3), {0, 0, 255}, "beyond the far edge");
    ExpectNear(At(160, 236), {0, 0, 255}, "before the near edge");

    // The heights are changed in place and nobody is told. The next frame has to notice the change
    // by itself, or the old slope would still be drawn at this spot.
    std::fill(terrain->heights.begin(), terrain->heights.end(), 0.0f);
    Capture(1);
    ExpectNear(Seen(*cam, {5, 0, 10}), {153, 153, 153}, "flattened: the mesh follows the new heights");
}

// Night lighting: a lamp's point light brightens the ground round it and fades with distance; a
// torch's spot light lights its cone and not beside it.
TEST_F(WindowedBackend, PointAndSpotLightsLightTheGroundWithinTheirReach) {
    engine::Camera* cam = MakeCamera({0, 30, 10}, {90, 0, 0});
    // The cube is 1 m thick and centred at y -0.5, which puts the surface being lit exactly at y
    // 0.
    MakeMesh("Ground", "Cube", {0, -0.5f, 10}, {40, 1, 40}, Colour("Standard", {1, 1, 1, 1}));
    engine::GameObject* moon = engine::CreateGameObject("Moon");
    auto* moonlight = moon->AddComponent<engine::Light>();
    moonlight->type = engine::LightType::Directional;
    moonlight->intensity = 0;  // ambient alone away from the lamps
    engine::GameObject* lamp = engine::CreateGameObject("Lamp");
    // The lamp hangs 1 m above the ground with a reach of 4 m. The sample at z 12.5 is sqrt(1 +
    // 2.5²) = 2.7 m away and still lit; the one at z 16 is sqrt(1 + 6²) = 6.1 m away and must not
    // be.
    lamp->transform().SetPosition({-6, 1, 10});
    auto* point = lamp->AddComponent<engine::Light>();
    point->type = engine::LightType::Point;
    point->color = {1, 0, 0, 1};
    point->range = 4;
    engine::GameObject* torch = engine::CreateGameObject("Torch");
    // Pointing straight down from 4 m. The sample at z 13 lies 3 m to the side, atan(3 / 4) = 37
    // degrees off the axis, so it is outside a 30-degree cone although well within the 10 m range.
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
    // White ground under ambient 0.2 alone is 0.2 * 255 = 51. Green must stay there, because the
    // lamp is pure red.
    EXPECT_NEAR(under.g, 51, 6) << "the lamp adds red only";
    EXPECT_GT(under.r, edge.r + 40) << "fading toward the edge of its reach";
    ExpectNear(Seen(*cam, {-6, 0, 16}), {51, 51, 51}, "beyond its reach: ambient alone");
    EXPECT_GT(Seen(*cam, {6, 0, 10}).g, 120) << "inside the torch's cone";
    ExpectNear(Seen(*cam, {6, 0, 13}), {51, 51, 51}, "beside the cone");
    // Only the component is switched off; its object stays active, so the renderer has to respect
    // the light's own enabled state.
    spot->SetEnabled(false);
    Capture(1);
    ExpectNear(Seen(*cam, {6, 0, 10}), {51, 51, 51}, "a torch switched off lights nothing");
}

TEST_F(WindowedBackend, TerrainColoursRunFromTheMaterialColourUpToSnow) {
    engine::Camera* cam = MakeCamera({0, 30, 10}, {90, 0, 0});
    // Unlit keeps the slope's shading out of the picture, so the samples show the height colours
    // themselves.
    auto m = Colour("Unlit", {0, 1, 0, 1});
    m->SetColor("_RockColor", {0.5f, 0.5f, 0.5f, 1});
    m->SetColor("_SnowColor", {1, 1, 1, 1});
    MakeTerrain(m);
    Capture(1);
    ExpectNear(Seen(*cam, {-5, 0, 10}), {0, 255, 0}, "grass on the low flat");
    // At x 5 the ground is 5 m high, half of the 10 m range, where the grey must stand alone: 0.5
    // * 255 is about 128.
    ExpectNear(Seen(*cam, {5, 5, 10}), {128, 128, 128}, "rock half way up");
    // x 9.5 is sample position 19.5 / 2.5 = 7.8, a height fraction of 3.8 / 4 = 0.95, hence 9.5 m.
    const Pixel top = Seen(*cam, {9.5f, 9.5f, 10});
    // Above 200 rules out both other colours: grass has no red or blue, and rock has 128 of each.
    EXPECT_GT(top.r, 200) << "snow near the top";
    EXPECT_GT(top.b, 200) << "snow near the top";
}

TEST_F(WindowedBackend, ATerrainWithoutHeightsOrAnUnknownShaderIsOneErrorNamingTheObject) {
    enginetest::LogCapture log;
    log.Start();
    MakeCamera({0, 0, 0});
    MakeMesh("Cube", "Cube", {0, 0, 5}, {2, 2, 2}, Colour("Unlit", {1, 0, 0, 1}));
    engine::GameObject* g = engine::CreateGameObject("Bare");
    // Kept inactive until the mesh is set, so that the object never runs half built.
    g->SetActive(false);
    // A terrain mesh with no collider beside it, so there are no heights to draw from.
    g->AddComponent<engine::MeshRenderer>()->mesh = engine::MeshRenderer::kTerrain;
    g->SetActive(true);
    engine::GameObject* flat = engine::CreateGameObject("Heightless");
    flat->SetActive(false);
    // This one has its collider but no heights. Two components could complain about it, and only
    // one line is wanted.
    flat->AddComponent<engine::TerrainCollider>();
    flat->AddComponent<engine::MeshRenderer>()->mesh = engine::MeshRenderer::kTerrain;
    flat->SetActive(true);
    // Placed 3 m up, clear of the picture's centre, so the red cube checked at the end is seen
    // whatever becomes of this one.
    MakeMesh("Odd", "Cube", {0, 3, 5}, {1, 1, 1}, Colour("NoSuchKind", {1, 1, 1, 1}));
    Capture(1);
    // The second frame is what tells an error reported once from one reported on each frame.
    Capture(1);
    // Sorts the messages by object or shader name. The third list is matched on the shader's name
    // and then checked for the object's name, so that line must contain both.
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
    // With no speed and a lifetime far beyond one frame, the single emitted particle is still
    // alive and at the emitter's position when the picture is taken.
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
    // No mesh is set on this renderer: it is there only to lend its material's tint to the
    // particles.
    puff->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(smoke);
    white->Emit(1);
    Capture(1);
    ExpectNear(Seen(*cam, {1, 0.5f, 5}), {0, 255, 0}, "the particle");
    ExpectNear(Seen(*cam, {-1, 0, 5}), {255, 0, 0}, "a white particle in the renderer's tint");
    // The particle is 0.6 m across, so it reaches 0.3 m from its middle; 0.5 m to the side must
    // show the background.
    ExpectNear(Seen(*cam, {1.5f, 0.5f, 5}), {0, 0, 255}, "beside it");
    ExpectNear(At(160, 120), {0, 0, 255}, "the centre");
}

TEST_F(WindowedBackend, AParticleFadesIntoTheSurfaceBehindItAndItsEmittersQuadIsNotDrawn) {
    engine::Camera* cam = MakeCamera({0, 0, 0});
    MakeMesh("Wall", "Cube", {0, 0, 6}, {12, 12, 1}, Colour("Unlit", {0.5f, 0.5f, 0.5f, 1}));  // face at z 5.5
    auto puff = [&](const char* name, engine::Vector3 at) {
        engine::GameObject* g = engine::CreateGameObject(name);
        g->transform().SetPosition(at);
        auto* ps = g->AddComponent<engine::ParticleSystem>();
        // As above, the particle stays where the emitter stands, so its distance from the wall is
        // the one chosen by the caller.
        ps->startSpeed = 0;
        ps->startSize = 2;  // fades over 1 m in front of a surface
        ps->startLifetime = 100;
        ps->startColor = {0, 1, 0, 1};
        ps->Emit(1);
        return g;
    };
    // 0.2 m in front of the wall face at z 5.5, inside the 1 m fade, so only 0.2 of the particle
    // remains.
    puff("Touching", {-2, 0, 5.3f});
    // The tint's quad on the emitter would cover the wall beside the particle if it were drawn.
    engine::GameObject* clear = puff("Clear", {1.2f, 0, 4});
    auto tint = engine::Material::Create("tint", "Transparent");
    // White leaves the particle's own green unchanged, while a wrongly drawn quad would show up
    // white against the grey wall.
    tint->SetColor("_TintColor", {1, 1, 1, 1});
    auto* quad = clear->AddComponent<engine::MeshRenderer>();
    quad->mesh = "Quad";
    quad->SetSharedMaterial(tint);
    // Stretches the quad to 3 m, from x -0.3 to 2.7. The particle covers only x 0.2 to 2.2, so the
    // sample at x 2.5 can tell whether the quad was drawn.
    clear->transform().SetLocalScale({3, 3, 3});
    // 1.5 m behind the wall's front face and within its outline, so the depth test has to hide it
    // completely.
    puff("Behind", {0, 3, 7});
    Capture(1);
    ExpectNear(Seen(*cam, {1.2f, 0, 4}), {0, 255, 0}, "1.5 m clear of the wall: the particle's own colour");
    const Pixel touching = Seen(*cam, {-2, 0, 5.3f});
    // Red is 0.8 of the wall's 128, about 102. Green is the same 102 plus 0.2 * 255 = 51 from the
    // particle, giving 153 on the next line.
    EXPECT_NEAR(touching.r, 102, 12) << "0.2 m from the wall: a fifth of the particle over the wall";
    EXPECT_NEAR(touching.g, 153, 12) << "0.2 m from the wall: a fifth of the particle over the wall";
    ExpectNear(Seen(*cam, {0, 3, 7}), {128, 128, 128}, "behind the wall: hidden");
    ExpectNear(Seen(*cam, {2.5f, 0, 4}), {128, 128, 128}, "beside the particle: the wall, no quad");
}

TEST_F(WindowedBackend, ATracerLineCoversThePixelsAlongIt) {
    engine::Camera* cam = MakeCamera({0, 0, 0});
    auto* line = engine::CreateGameObject("Tracer")->AddComponent<engine::LineRenderer>();
    line->SetPosition(0, {-3, -1, 10});
    line->SetPosition(1, {3, 1, 10});
    // At 10 m about 21 pixels cover a metre, so the line is roughly 3 pixels thick: enough for
    // truncated sample positions to land on it.
    line->width = 0.15f;
    line->color = {1, 1, 0, 1};
    Capture(1);
    // Samples near both ends and in the middle, so a line that is cut short or has a wrong end is
    // caught.
    for (float t : {0.1f, 0.5f, 0.9f})
        ExpectNear(Seen(*cam, engine::Vector3::Lerp({-3, -1, 10}, {3, 1, 10}, t)), {255, 255, 0}, "on the line");
    // The line passes through y 0 at x 0, so this point is 1 m, or about 21 pixels, above it.
    ExpectNear(Seen(*cam, {0, 1, 10}), {0, 0, 255}, "off the line");
}

TEST_F(WindowedBackend, ATransparentQuadBlendsWithWhatIsBehindItAndAFlashAddsItsTint) {
    MakeCamera({0, 0, 0}, {}, {0, 1, 0, 1});
    // Its front face at 7.5 m reaches only about 14 pixels from the centre, while the glass
    // reaches about 42. The point 40 rows up therefore sees the glass over plain background.
    MakeMesh("Behind", "Cube", {0, 0, 8}, {1, 1, 1}, Colour("Unlit", {1, 0, 0, 1}));
    MakeMesh("Glass", "Quad", {0, 0, 5}, {2, 2, 1}, Colour("Unlit/Transparent", {0, 0, 1, 0.5f}));
    auto flash = engine::Material::Create("flash", "Particles/Additive");
    flash->SetColor("_TintColor", {1, 0, 0, 0.5f});
    MakeMesh("Flash", "Quad", {2.5f, 0, 5}, {1, 1, 1}, flash);
    Capture(1);
    // Ordinary blending takes half of each colour: half of blue plus half of red is {128, 0, 128}.
    ExpectNear(At(160, 120), {128, 0, 128}, "half blue over the red cube");
    ExpectNear(At(160, 120 - 40), {0, 128, 128}, "half blue over the background");
    // The flash at x 2.5, 5 m away, projects 2.5 / (5 * tan 30°) * 120 = 104 pixels to the right.
    // Additive blending leaves the green background whole and adds 0.5 of red to it.
    ExpectNear(At(160 + 104, 120), {128, 255, 0}, "half red added to the background");
}

TEST_F(WindowedBackend, AnOutlineMaterialShowsThroughAWall) {
    MakeCamera({0, 0, 0});
    MakeMesh("Wall", "Cube", {0, 0, 5}, {4, 4, 0.5f}, Colour("Unlit", {0.5f, 0.5f, 0.5f, 1}));
    auto* target = MakeMesh("Target", "Cube", {0, 0, 10}, {1, 1, 1}, Colour("Unlit", {1, 0, 0, 1}));
    Capture(1);
    // Establishes that the wall really hides the target, without which the later yellow would
    // prove nothing.
    ExpectNear(At(160, 120), {128, 128, 128}, "hidden behind the wall");
    auto outline = engine::Material::Create("outline", "Outline");
    outline->SetColor("_OutlineColor", {1, 1, 0, 1});
    // The same object in the same place with only its material changed, so a different picture is
    // due to the outline shader.
    target->SetSharedMaterial(outline);
    Capture(1);
    ExpectNear(At(160, 120), {255, 255, 0}, "the outline through the wall");
    // The target reaches about 11 pixels from the centre and the wall about 87, so 40 rows up must
    // still be wall.
    ExpectNear(At(160, 120 - 40), {128, 128, 128}, "the wall around it");
}

TEST_F(WindowedBackend, AClearDepthOnlyCameraDrawsOverThePictureBelow) {
    MakeCamera({0, 0, 0});
    MakeMesh("Near", "Cube", {0, 0, 5}, {2, 2, 2}, Colour("Unlit", {1, 0, 0, 1}));
    // The bullet's view, far away, with a small cube farther from it than the red one is from the main camera.
    engine::Camera* bullet = MakeCamera({100, 0, 0}, {}, {1, 1, 1, 1});
    // MakeCamera tags each camera as the main one; this makes the first camera the only holder of
    // the tag.
    bullet->gameObject().tag = "Untagged";
    // The higher depth draws after the main camera, whose picture must already be there to be
    // kept.
    bullet->depth = 1;
    bullet->clearDepthOnly = true;
    MakeMesh("Far", "Cube", {100, 0, 10}, {1, 1, 1}, Colour("Unlit", {0, 1, 0, 1}));
    Capture(1);
    // The green cube is at 10 m and the red one at 5 m. Unless depth is cleared between the
    // cameras, the red cube's nearer depth would reject the green pixels.
    ExpectNear(At(160, 120), {0, 255, 0}, "the overlay's cube, over the nearer red one");
    // The green cube reaches about 11 pixels from the centre and the red one about 52, so 35 rows
    // up shows the first camera's work.
    ExpectNear(At(160, 120 - 35), {255, 0, 0}, "the picture below is kept");
    ExpectNear(At(300, 200), {0, 0, 255}, "the main camera's background, not the overlay's");
}

TEST_F(WindowedBackend, NarrowingTheFieldOfViewMagnifiesAndTheNearPlaneClips) {
    engine::Camera* cam = MakeCamera({0, 0, 0});
    MakeMesh("Cube", "Cube", {0, 0, 5}, {2, 2, 2}, Colour("Unlit", {1, 0, 0, 1}));
    Capture(1);
    ExpectNear(At(160, 120 - 60), {0, 0, 255}, "beside the cube at 60 degrees");
    // At 20 degrees the half height of the view at the cube's front face is 4 * tan 10° = 0.7 m,
    // less than the cube's own 1 m, so the cube now covers the picture from top to bottom.
    cam->fieldOfView = 20;
    Capture(1);
    ExpectNear(At(160, 120 - 60), {255, 0, 0}, "the zoomed cube fills more of the view");
    // The cube lies between z 4 and z 6, so a near plane at 6.5 cuts it away whole.
    cam->nearClipPlane = 6.5f;
    Capture(1);
    ExpectNear(At(160, 120), {0, 0, 255}, "in front of the near plane nothing draws");
}

TEST_F(WindowedBackend, TheSkyMaterialIsAGradientFromHorizonToZenith) {
    // A negative pitch looks up. With a 60-degree view the picture runs from about 50 degrees
    // above the horizon at the top to 10 degrees below it at the bottom.
    MakeCamera({0, 0, 0}, {-20, 0, 0});  // looking a little up
    auto sky = engine::Material::Create("day", "Skybox/Gradient");
    sky->SetColor("_HorizonColor", {1, 1, 1, 1});
    sky->SetColor("_ZenithColor", {0, 0, 1, 1});
    engine::RenderSettings::skybox = sky;
    Capture(1);
    // Both samples avoid the outermost rows; the lower one sits close to the horizon.
    const Pixel top = At(160, 2), low = At(160, 230);
    EXPECT_GT(low.r, 200) << "near the horizon";
    EXPECT_LT(top.r, low.r - 80) << "bluer toward the zenith";
    // Blue is 1 in both colours of the gradient, so it has to stay high at the top while red
    // falls.
    EXPECT_GT(top.b, 240);
}

TEST_F(WindowedBackend, ANightSkyHasStars) {
    MakeCamera({0, 0, 0}, {-60, 0, 0});
    auto sky = engine::Material::Create("night", "Skybox/Night");
    // The sky itself reaches at most 0.1 * 255, about 26, in brightness, so pixels above 300 can
    // only be stars.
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
    // The same material is changed between two frames, so the value must be read again for the
    // second picture.
    sky->SetFloat("_StarDensity", 0);
    Capture(1);
    EXPECT_EQ(bright(), 0) << "no stars when the material says none";
}

} // namespace

namespace {

// The share of the frame's pixels that pass a test, within rows [top, bottom) of the picture.
template <class Test>
double Share(const std::vector<unsigned char>& px, int width, int top, int bottom, Test test) {
    // all advances in the inner loop's header, once per pixel tested. An empty band of rows leaves
    // it at 0, and the function then returns 0 instead of dividing.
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
    // The reset comes before the choice of mode and level, as it would otherwise wipe them out.
    game::Constants::ResetToInitialValues();
    game::Constants::modeSelected = "Mountain";
    game::Constants::mountainLevelSelected = 0;
    game::Constants::levelSelected = 0;
    // Called once the mode and level indices are chosen and before the scene loads, so the level
    // starts with the matching numbers.
    game::LevelSelectionController::NumberOfEnemiesMountainsLevel();
    std::string err;
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("GamePlay", err)) << err;
    // 150 steps of 1/60 s make 2.5 s of game time.
    for (int i = 0; i < 150; ++i) ASSERT_TRUE(backend::SdlBackend::Step(1.0 / 60));  // the objective caption goes

    Capture(1);
    // Each test compares channels with one another as well as with fixed limits, so a hue is
    // recognised over a range of light instead of one exact colour.
    const auto sky = [](Pixel p) { return p.b > 150 && p.b > p.r + 20; };
    const auto grass = [](Pixel p) { return p.g > 90 && p.g > p.r && p.g > p.b; };
    const auto fireButton = [](Pixel p) { return p.r > 120 && p.g < 90 && p.b < 90; };
    const auto dark = [](Pixel p) { return p.r < 40 && p.g < 40 && p.b < 40; };
    EXPECT_GT(Share(pixels, width, 0, height / 3, sky), 0.3) << "sky above";
    EXPECT_GT(Share(pixels, width, height / 2, height, grass), 0.3) << "terrain below";
    // 0.005 of a 320 x 240 picture is 384 pixels, enough to ignore a few stray red ones.
    EXPECT_GT(Share(pixels, width, 0, height, fireButton), 0.005) << "the red fire button";
    // The level has dark pixels even without the scope, so the zoomed picture is measured against
    // this share and not against zero.
    const double darkUnzoomed = Share(pixels, width, 0, height, dark);

    game::InputControl::instance->Zoom(true);
    // Half a second of frames lets the zoom and its overlay settle before the picture is taken.
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(backend::SdlBackend::Step(1.0 / 60));
    Capture(1);
    // The scope's mask darkens everything around its window.
    EXPECT_GT(Share(pixels, width, 0, height, dark), darkUnzoomed + 0.25) << "scope overlay";
    // The zoom and the constants are put back so that the next test does not inherit a scoped
    // mountain level.
    game::InputControl::instance->Zoom(false);
    game::Constants::ResetToInitialValues();
}

// ---- the look of play: the scope, a soldier in it, readable dialogues, a HUD without overlaps ----

namespace {

// Relative luminance of an sRGB pixel, as contrast ratios are defined.
double Luminance(Pixel p) {
    // Undoes the sRGB curve before weighting: dark values take the linear piece, the rest the
    // power curve. A channel value of 128 becomes about 0.216, not 0.5.
    auto lin = [](int c) {
        const double s = c / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(p.r) + 0.7152 * lin(p.g) + 0.0722 * lin(p.b);
}

// The order of the arguments does not matter, and the added 0.05 keeps the divisor above zero.
// Black against white gives 1.05 / 0.05 = 21.
double Contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

// Brings up the first mountain mission with fresh constants. Callers step the scene themselves for
// as long as they need, and reset the constants when they finish.
void LoadMountainLevel() {
    engine::Assets::SetRoot(fs::path(LONGSHOT_SOURCE_DIR) / "assets");
    game::Constants::ResetToInitialValues();
    game::Constants::modeSelected = "Mountain";
    game::Constants::mountainLevelSelected = 0;
    game::Constants::levelSelected = 0;
    game::LevelSelectionController::NumberOfEnemiesMountainsLevel();
    std::string err;
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("GamePlay", err)) << err;
}

// Everything of the HUD but the scope picture goes, so the pixels tell the scope's own story.
void OnlyTheScopeOnTheHud() {
    engine::GameObject* hud = engine::GameObject::Find("Canvas/HUD");
    ASSERT_NE(hud, nullptr);
    // Only the HUD's direct children are switched off, which takes everything beneath them along.
    // The scope must be such a child for the name check to keep it.
    for (engine::GameObject* c : hud->children())
        if (c->name != "ZoomImage") c->SetActive(false);
}

} // namespace

TEST_F(WindowedBackend, TheScopePictureIsARoundViewOnADarkMask) {
    LoadMountainLevel();
    for (int i = 0; i < 150; ++i) ASSERT_TRUE(backend::SdlBackend::Step(1.0 / 60));
    game::InputControl::instance->Zoom(true);
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(backend::SdlBackend::Step(1.0 / 60));
    // Done after the zoom has settled and just before the picture is taken.
    OnlyTheScopeOnTheHud();
    Capture(4);  // 1280 x 960
    auto* scope = engine::FindObjectOfType<engine::ScopeOverlay>();
    ASSERT_NE(scope, nullptr);
    float cx, cy, r;
    const engine::Vector2 screen{static_cast<float>(width), static_cast<float>(height)};
    // Fills cx, cy and r in pixels of the enlarged picture, since the screen passed in has the
    // size of the capture. cy counts up from the bottom, hence the height - cy in the checks
    // below.
    scope->Circle(screen.x, screen.y, scope->GetComponent<engine::RectTransform>()->CanvasScale(screen), cx, cy, r);
    ASSERT_GT(r, height * 0.25f);
    const auto dark = [](Pixel p) { return p.r < 12 && p.g < 12 && p.b < 12; };
    long long outside = 0, outsideDark = 0, inside = 0, insideLit = 0;
    // Sampling every second pixel both ways still leaves about 300,000 points at this size.
    for (int y = 0; y < height; y += 2)
        for (int x = 0; x < width; x += 2) {
            // Measures from the middle of the pixel, with the circle's centre flipped into picture
            // rows.
            const float d = std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - (height - cy));
            const Pixel p = At(x, y);
            // Points between half the radius and 3 pixels beyond the rim go uncounted: the
            // vignette and the softened edge belong to neither group.
            if (d > r + 3) {
                if (static_cast<float>(x) > cx + r + 8) continue;  // the zoom slider and its readout
                ++outside;
                outsideDark += dark(p);
            } else if (d < r * 0.5f) {
                ++inside;
                insideLit += Brightness(p) > 120;
            }
        }
    EXPECT_GT(static_cast<double>(outsideDark) / static_cast<double>(outside), 0.995) << "an opaque mask outside the circle";
    EXPECT_GT(static_cast<double>(insideLit) / static_cast<double>(inside), 0.9) << "the world shows inside it";
    // Round: just inside the rim it is still the picture, just outside it is the mask, all the way round;
    // and the rim is darker than the middle (the vignette).
    int litInside = 0, darkOutside = 0, rimDarker = 0;
    constexpr int kAngles = 24;
    // The half step starts at 7.5 degrees and moves on by 15, so the exact horizontal and vertical
    // through the centre are never sampled.
    for (int k = 0; k < kAngles; ++k) {
        const float a = 2 * engine::Mathf::PI * (static_cast<float>(k) + 0.5f) / kAngles;
        auto at = [&](float radius) {
            // The sine is subtracted because picture rows grow downward.
            return At(static_cast<int>(cx + std::cos(a) * radius), static_cast<int>(height - cy - std::sin(a) * radius));
        };
        litInside += Brightness(at(r * 0.8f)) > 60;
        darkOutside += dark(at(r + 6));
        rimDarker += Brightness(at(r * 0.97f)) < Brightness(at(r * 0.75f));
    }
    // One dark spot in the scenery is forgiven among the 24 directions, and two for the vignette,
    // but the mask outside must be dark in all of them.
    EXPECT_GE(litInside, kAngles - 1);
    EXPECT_EQ(darkOutside, kAngles);
    EXPECT_GE(rimDarker, kAngles - 2);
    game::InputControl::instance->Zoom(false);
    game::Constants::ResetToInitialValues();
}

TEST_F(WindowedBackend, ASoldierInTheScopeCoversAPersonShapedRegionWithAHead) {
    // A soldier alone against a plain sky, 60 m ahead and seen from the front through a 4-degree scope.
    engine::Assets::SetRoot(fs::path(LONGSHOT_SOURCE_DIR) / "assets");
    engine::Camera* cam = MakeCamera({0, 1.3f, 0}, {}, {0.5f, 0.7f, 0.9f, 1});
    cam->fieldOfView = 4;
    cam->farClipPlane = 500;
    engine::GameObject* sun = engine::CreateGameObject("Sun");
    sun->transform().SetEulerAngles({30, 180, 0});
    sun->AddComponent<engine::Light>()->type = engine::LightType::Directional;
    engine::GameObject* soldier = engine::CreateGameObject("Soldier");
    // Turned by 180 degrees to face the camera at the origin.
    soldier->transform().SetPositionAndRotation({0, 0, 60}, engine::Quaternion::Euler(0, 180, 0));
    soldier->AddComponent<engine::SkinnedMeshRenderer>()->model = "models/soldier.glb";
    engine::GameObject* canvas = engine::CreateGameObject("Canvas");
    canvas->AddComponent<engine::RectTransform>();
    canvas->AddComponent<engine::Canvas>();
    engine::GameObject* mask = engine::CreateGameObject("Scope");
    mask->transform().SetParent(&canvas->transform(), false);
    auto* rect = mask->AddComponent<engine::RectTransform>();
    // Anchors from {0, 0} to {1, 1} stretch the mask over the whole canvas, whatever its size.
    rect->anchorMin = {0, 0};
    rect->anchorMax = {1, 1};
    mask->AddComponent<engine::ScopeOverlay>()->color = engine::Color::black();
    auto* model = soldier->GetComponent<engine::SkinnedMeshRenderer>();
    // Two pictures are taken that differ only in the soldier, first without and then with him, so
    // sky and scope cancel out in the comparison.
    model->SetEnabled(false);
    Capture(4);
    const std::vector<unsigned char> empty = pixels;
    model->SetEnabled(true);
    Capture(4);
    // The soldier is what his model adds to the picture.
    const auto figure = [&](int x, int y) {
        const size_t i = (static_cast<size_t>(y) * width + x) * 3;
        // A pixel belongs to the figure when its three channel differences add up to more than 24,
        // or 8 per channel on average. Smaller changes are taken as noise.
        return std::abs(pixels[i] - empty[i]) + std::abs(pixels[i + 1] - empty[i + 1]) + std::abs(pixels[i + 2] - empty[i + 2]) > 24;
    };
    // The box starts inside out, so the first figure pixel sets all four sides, and bottom stays
    // -1 if there is none.
    int top = height, bottom = -1, left = width, right = -1;
    std::vector<int> rowWidth(static_cast<size_t>(height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (figure(x, y)) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
                right = std::max(right, x);
                ++rowWidth[static_cast<size_t>(y)];
            }
    // Must stop the test here, because the height and the row ranges below make no sense for an
    // empty box.
    ASSERT_GE(bottom, 0) << "no soldier in the picture";
    // Both ends are included: rows 10 to 12 are three rows.
    const int h = bottom - top + 1, w = right - left + 1;
    // A 4-degree view shows 2 * 60 * tan 2° = 4.2 m of height at 60 m, so a third of the picture
    // is about 1.4 m.
    EXPECT_GT(h, height / 3) << "fills a good part of the scope at 60 m";
    EXPECT_GT(h, 2 * w) << "taller than wide: " << w << " x " << h;
    // A head: the top tenth of the figure is narrower than its shoulders a fifth of the way down.
    int head = 0, shoulders = 0;
    // Takes the widest row in each band, so a thin top of the head or a gap in one row does not
    // decide the result.
    for (int y = top; y < top + h / 10; ++y) head = std::max(head, rowWidth[static_cast<size_t>(y)]);
    for (int y = top + h / 6; y < top + h / 4; ++y) shoulders = std::max(shoulders, rowWidth[static_cast<size_t>(y)]);
    EXPECT_GT(head, 0);
    // Compares in whole numbers: the head must be narrower than 0.7 of the shoulders, so 60 px
    // against 100 px passes and 70 px does not.
    EXPECT_LT(head * 10, shoulders * 7) << "head " << head << " px, shoulders " << shoulders << " px";
}

TEST_F(WindowedBackend, EveryDialogueTextStandsOutFromItsPanel) {
    LoadMountainLevel();
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(backend::SdlBackend::Step(1.0 / 60));
    // Must equal the size that Capture(4) gives for the 320 x 240 window, since text boxes
    // computed for this screen are looked up in that picture.
    const engine::Vector2 screen{1280, 960};
    engine::GameObject* canvas = engine::GameObject::Find("Canvas");
    ASSERT_NE(canvas, nullptr);
    const std::vector<engine::GameObject*> parts = canvas->children();
    for (const char* name : {"PauseDialogue", "GameOverDialogue", "GameCompleteDialogue", "RewardedDialogue",
                             "RateUsDialogue", "ObjectiveDialogue"}) {
        SCOPED_TRACE(name);
        engine::GameObject* d = nullptr;
        for (engine::GameObject* c : parts) {
            // Hides all of the canvas's children, HUD and earlier dialogues included, and then
            // shows only the one under test.
            c->SetActive(false);
            if (c->name == name) d = c;
        }
        ASSERT_NE(d, nullptr);
        d->SetActive(true);
        // Text that the game fills in at run time may still be empty here; digits give it some ink
        // to measure.
        for (engine::Text* t : d->GetComponentsInChildren<engine::Text>(true))
            if (t->text.empty()) t->text = "1234";
        Capture(4);
        int checked = 0;
        for (engine::Text* t : d->GetComponentsInChildren<engine::Text>(false)) {
            const engine::Rect box = t->GetComponent<engine::RectTransform>()->GetWorldRect(screen);
            std::vector<double> lum;
            for (int y = static_cast<int>(box.y); y < static_cast<int>(box.y + box.height); ++y)
                for (int x = static_cast<int>(box.x); x < static_cast<int>(box.x + box.width); ++x)
                    if (x >= 0 && y >= 0 && x < width && y < height) lum.push_back(Luminance(At(x, height - 1 - y)));
            // Reached with nothing collected when a text lies wholly outside the picture, and it
            // keeps the median and the ends below from reading an empty list.
            ASSERT_FALSE(lum.empty()) << t->gameObject().path();
            std::sort(lum.begin(), lum.end());
            // Most of the box is the panel behind; the glyphs' cores are the extreme the text colour sits at.
            const double background = lum[lum.size() / 2];
            // Picks whichever end lies farther from the median, so light and dark text both work.
            // With a background of 0.02, a darkest value of 0 and a lightest of 0.9, the ink is
            // 0.9 and the contrast 0.95 / 0.07, about 13.6.
            const double ink = std::fabs(lum.back() - background) > std::fabs(lum.front() - background) ? lum.back() : lum.front();
            // 4.5 to 1 is the WCAG AA minimum for normal-sized text.
            EXPECT_GE(Contrast(ink, background), 4.5) << t->gameObject().path() << " '" << t->text << "'";
            ++checked;
        }
        // Without this, a dialogue with no visible text would pass unchecked.
        EXPECT_GT(checked, 0);
    }
    game::Constants::ResetToInitialValues();
}

TEST_F(WindowedBackend, NoTwoHudButtonsOverlapOnPhonesOfEveryShape) {
    LoadMountainLevel();
    ASSERT_TRUE(backend::SdlBackend::Step(1.0 / 60));
    // The zoom slider is up with the scope; count it among the controls.
    ASSERT_TRUE(game::SceneUIManager::instance && game::SceneUIManager::instance->zoomSlider);
    game::SceneUIManager::instance->zoomSlider->SetActive(true);
    struct Shape {
        const char* name;
        float w, h;
    };
    // The window keeps its size throughout. GetWorldRect and Circle take the screen as an
    // argument, so each shape is computed without drawing it.
    for (const Shape& s : {Shape{"16:9", 1280, 720}, Shape{"19.5:9", 2340, 1080}, Shape{"4:3", 1440, 1080}}) {
        SCOPED_TRACE(s.name);
        const engine::Vector2 screen{s.w, s.h};
        // Every button of the right-hand column, the pause button, the slider and the readouts beside them.
        std::vector<std::pair<std::string, engine::Rect>> controls;
        engine::GameObject* hud = game::SceneUIManager::instance->zoomImage->parent();
        for (const char* path : {"Controls/Fire", "Controls/Zoom", "Controls/Reload", "Controls/GunChange",
                                 "Controls/SeeThrough", "Controls/AutoShoot", "Pause", "ZoomSlider", "Ammo"}) {
            // Paths are relative to the HUD, so a renamed or moved control fails here by name
            // instead of being silently left out.
            engine::Transform* t = hud->transform().Find(path);
            ASSERT_NE(t, nullptr) << path;
            controls.emplace_back(path, t->GetComponent<engine::RectTransform>()->GetWorldRect(screen));
        }
        for (size_t i = 0; i < controls.size(); ++i) {
            const engine::Rect& a = controls[i].second;
            EXPECT_GE(a.x, 0) << controls[i].first;
            EXPECT_LE(a.x + a.width, s.w) << controls[i].first;
            // The smaller side counts, as a finger needs room both ways: on a 1080-high screen the
            // limit is 70 px. The ammunition readout is exempt from the size but not from the
            // other checks.
            if (controls[i].first != "Ammo") {
                EXPECT_GE(std::min(a.width, a.height), s.h * 0.065f) << controls[i].first << ": a 48 dp target";
            }
            // Starting at i + 1 tests each pair once and never a control against itself.
            for (size_t j = i + 1; j < controls.size(); ++j) {
                const engine::Rect& b = controls[j].second;
                const bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y ||
                                   b.y + b.height <= a.y;
                EXPECT_TRUE(apart) << controls[i].first << " overlaps " << controls[j].first;
            }
        }
        // The scope circle leaves the slider and the buttons alone.
        ASSERT_TRUE(game::SceneUIManager::instance->zoomImage);
        engine::GameObject* scope = game::SceneUIManager::instance->zoomImage.get();
        auto* overlay = scope->GetComponent<engine::ScopeOverlay>();
        ASSERT_NE(overlay, nullptr);
        float cx, cy, r;
        overlay->Circle(s.w, s.h, scope->GetComponent<engine::RectTransform>()->CanvasScale(screen), cx, cy, r);
        for (const auto& [path, box] : controls) {
            if (path.find("LookPad") != std::string::npos || path.find("Joystick") != std::string::npos) continue;
            // Stricter than missing the circle: the whole box must lie left or right of the
            // circle's full width, even if it sits above or below it.
            EXPECT_TRUE(box.x >= cx + r || box.x + box.width <= cx - r) << path << " inside the scope's circle";
        }
    }
    game::Constants::ResetToInitialValues();
}

// ---- the menu's panels ---------------------------------------------------------------------------

namespace {

struct PhoneShape {
    const char* name;
    float w, h;
};
// Width comes first, as the game is held sideways. Only the proportions differ in kind: 2340 /
// 1080 is 19.5 / 9.
constexpr PhoneShape kPhoneShapes[] = {{"16:9", 1280, 720}, {"19.5:9", 2340, 1080}, {"4:3", 1440, 1080}};

// One axis without overlap is enough. Edges that merely touch count as apart: a box from x 0 to
// 100 and another starting at 100 pass.
bool Apart(const engine::Rect& a, const engine::Rect& b) {
    return a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y;
}

// Shared edges are allowed, so a rectangle is inside itself and a widget may end flush with its
// panel.
bool Inside(const engine::Rect& inner, const engine::Rect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

} // namespace

// Each menu panel's widgets (buttons, cards, headings, the coin box) stand apart and wholly on the
// screen at 16:9, 19.5:9 and 4:3; the lines of a level screen's info box, those shown together,
// stand apart inside it.
TEST_F(WindowedBackend, NoTwoMenuWidgetsOverlapOnPhonesOfEveryShape) {
    // An ASSERT inside OpenMainMenu leaves only that helper; this wrapper makes its failure end
    // the test as well.
    ASSERT_NO_FATAL_FAILURE(OpenMainMenu());
    engine::GameObject* canvas = engine::GameObject::Find("Canvas");
    ASSERT_NE(canvas, nullptr);
    // One set of widgets that must keep clear of each other. Paths are relative to the panel, or
    // to the box named in within when there is one.
    struct Group {
        std::string panel;
        std::string within;  // "" for the screen
        std::vector<std::string> widgets;
    };
    const std::vector<std::string> shop{"Back", "Title", "Coins", "Name", "Left", "Right", "Specs0", "Buy", "Select"};
    std::vector<Group> groups{
        {"GunSelection", "", shop},
        {"RifleSelection", "", shop},
        {"MainPanel", "", {"DailyGift", "Coins", "Title", "Subtitle", "Play", "Settings", "FreeCoins", "RateUs",
                           "MoreGames"}},
        {"ModeSelection", "", {"Back", "Title", "Coins", "Mountain", "Desert", "Zombie", "SpecialOps"}},
    };
    for (const char* levels : {"MountainLevels", "DesertLevels", "ZombieLevels"}) {
        groups.push_back({levels, "", {"Back", "Title", "Coins", "List", "Info", "Play"}});
        // An open mission's lines, then a locked one's.
        groups.push_back({levels, "Info", {"MissionLabel", "LevelNumber", "ObjectiveRow", "RewardRow", "Objective",
                                           "Level1Note"}});
        // Kept apart from the open mission's lines, since the two sets replace each other on the
        // screen and may share the same space; in one group they would be reported as overlapping.
        groups.push_back({levels, "Info", {"MissionLabel", "LevelNumber", "Locked/Heading", "Locked/Detail",
                                           "Level1Note"}});
    }
    // Gives no value for a path that does not exist, so the caller can fail with the widget's name
    // instead of following a null pointer.
    auto rectOf = [&](const std::string& path, engine::Vector2 screen) -> std::optional<engine::Rect> {
        engine::Transform* t = canvas->transform().Find(path);
        if (!t) return std::nullopt;
        return t->GetComponent<engine::RectTransform>()->GetWorldRect(screen);
    };
    for (const Group& g : groups) {
        for (const PhoneShape& s : kPhoneShapes) {
            const std::string where = g.within.empty() ? g.panel : g.panel + "/" + g.within;
            SCOPED_TRACE(where + " at " + s.name);
            const engine::Vector2 screen{s.w, s.h};
            // The limit is the screen itself, or the info box as laid out on this particular
            // screen shape.
            const std::optional<engine::Rect> bounds =
                g.within.empty() ? engine::Rect{0, 0, s.w, s.h} : rectOf(where, screen);
            ASSERT_TRUE(bounds) << where;
            std::vector<std::pair<std::string, engine::Rect>> widgets;
            for (const std::string& path : g.widgets) {
                const std::optional<engine::Rect> r = rectOf(where + "/" + path, screen);
                ASSERT_TRUE(r) << path;
                widgets.emplace_back(path, *r);
            }
            for (size_t i = 0; i < widgets.size(); ++i) {
                // A widget that sticks out is reported on its own, apart from the overlaps below,
                // so one run shows all the faults of a layout.
                EXPECT_TRUE(Inside(widgets[i].second, *bounds)) << widgets[i].first << " sticks out";
                for (size_t j = i + 1; j < widgets.size(); ++j)
                    EXPECT_TRUE(Apart(widgets[i].second, widgets[j].second))
                        << widgets[i].first << " overlaps " << widgets[j].first;
            }
        }
    }
    game::Constants::ResetToInitialValues();
}

// Scrolled to either end, each level screen's row shows its first and its last mission tile whole
// inside the row, on every shape of screen: the row's width in its own units must not change with
// the screen's, or the last tiles stay out of reach on a narrow one.
TEST_F(WindowedBackend, EveryMissionTileCanBeScrolledIntoViewOnPhonesOfEveryShape) {
    ASSERT_NO_FATAL_FAILURE(OpenMainMenu());
    engine::GameObject* canvas = engine::GameObject::Find("Canvas");
    ASSERT_NE(canvas, nullptr);
    // The number is that of the last mission tile. Tiles are numbered from 1, so it is also how
    // many the row is expected to hold.
    for (const auto& [panel, count] : {std::pair{"MountainLevels", 20}, {"DesertLevels", 18}, {"ZombieLevels", 5}}) {
        const std::string list = std::string(panel) + "/List";
        engine::Transform* row = canvas->transform().Find(list);
        ASSERT_NE(row, nullptr) << list;
        auto* scroll = row->GetComponent<engine::ScrollRect>();
        ASSERT_NE(scroll, nullptr) << list;
        for (const PhoneShape& s : kPhoneShapes) {
            SCOPED_TRACE(std::string(panel) + " at " + s.name);
            const engine::Vector2 screen{s.w, s.h};
            // The visible window onto the row. It stays in place while the content beneath it
            // scrolls, so one reading per screen shape is enough.
            const engine::Rect view =
                canvas->transform().Find(list + "/Viewport")->GetComponent<engine::RectTransform>()->GetWorldRect(screen);
            // Position 1 is the far end, where the last tile must show, and 0 is the start, where
            // tile 1 must.
            for (const auto& [position, tile] : {std::pair{1.0f, count}, {0.0f, 1}}) {
                // The scroll position has to be set before the tile's rectangle is read, because
                // scrolling moves the content the tile hangs from.
                scroll->SetHorizontalNormalizedPosition(position);
                const std::string path = list + "/Viewport/Content/Level" + std::to_string(tile);
                engine::Transform* t = canvas->transform().Find(path);
                ASSERT_NE(t, nullptr) << path;
                EXPECT_TRUE(Inside(t->GetComponent<engine::RectTransform>()->GetWorldRect(screen), view))
                    << "Level" << tile << " not wholly in view at position " << position;
            }
        }
    }
    game::Constants::ResetToInitialValues();
}

// ---- the menu's rifle shop ----------------------------------------------------------------------

// Each card's rifle is drawn on its stand, big enough to read and clear of the browse arrows, the
// name above and the cards below, on the narrowest screen the menu meets (4:3).
TEST_F(WindowedBackend, EveryShopRifleFillsItsStandBetweenTheArrows) {
    ASSERT_NO_FATAL_FAILURE(OpenMainMenu());
    // Equals the size of the picture from Capture(4), so interface rectangles and picture pixels
    // share one scale.
    const engine::Vector2 screen{1280, 960};
    // Found under the scene's roots: the panels and the stands are inactive until the shop opens.
    engine::GameObject* canvas = engine::GameObject::Find("Canvas");
    engine::GameObject* room = engine::GameObject::Find("Showroom");
    ASSERT_TRUE(canvas && room);
    // Nothing of the interface over the stand: the rifle alone makes the difference in the picture.
    canvas->SetActive(false);
    if (engine::GameObject* consent = engine::GameObject::Find("ConsentCanvas")) consent->SetActive(false);
    // Reports a missing path and returns null, so the caller decides whether to stop; rectOf
    // answers with an empty rectangle.
    auto under = [](engine::GameObject* root, const std::string& path) {
        engine::Transform* t = root->transform().Find(path);
        EXPECT_NE(t, nullptr) << path;
        return t ? &t->gameObject() : nullptr;
    };
    auto rectOf = [&](const std::string& path) {
        engine::GameObject* g = under(canvas, path);
        return g ? g->GetComponent<engine::RectTransform>()->GetWorldRect(screen) : engine::Rect{};
    };
    for (const auto& [panel, stand] : {std::pair{"GunSelection", "GunsModels"}, std::pair{"RifleSelection", "RiflesModels"}}) {
        const std::string ui = panel;
        const engine::Rect left = rectOf(ui + "/Left"), right = rectOf(ui + "/Right"), title = rectOf(ui + "/Name");
        const engine::Rect specs = rectOf(ui + "/Specs0"), buy = rectOf(ui + "/Buy");
        // The taller of the two lower cards sets the limit.
        const float cardsTop = std::max(specs.y + specs.height, buy.y + buy.height);  // rects count y from the bottom
        // Free width between the inner edges of the two arrows, in which the rifle has to fit.
        const float gap = right.x - (left.x + left.width);
        engine::GameObject* showroom = under(room, stand);
        ASSERT_NE(showroom, nullptr);
        showroom->SetActive(true);
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(std::string(stand) + " rifle " + std::to_string(k));
            // Leaves only rifle k active, so its neighbours cannot widen the measured shape.
            for (int j = 0; j < 4; ++j) under(showroom, "Rifle" + std::to_string(j))->SetActive(j == k);
            engine::GameObject* model = under(showroom, "Rifle" + std::to_string(k) + "/Model");
            ASSERT_NE(model, nullptr);
            // Only the model is toggled, not its parent, so whatever else belongs to the stand is
            // in both pictures and cancels out.
            model->SetActive(false);
            Capture(4);  // 1280 x 960
            const std::vector<unsigned char> bare = pixels;
            model->SetActive(true);
            Capture(4);
            // Starts as an inside-out box that the first changed pixel sets; hi stays at -1 when
            // the two pictures match.
            int top = height, bottom = -1, lo = width, hi = -1;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const size_t i = (static_cast<size_t>(y) * width + x) * 3;
                    // Colour changes of 24 or less in total, about 8 per channel, are ignored as
                    // noise, so they cannot stretch the box.
                    if (std::abs(pixels[i] - bare[i]) + std::abs(pixels[i + 1] - bare[i + 1]) +
                            std::abs(pixels[i + 2] - bare[i + 2]) <= 24)
                        continue;
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                    lo = std::min(lo, x);
                    hi = std::max(hi, x);
                }
            ASSERT_GE(hi, 0) << "nothing on the stand";
            EXPECT_GT(static_cast<float>(hi - lo), gap * 0.7f) << "fills the stand";
            EXPECT_GT(lo, left.x + left.width) << "clear of the left arrow";
            EXPECT_LT(hi, right.x) << "clear of the right arrow";
            // Rectangles count up from the bottom and rows down from the top, so the flip gives
            // the row of the name's lower edge: with title.y at 800 of 960, the rifle must start
            // below row 160.
            EXPECT_GT(static_cast<float>(top), static_cast<float>(height) - title.y) << "below the rifle's name";
            EXPECT_LT(static_cast<float>(bottom), static_cast<float>(height) - cardsTop) << "above the cards";
        }
        // Cleared away before the next stand is shown, so the two ranges of rifles never share a
        // picture.
        showroom->SetActive(false);
    }
    game::Constants::ResetToInitialValues();
}
