// The scale pulse, the on-screen stick and the look pad.
#include "EngineTestSupport.h"
#include "platform/engine/Input.h"
#include "platform/engine/Transform.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/packages/ControlMath.h"
#include "platform/packages/HoldButton.h"
#include "platform/packages/Joystick.h"
#include "platform/packages/LookPad.h"
#include "platform/packages/ScalePulse.h"

using engine::GameObject;
using engine::Input;
using engine::RectTransform;
using engine::Vector2;
using engine::Vector3;
using enginetest::EngineTest;

namespace {

// Shared fixture for the pointer-driven controls. Axes and screen size are global, so both are set
// before each test and the axes are cleared again afterwards. The aliases after the class give
// this one fixture a suite name per control, which is why the tests must write packages::Joystick
// and the like for the components themselves.
class Controls : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Input::Reset();
        // The pointer positions in the tests are literal pixels around the centre, 640, 360;
        // another screen size would break them.
        engine::Screen::width = 1280;
        engine::Screen::height = 720;
    }
    void TearDown() override {
        Input::Reset();
        EngineTest::TearDown();
    }

    /// A 200 x 200 unit control in the middle of the screen (centre 640, 360), on a canvas of
    /// `scale` pixels per unit.
    template <class C>
    static C* MakeControl(float scale = 1) {
        GameObject* canvas = engine::CreateGameObject("Canvas");
        canvas->AddComponent<RectTransform>();
        auto* c = canvas->AddComponent<engine::Canvas>();
        // At scale 1 the control covers x 540 to 740 and y 260 to 460 in pixels; at scale 2 it
        // covers 440 to 840 and 160 to 560.
        c->uiScaleMode = engine::CanvasScaleMode::ConstantPixelSize;
        c->scaleFactor = scale;
        GameObject* g = engine::CreateGameObject("Control");
        g->transform().SetParent(&canvas->transform(), false);
        g->AddComponent<RectTransform>()->sizeDelta = {200, 200};
        // Added last, when the canvas parent and the sized rect are already in place.
        return g->AddComponent<C>();
    }
};

using Joystick = Controls;
using HoldButton = Controls;
using LookPad = Controls;
using TweenScalePulse = EngineTest;

} // namespace

// ---- mapping -------------------------------------------------------------------------------------

TEST(JoystickMapping, KnobOffsetBecomesAxesWithinTheRadius) {
    struct Case {
        const char* what;
        Vector2 offset;
        float radius, deadZone;
        Vector2 axes;
    };
    // The part beyond the dead zone is stretched back over 0 to 1. An offset of 25 in a radius of
    // 50 is 0.5, and with a dead zone of 0.2 that gives (0.5 - 0.2) / 0.8 = 0.375; 10.5 gives 0.01
    // / 0.8 = 0.0125. The dead zone is measured on the length, so {4, 3} counts as 5 / 50 = 0.1
    // and is dropped. A radius of 0 and a dead zone of 1 would each make a divisor zero, and must
    // give zero axes.
    const Case cases[] = {
        {"centre", {0, 0}, 50, 0.1f, {0, 0}},
        {"half way right", {25, 0}, 50, 0, {0.5f, 0}},
        {"half way down, dead zone stretched out", {0, -25}, 50, 0.2f, {0, -0.375f}},
        {"inside the dead zone", {4, 3}, 50, 0.2f, {0, 0}},
        {"just past the dead zone", {0, 10.5f}, 50, 0.2f, {0, 0.0125f}},
        {"on the rim", {-50, 0}, 50, 0.1f, {-1, 0}},
        {"far outside, clamped", {300, 0}, 50, 0, {1, 0}},
        {"outside on the diagonal keeps its direction", {100, 100}, 50, 0, {0.70710678f, 0.70710678f}},
        {"no radius", {10, 10}, 0, 0, {0, 0}},
        {"dead zone covering everything", {50, 0}, 50, 1, {0, 0}},
    };
    for (const Case& c : cases) {
        Vector2 got = packages::StickAxes(c.offset, c.radius, c.deadZone);
        EXPECT_NEAR(got.x, c.axes.x, 1e-5f) << c.what;
        EXPECT_NEAR(got.y, c.axes.y, 1e-5f) << c.what;
        // The length is bounded, not each axis, so a diagonal push is no faster than a straight
        // one; the margin is for rounding.
        EXPECT_LE(got.magnitude(), 1.0f + 1e-6f) << c.what;
    }
    // Length 500 is cut to 50, a tenth of each part; length 5 is already inside and stays as it
    // is.
    EXPECT_EQ(packages::ClampToRadius({300, 400}, 50), Vector2(30, 40));
    EXPECT_EQ(packages::ClampToRadius({3, 4}, 50), Vector2(3, 4));
}

TEST(LookPadMapping, DragIsMeasuredInCanvasUnitsTimesSensitivity) {
    struct Case {
        Vector2 drag;
        float canvasScale, sensitivity;
        Vector2 axes;
    };
    // Drag divided by canvas scale, times sensitivity: -4 / 2 * 0.5 = -1. A canvas scale of 0
    // gives no motion instead of a division by zero.
    const Case cases[] = {
        {{10, -4}, 1, 0.5f, {5, -2}},
        {{10, -4}, 2, 0.5f, {2.5f, -1}},  // the same swipe on a denser screen covers twice the pixels
        {{0, 0}, 1, 3, {0, 0}},
        {{10, 10}, 0, 1, {0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(packages::LookAxes(c.drag, c.canvasScale, c.sensitivity), c.axes)
            << c.drag.x << "," << c.drag.y << " at scale " << c.canvasScale;
    }
}

// ---- joystick ------------------------------------------------------------------------------------

TEST_F(Joystick, DragWritesTheAxesAndLiftingZeroesThem) {
    // The same moves in canvas units must give the same axes at both scales, so each pixel offset
    // from the centre is multiplied by px.
    for (float scale : {1.0f, 2.0f}) {
        // The second pass must not see the first one's stick or axes. The screen size is not set
        // again here, yet the presses below still count on the centre being 640, 360.
        EngineTest::ResetAll();
        Input::Reset();
        auto* stick = MakeControl<packages::Joystick>(scale);
        stick->radius = 50;
        stick->deadZone = 0;
        auto* knob = engine::CreateGameObject("Knob")->AddComponent<RectTransform>();
        stick->knob = knob;
        Frames(1);
        const float px = scale;  // pixels per canvas unit

        // 25 units of a radius of 50 is half way; at scale 2 that is pixel 690. The press alone
        // writes the axes, with no drag or frame needed, and makes finger 7 the owner.
        ASSERT_TRUE(stick->OnPointerDown(7, {640 + 25 * px, 360})) << "scale " << scale;
        EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 0.5f) << "scale " << scale;
        EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.5f);  // not smoothed
        EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), 0.0f);

        // Sliding off the stick keeps it, pinned at the rim.
        stick->OnDrag(7, {640, 360 - 400 * px});
        // No pointer event arrives during these frames: a finger held still must keep its axes.
        Frames(3);
        EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);
        EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), -1.0f);
        // The knob moves in canvas units, so it stops at the radius, 50, whatever the scale.
        EXPECT_EQ(knob->anchoredPosition, Vector2(0, -50));

        // Another finger neither moves nor releases it.
        stick->OnDrag(8, {640 + 50 * px, 360});
        stick->OnPointerUp(8, {640 + 50 * px, 360});
        EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), -1.0f);
        EXPECT_FALSE(stick->OnPointerDown(8, {640, 360}));

        // The release counts by finger, not by place: this point is outside the control.
        stick->OnPointerUp(7, {640, 0});
        EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), 0.0f);
        EXPECT_EQ(knob->anchoredPosition, Vector2(0, 0));
        EXPECT_FALSE(stick->dragging());
    }
}

TEST_F(Joystick, PressOutsideIsNotTakenAndDisabledStickIgnoresPresses) {
    auto* stick = MakeControl<packages::Joystick>();
    Frames(1);
    EXPECT_FALSE(stick->OnPointerDown(1, {100, 100}));
    // The point is inside the control, but this finger's press was refused, so its drag must do
    // nothing.
    stick->OnDrag(1, {700, 360});
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);

    ASSERT_TRUE(stick->OnPointerDown(1, {700, 360}));
    // Radius and dead zone are left at their defaults here, so only a lower bound is checked.
    EXPECT_GT(Input::GetAxisRaw("Horizontal"), 0.5f);
    // Hidden mid-drag: the player must not keep walking.
    stick->SetEnabled(false);
    // Read without running a frame: disabling must zero the axes itself.
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);
    EXPECT_FALSE(stick->OnPointerDown(2, {700, 360}));
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);
}

TEST_F(Joystick, LeavesTheAutomationsAxesAloneUntilTouched) {
    auto* stick = MakeControl<packages::Joystick>();
    stick->horizontalAxis = "Strafe";
    Input::SetVirtualAxis("Strafe", 0.7f);  // what `move` writes
    Input::SetVirtualAxis("Vertical", -0.3f);
    // An idle stick that wrote its zeros every frame would wipe out the values set above.
    Frames(10);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Strafe"), 0.7f);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), -0.3f);
    // A press at the dead centre has no offset, so even a touch that moves nothing takes the axes
    // over, and lifting leaves them at zero.
    ASSERT_TRUE(stick->OnPointerDown(1, {640, 360}));
    stick->OnPointerUp(1, {640, 360});
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Strafe"), 0.0f);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), 0.0f);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);
}

// ---- look pad ------------------------------------------------------------------------------------

TEST_F(LookPad, DragMotionIsTheLookAxesForTheNextFrameOnly) {
    auto* pad = MakeControl<packages::LookPad>();
    pad->sensitivity = 0.5f;
    Frames(1);
    ASSERT_TRUE(pad->OnPointerDown(3, {600, 300}));
    Frames(1);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Mouse X"), 0.0f);  // a press alone does not turn

    // Moved by (10, -4) since the press, times 0.5: (5, -2). The frame after it has no new drag
    // and must read zero, or the view would keep turning.
    pad->OnDrag(3, {610, 296});
    Frames(1);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Mouse X"), 5.0f);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Mouse Y"), -2.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Mouse X"), 0.0f);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Mouse Y"), 0.0f);

    // Several drags between two frames add up; another finger's do not count.
    pad->OnDrag(3, {620, 296});
    // Each drag is measured from the finger's last point, 610, 296 at first: (10, 0) and (10, 10)
    // make (20, 10), halved to (10, 5).
    pad->OnDrag(3, {630, 306});
    pad->OnDrag(4, {900, 900});
    Frames(1);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Mouse X"), 10.0f);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Mouse Y"), 5.0f);

    pad->OnPointerUp(3, {630, 306});
    pad->OnDrag(3, {700, 306});
    Frames(1);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Mouse X"), 0.0f);
    EXPECT_FALSE(pad->OnPointerDown(5, {10, 10}));
}

// ---- scale pulse ---------------------------------------------------------------------------------

TEST_F(TweenScalePulse, PulsesUpToThePeakAndBackThenRestoresOnDisable) {
    GameObject* caption = engine::CreateGameObject("Caption");
    // A rest scale other than 1 shows that the peak multiplies it: 2 * 1.5 = 3.
    caption->transform().SetLocalScale({2, 2, 2});
    auto* pulse = caption->AddComponent<packages::ScalePulse>();
    pulse->pulseScale = 1.5f;
    pulse->duration = 0.5f;
    auto scale = [&] { return caption->transform().localScale().x; };

    struct Step {
        int frames;  // at 60 per second, counted from the last step
        float scale;
    };
    // The duration is one way, so a full pulse takes 1 s. 15 frames are 0.25 s, half way up: 2 +
    // 0.5 * (3 - 2) = 2.5. The last step runs from 1 s to 1.5 s, the second peak.
    const Step steps[] = {{15, 2.5f}, {15, 3.0f}, {15, 2.5f}, {15, 2.0f}, {30, 3.0f}};
    for (const Step& s : steps) {
        Frames(s.frames);
        EXPECT_NEAR(scale(), s.scale, 1e-3f) << "at " << engine::Time::time << " s";
    }
    // Stops part way down from the peak, so that the restore below has something to undo.
    Frames(7);
    EXPECT_GT(scale(), 2.05f);
    pulse->SetEnabled(false);
    EXPECT_EQ(caption->transform().localScale(), Vector3(2, 2, 2));
    Frames(20);
    EXPECT_EQ(caption->transform().localScale(), Vector3(2, 2, 2));
    // Enabled again it starts over from the scale it rests at.
    pulse->SetEnabled(true);
    // 30 frames are exactly one way up, so the peak is met only if the pulse restarts at zero and
    // again takes 2 as its rest scale.
    Frames(30);
    EXPECT_NEAR(scale(), 3.0f, 1e-3f);
    // Deactivating the object must restore the scale just as disabling the component does.
    caption->SetActive(false);
    EXPECT_EQ(caption->transform().localScale(), Vector3(2, 2, 2));
}

TEST_F(TweenScalePulse, StoppedTimeHoldsItUnlessItRunsOnRealTime) {
    for (bool realTime : {false, true}) {
        EngineTest::ResetAll();
        GameObject* caption = engine::CreateGameObject("Caption");
        auto* pulse = caption->AddComponent<packages::ScalePulse>();
        pulse->useRealTime = realTime;
        // With the time scale at 0 the frames still run but game time stands still, so only the
        // real-time pulse may leave its rest scale.
        engine::Time::timeScale = 0;
        Frames(15);
        EXPECT_EQ(caption->transform().localScale().x > 1.01f, realTime) << "real time: " << realTime;
    }
}

TEST(TweenPulseAmount, EasesFromRestToPeakAndBack) {
    struct Case {
        float t, duration, amount;
    };
    // The amount follows (1 - cos(pi * t / duration)) / 2 and repeats every two durations: 0.1 of
    // 1 gives (1 - 0.95106) / 2 = 0.02447, and 1.25 at 0.5 equals 0.25. A zero or negative
    // duration gives 0, the rest scale.
    const Case cases[] = {
        {0, 0.5f, 0},    {0.25f, 0.5f, 0.5f}, {0.5f, 0.5f, 1}, {0.75f, 0.5f, 0.5f},
        {1, 0.5f, 0},    {1.25f, 0.5f, 0.5f}, {0.1f, 1, 0.0244717f},  // eased: slow off the rest scale
        {3, 0, 0},       {3, -1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(packages::PulseAmount(c.t, c.duration), c.amount, 1e-5f) << c.t << " of " << c.duration;
    }
}

// ---- hold button ---------------------------------------------------------------------------------

TEST_F(HoldButton, PressesWhileTheFingerIsDownAndReleasesWhereverItLifts) {
    auto* button = MakeControl<packages::HoldButton>();
    // Both events append their value to one list, true for a press and false for a release, so the
    // order and any repeated call show up too.
    std::vector<bool> calls;
    button->onPress.AddListener([&](const engine::Value& v) { calls.push_back(std::get<bool>(v)); });
    button->onRelease.AddListener([&](const engine::Value& v) { calls.push_back(std::get<bool>(v)); });
    Frames(1);

    EXPECT_FALSE(button->OnPointerDown(3, {100, 100})) << "outside the control";
    ASSERT_TRUE(button->OnPointerDown(3, {640, 360}));
    EXPECT_FALSE(button->OnPointerDown(4, {650, 360})) << "a second finger is not taken";
    EXPECT_TRUE(button->held());
    button->OnPointerUp(4, {650, 360});
    EXPECT_TRUE(button->held()) << "the other finger does not release it";
    button->OnPointerUp(3, {0, 0});  // slid off, still released
    EXPECT_FALSE(button->held());
    EXPECT_EQ(calls, (std::vector<bool>{true, false}));

    // Hidden while held: released, so the trigger cannot stay down.
    ASSERT_TRUE(button->OnPointerDown(5, {640, 360}));
    // Switches off the whole object, not the component. The release must come at once, with no
    // frame run, and exactly once.
    button->gameObject().SetActive(false);
    EXPECT_FALSE(button->held());
    EXPECT_EQ(calls, (std::vector<bool>{true, false, true, false}));
}
