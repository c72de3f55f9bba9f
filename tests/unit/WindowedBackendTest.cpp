// The windowed backend drawing a real frame. Needs a display with OpenGL ES 3.0 (Xvfb will do):
// without one the tests skip, unless LONGSHOT_REQUIRE_DISPLAY is set (the Xvfb run in CI), when
// a window that does not open is a failure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "EngineTestSupport.h"
#include "platform/backend/SdlBackend.h"
#include <SDL.h>

#include "platform/engine/Assets.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/ScreenCapture.h"
#include "platform/engine/audio/AudioMixer.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/RenderSettings.h"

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
        out = fs::temp_directory_path() / ("longshot-frame-" + std::to_string(::getpid()) + ".png");
    }
    void TearDown() override {
        backend::SdlBackend::Close();
        if (!savedRoot.empty()) engine::Assets::SetRoot(savedRoot);
        std::error_code ec;
        if (!out.empty()) fs::remove(out, ec);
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

    fs::path savedRoot, out;
    std::vector<std::string> openLog;  // console lines written while the window opened
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
};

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

} // namespace
