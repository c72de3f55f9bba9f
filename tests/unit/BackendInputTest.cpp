// The windowed backend's input side that needs no window: input.json bindings and taps on widgets.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "platform/backend/InputMap.h"
#include "platform/backend/UiPointer.h"
#include "platform/engine/ui/ScrollRect.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Assets.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/Input.h"
#include "platform/engine/ui/Slider.h"
#include "platform/packages/HoldButton.h"
#include "platform/packages/Joystick.h"
#include "platform/packages/LookPad.h"
#include "platform/engine/ui/RectTransform.h"
#include "core/Constants.h"
#include "input/InputControl.h"
#include "weapon/WeaponBehavior.h"

using backend::InputMap;
using backend::ParseInputMap;
using backend::UiPointer;
using engine::KeyCode;
using engine::Vector2;

namespace {

const std::filesystem::path kFixtures = std::filesystem::path(LONGSHOT_SOURCE_DIR) / "tests/fixtures/backend";

TEST(InputMapFile, ReadsButtonsAxesAndBackKeys) {
    std::vector<std::string> errors;
    InputMap m = ParseInputMap(R"({
        "buttons": {"Jump": ["Space", "pad:a"]},
        "axes": {"Horizontal": {"negative": ["A"], "positive": ["right"], "pad": "leftx"},
                 "Mouse X": {"mouse": "x", "scale": 0.5, "hold": "Mouse1"}},
        "back": ["pad:back"]})",
                               "input.json", errors);
    EXPECT_TRUE(errors.empty()) << errors.front();
    ASSERT_EQ(m.buttons.size(), 1u);
    EXPECT_EQ(m.buttons[0].keys, std::vector<KeyCode>{KeyCode::Space});
    EXPECT_EQ(m.buttons[0].pad, std::vector<std::string>{"a"});
    ASSERT_EQ(m.axes.size(), 2u);
    EXPECT_EQ(m.axes[0].positive, std::vector<KeyCode>{KeyCode::RightArrow});
    EXPECT_EQ(m.axes[1].hold, KeyCode::Mouse1);
    EXPECT_FLOAT_EQ(m.axes[1].scale, 0.5f);
    EXPECT_EQ(m.backKeys, (std::vector<KeyCode>{KeyCode::Escape}));
    EXPECT_EQ(m.backPad, std::vector<std::string>{"back"});
}

TEST(InputMapFile, ABadEntryIsNamedAndSkippedWhileTheRestLoads) {
    struct Case {
        const char* json;
        const char* error;  // expected error text
    };
    const std::vector<Case> cases = {
        {R"({"buttons": {"Fire1": ["Mouse0", "Mose0"], "Jump": ["Space"]}})",
         "input.json: buttons.Fire1[1]: unknown key 'Mose0'"},
        {R"({"buttons": {"Fire1": "Mouse0", "Jump": ["Space"]}})", "input.json: buttons.Fire1: expected a list of key names"},
        {R"({"buttons": {"Fire1": ["pad:trigger"], "Jump": ["Space"]}})",
         "input.json: buttons.Fire1[0]: unknown gamepad button 'trigger'"},
        {R"({"axes": {"Horizontal": {"mouse": "z"}}, "buttons": {"Jump": ["Space"]}})",
         "input.json: axes.Horizontal.mouse: expected \"x\", \"y\" or \"wheel\""},
        {R"({"axes": {"Horizontal": {"speed": 2}}, "buttons": {"Jump": ["Space"]}})",
         "input.json: axes.Horizontal.speed: unknown setting"},
        {R"({"buttons": {"Jump": ["Space"]}, "keys": {}})", "input.json: keys: unknown section"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> errors;
        InputMap m = ParseInputMap(c.json, "input.json", errors);
        ASSERT_EQ(errors.size(), 1u) << c.json;
        EXPECT_EQ(errors[0].rfind(c.error, 0), 0u) << errors[0];
        ASSERT_EQ(m.buttons.size(), 1u) << c.json;
        EXPECT_EQ(m.buttons[0].name, "Jump");
        EXPECT_TRUE(m.axes.empty());
    }
}

TEST(InputMapFile, BrokenJsonLeavesOnlyEscapeAsTheBackKey) {
    std::vector<std::string> errors;
    InputMap m = ParseInputMap("{\"buttons\": {", "assets/input.json", errors);
    ASSERT_EQ(errors.size(), 1u);
    // File, line and column, as the scene and settings loaders write them.
    EXPECT_NE(errors[0].find("assets/input.json:1:14: "), std::string::npos) << errors[0];
    EXPECT_TRUE(m.buttons.empty());
    EXPECT_EQ(m.backKeys, std::vector<KeyCode>{KeyCode::Escape});
}

TEST(InputMapFile, AMissingFileIsOneConsoleErrorNamingIt) {
    enginetest::LogCapture log;
    log.Start();
    InputMap m = backend::LoadInputMap("/nonexistent/input.json");
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("/nonexistent/input.json"), std::string::npos) << log.lines[0];
    EXPECT_TRUE(m.buttons.empty());
    EXPECT_EQ(m.backKeys, std::vector<KeyCode>{KeyCode::Escape});
}

TEST(InputMapFile, TheShippedBindingsLoadCleanly) {
    std::vector<std::string> errors;
    std::string err;
    auto text = engine::Assets::ReadText(std::filesystem::path(LONGSHOT_SOURCE_DIR) / "assets/input.json", err);
    ASSERT_TRUE(text) << err;
    InputMap m = ParseInputMap(*text, "assets/input.json", errors);
    EXPECT_TRUE(errors.empty()) << errors.front();
    // The names the game reads.
    for (const char* name : {"Forward", "Back", "Left", "Right", "Jump", "Use"})
        EXPECT_TRUE(std::any_of(m.buttons.begin(), m.buttons.end(), [&](auto& b) { return b.name == name; })) << name;
    for (const char* name : {"Horizontal", "Vertical", "Mouse X", "Mouse Y", "Xbox Dpad X", "Xbox Dpad Y"})
        EXPECT_TRUE(std::any_of(m.axes.begin(), m.axes.end(), [&](auto& a) { return a.name == name; })) << name;
}

class UiTaps : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Screen::width = 1280;
        engine::Screen::height = 720;
        engine::Assets::AddSceneFolder(kFixtures / "scenes");
        std::string err;
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow("UiTaps", err)) << err;
        counter = engine::GameObject::Find("Counter")->GetComponent<enginetest::Probe>();
    }
    void TearDown() override {
        UiPointer::Reset();
        engine::Input::Reset();
        engine::Assets::ClearSceneFolders();
        EngineTest::TearDown();
    }
    // A press and release at the same point, in the layout's pixels (origin bottom left).
    bool Tap(Vector2 p) {
        const bool taken = UiPointer::Down(0, p);
        UiPointer::Up(0, p);
        return taken;
    }
    enginetest::Probe* counter = nullptr;
};

TEST_F(UiTaps, ATapOnAButtonRunsItsBindingOnce) {
    EXPECT_TRUE(Tap({340, 360}));  // "Go" spans 240..440 x 310..410
    EXPECT_EQ(counter->counter, 1);
}

TEST_F(UiTaps, TapsThatMustNotClick) {
    struct Case {
        const char* what;
        Vector2 down, up;
        bool taken;
    };
    const std::vector<Case> cases = {
        {"a locked button", {640, 360}, {640, 360}, true},
        {"a button under an image", {940, 360}, {940, 360}, true},
        {"sliding off before lifting", {340, 360}, {700, 600}, true},
        {"empty screen", {50, 50}, {50, 50}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UiPointer::Down(0, c.down), c.taken) << c.what;
        UiPointer::Up(0, c.up);
        EXPECT_EQ(counter->counter, 0) << c.what;
    }
    // The covered button's uncovered edge still takes taps.
    EXPECT_TRUE(Tap({1020, 360}));
    EXPECT_EQ(counter->counter, 1);
}

TEST_F(UiTaps, DraggingASliderSetsItsValueAlongItsTrack) {
    auto* slider = engine::GameObject::Find("Canvas/Step")->GetComponent<engine::Slider>();
    // The track spans x 440..840 at y 160.
    UiPointer::Down(0, {540, 160});
    EXPECT_NEAR(slider->value(), 2.5f, 1e-4);
    UiPointer::Move(0, {2000, 900});  // the drag keeps the slider off its track too
    EXPECT_NEAR(slider->value(), 10.0f, 1e-4);
    UiPointer::Up(0, {2000, 900});
    UiPointer::Move(0, {440, 160});
    EXPECT_NEAR(slider->value(), 10.0f, 1e-4);
}

TEST_F(UiTaps, ARotatedButtonIsHitWhereItIsDrawn) {
    // 200 x 40 turned a quarter about its centre (640, 610) stands 40 wide and 200 tall.
    EXPECT_FALSE(Tap({730, 610}));
    EXPECT_TRUE(Tap({640, 690}));
    EXPECT_EQ(counter->counter, 10);
}

TEST_F(UiTaps, TheStickKeepsItsFingerWhileAnotherTapsAButton) {
    auto* stick = engine::GameObject::Find("Canvas/Stick")->GetComponent<packages::Joystick>();
    // The stick is centred at (140, 110) with 60 px of travel.
    EXPECT_TRUE(UiPointer::Down(1, {140, 110}));
    UiPointer::Move(1, {400, 110});  // far off the stick: it stays held, at full travel
    EXPECT_NEAR(engine::Input::GetAxisRaw("Horizontal"), 1.0f, 1e-4);
    EXPECT_TRUE(Tap({340, 360}));
    EXPECT_EQ(counter->counter, 1);
    EXPECT_TRUE(stick->dragging());
    UiPointer::Up(1, {400, 110});
    EXPECT_FALSE(stick->dragging());
    EXPECT_NEAR(engine::Input::GetAxisRaw("Horizontal"), 0.0f, 1e-4);
}

TEST_F(UiTaps, TheLayoutFollowsTheWindowSize) {
    engine::Screen::width = 2560;
    engine::Screen::height = 1440;
    EXPECT_TRUE(Tap({680, 720}));  // "Go" scales with the screen: 480..880 x 620..820
    EXPECT_EQ(counter->counter, 1);
}

// A masked list wider than its view (buttons A at x 540 and B at 1140 of the screen, the view
// 440..840), and a button drawn at half its size with a child inside it.
class UiScroll : public UiTaps {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Screen::width = 1280;
        engine::Screen::height = 720;
        engine::Assets::AddSceneFolder(kFixtures / "scenes");
        std::string err;
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow("UiScroll", err)) << err;
        counter = engine::GameObject::Find("Counter")->GetComponent<enginetest::Probe>();
        list = engine::GameObject::Find("Canvas/List")->GetComponent<engine::ScrollRect>();
    }
    engine::ScrollRect* list = nullptr;
};

TEST_F(UiScroll, WhatTheMaskCutsOffTakesNoTap) {
    EXPECT_TRUE(Tap({540, 360}));
    EXPECT_EQ(counter->counter, 1);
    EXPECT_FALSE(Tap({1140, 360}));  // B lies outside the view
    EXPECT_EQ(counter->counter, 1);
}

TEST_F(UiScroll, ASwipeScrollsTheListAndClicksNothing) {
    UiPointer::Down(0, {540, 360});
    UiPointer::Move(0, {530, 360});  // a finger's wobble: still a tap
    EXPECT_EQ(list->horizontalNormalizedPosition(), 0);
    UiPointer::Move(0, {140, 360});  // 400 of the 800 hidden pixels
    UiPointer::Up(0, {140, 360});
    EXPECT_NEAR(list->horizontalNormalizedPosition(), 0.5f, 1e-4);
    EXPECT_EQ(counter->counter, 0);
    // B has come into view, A has gone out of it.
    EXPECT_TRUE(Tap({740, 360}));
    EXPECT_EQ(counter->counter, 10);
    // A swipe past the end stops there.
    UiPointer::Down(0, {700, 360});
    UiPointer::Move(0, {0, 360});
    UiPointer::Up(0, {0, 360});
    EXPECT_NEAR(list->horizontalNormalizedPosition(), 1.0f, 1e-4);
    UiPointer::Down(0, {700, 360});
    UiPointer::Move(0, {711, 360});
    UiPointer::Up(0, {711, 360});
    EXPECT_EQ(counter->counter, 10);  // the move was a swipe, however short the scroll
}

TEST_F(UiScroll, AScaledElementAndItsChildrenAreHitWhereTheyAreDrawn) {
    // Small: 200 x 80 at (640, 150), at half size 590..690 x 130..170; Inner at 100 units right of its
    // centre, halved too: 50 px, so around (690, 150), 20 px across.
    EXPECT_FALSE(Tap({570, 150}));
    EXPECT_TRUE(Tap({600, 150}));
    EXPECT_EQ(counter->counter, 100);
    EXPECT_TRUE(Tap({695, 150}));
    EXPECT_EQ(counter->counter, 1100);
    engine::GameObject::Find("Canvas/Small")->transform().SetLocalScale({0, 0, 0});
    EXPECT_FALSE(Tap({640, 150}));
    EXPECT_EQ(counter->counter, 1100);
}

} // namespace

namespace {

// The real gameplay screen: the look pad lies behind the buttons, so a press on a button is the
// button's and a press beside them turns the view.
using GamePlayControls = enginetest::EngineTest;

TEST_F(GamePlayControls, ButtonsTakeTheirPressesBeforeTheLookPad) {
    engine::Screen::width = 1280;
    engine::Screen::height = 720;
    const auto root = engine::Assets::Root();
    engine::Assets::SetRoot(std::filesystem::path(LONGSHOT_SOURCE_DIR) / "assets");
    game::Constants::ResetToInitialValues();
    game::Constants::modeSelected = "Mountain";
    std::string err;
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("GamePlay", err)) << err;
    engine::Engine::Frame(1.0 / 60);
    const Vector2 screen{1280, 720};
    auto centre = [&](const char* path) {
        const engine::Rect r = engine::GameObject::Find(path)->GetComponent<engine::RectTransform>()->GetWorldRect(screen);
        return Vector2{r.x + r.width / 2, r.y + r.height / 2};
    };
    auto* input = game::InputControl::instance.get();
    ASSERT_NE(input, nullptr);
    for (const char* control : {"Controls/Reload", "Controls/Fire"}) {
        SCOPED_TRACE(control);
        auto* hold = engine::GameObject::Find(control)->GetComponent<packages::HoldButton>();
        ASSERT_TRUE(UiPointer::Down(1, centre(control)));
        EXPECT_TRUE(hold->held());
        UiPointer::Up(1, centre(control));
        EXPECT_FALSE(hold->held());
    }
    // Held fire holds the trigger until the finger lifts.
    UiPointer::Down(2, centre("Controls/Fire"));
    EXPECT_TRUE(input->fireHold);
    UiPointer::Up(2, {0, 0});
    EXPECT_FALSE(input->fireHold);
    // Beside the buttons the look pad takes the finger.
    auto* pad = engine::GameObject::Find("Controls/LookPad")->GetComponent<packages::LookPad>();
    const engine::Rect padRect = pad->GetComponent<engine::RectTransform>()->GetWorldRect(screen);
    ASSERT_TRUE(UiPointer::Down(3, {padRect.x + 20, padRect.y + padRect.height / 2}));
    EXPECT_TRUE(UiPointer::Captured(3));
    UiPointer::Up(3, {padRect.x + 20, padRect.y + padRect.height / 2});
    UiPointer::Reset();
    ResetAll();
    game::Constants::ResetToInitialValues();
    engine::Assets::SetRoot(root);
}

// The scope's zoom slider stands upright beside the circle: dragging up zooms in (a smaller field
// of view), down zooms out, and the mouse wheel does the same wherever the pointer is.
TEST_F(GamePlayControls, TheZoomSliderFollowsVerticalDragsAndTheWheel) {
    engine::Screen::width = 1280;
    engine::Screen::height = 720;
    const auto root = engine::Assets::Root();
    engine::Assets::SetRoot(std::filesystem::path(LONGSHOT_SOURCE_DIR) / "assets");
    game::Constants::ResetToInitialValues();
    game::Constants::modeSelected = "Mountain";
    std::string err;
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("GamePlay", err)) << err;
    for (int i = 0; i < 150; ++i) engine::Engine::Frame(1.0 / 60);
    game::InputControl::instance->Zoom(true);
    for (int i = 0; i < 5; ++i) engine::Engine::Frame(1.0 / 60);
    engine::GameObject* g = engine::GameObject::Find("Canvas/HUD/ZoomSlider");
    ASSERT_NE(g, nullptr) << "the slider is up with the scope";
    auto* slider = g->GetComponent<engine::Slider>();
    const engine::Rect r = g->GetComponent<engine::RectTransform>()->GetWorldRect({1280, 720});
    EXPECT_GT(r.height, 3 * r.width) << "upright";
    const float x = r.x + r.width / 2;
    ASSERT_TRUE(UiPointer::Down(1, {x, r.y + r.height - 2}));  // the top: the strongest zoom
    EXPECT_NEAR(slider->value(), slider->minValue(), 0.2f);
    UiPointer::Move(1, {x + 40, r.y + r.height / 2});  // sideways motion does not matter, height does
    EXPECT_NEAR(slider->normalizedValue(), 0.5f, 0.02f);
    UiPointer::Move(1, {x, r.y - 100});
    EXPECT_NEAR(slider->value(), slider->maxValue(), 1e-4f);
    UiPointer::Up(1, {x, r.y - 100});
    // Wheel up zooms in, a notch at a time, anywhere on the screen.
    const float before = slider->value();
    EXPECT_TRUE(UiPointer::Wheel(2));
    EXPECT_LT(slider->value(), before);
    auto* weapon = engine::FindObjectOfType<game::WeaponBehavior>();
    ASSERT_NE(weapon, nullptr);
    EXPECT_FLOAT_EQ(weapon->zoomFOV, slider->value()) << "the slider still sets the magnification";
    // With the scope down the wheel has no slider to move.
    game::InputControl::instance->Zoom(false);
    for (int i = 0; i < 5; ++i) engine::Engine::Frame(1.0 / 60);
    EXPECT_FALSE(UiPointer::Wheel(1));
    UiPointer::Reset();
    ResetAll();
    game::Constants::ResetToInitialValues();
    engine::Assets::SetRoot(root);
}

} // namespace
