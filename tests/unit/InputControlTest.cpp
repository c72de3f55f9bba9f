// The player's per-frame input state: dead zone and acceleration, the restarting rule, move keys and
// sticks, the button names, the d-pad edges and the on-screen controls.
#include "input/InputControl.h"

#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "core/Constants.h"
#include "mission/SceneUIManager.h"
#include "platform/engine/Input.h"
#include "platform/kit/PlayerCharacter.h"

using engine::Input;
using engine::Vector2;
using game::InputControl;

namespace {

// Compares by the length of the difference, so the tolerance covers both components together. A
// failure prints both vectors.
testing::AssertionResult Near(Vector2 a, Vector2 b, float tol = 1e-4f) {
    if ((a - b).magnitude() <= tol) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << a.x << ", " << a.y << ") != (" << b.x << ", " << b.y << ")";
}

// A field by its registered name, as the automation driver reads it.
std::string FieldText(const engine::Component& c, const char* field) {
    // A name that is not registered gives a text that equals neither "true" nor "false", so the
    // comparison fails and shows the field's name instead of following a null pointer.
    const engine::FieldInfo* f = c.classInfo().FindField(field);
    return f ? f->getText(c) : std::string("<no field ") + field + ">";
}

// Starts each test with no held input, initial constants and no mission screen. Table tests that
// need a new world per row call SetUp and TearDown themselves inside the loop, because the
// framework calls them once around the whole test body.
class InputControlTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Input::Reset();
        game::Constants::ResetToInitialValues();
        // A static that a test elsewhere in the program may have set. GunChange looks for the zoom
        // slider through it, and its test relies on beginning without one.
        game::SceneUIManager::instance = nullptr;
    }
    void TearDown() override {
        Input::Reset();
        game::Constants::ResetToInitialValues();
        EngineTest::TearDown();
    }

    // The player object with its character and input state, started.
    InputControl* MakePlayer(bool withCharacter = true) {
        engine::GameObject* player = engine::World::Get().CreateGameObject("Player");
        // With false the field keeps its earlier value, so a test that mixes both kinds has to
        // clear it between rows.
        if (withCharacter) character = player->AddComponent<kit::PlayerCharacter>();
        // Added after the character, so the character is already on the object when the input
        // state starts and looks for it.
        InputControl* input = player->AddComponent<InputControl>();
        // Runs the start-up, which also turns sprint on. Whatever a test sets afterwards is not
        // overwritten by it.
        Frames(1);
        return input;
    }

    // Owned by the world, not by the fixture. It belongs to the latest MakePlayer(true) call.
    kit::PlayerCharacter* character = nullptr;
};

} // namespace

// The length is rescaled and the direction kept: (length - dead zone) / (1 - dead zone), or 0 at
// or below the edge. For 0.575 that is 0.425 / 0.85 = 0.5. For (0.12, 0.12) the length is about
// 0.1697, which becomes 0.0232, or 0.0164 on each axis.
TEST(InputDeadzone, RadialRescaleKeepsDirection) {
    struct Case {
        Vector2 in;
        float deadzone;
        Vector2 out;
    };
    const std::vector<Case> cases = {
        {{0.1f, 0}, 0.15f, {0, 0}},
        {{0, -0.149f}, 0.15f, {0, 0}},
        {{0.15f, 0}, 0.15f, {0, 0}},            // the edge of the dead zone reads 0
        {{1, 0}, 0.15f, {1, 0}},                // full deflection stays full
        {{0, -1}, 0.15f, {0, -1}},
        {{0.575f, 0}, 0.15f, {0.5f, 0}},        // halfway between the dead zone and 1 reads 0.5
        {{0.6f, 0.8f}, 0.15f, {0.6f, 0.8f}},    // length 1 on a diagonal
        {{0.3f, 0.4f}, 0.15f, {0.247059f, 0.329412f}},  // length 0.5 -> 0.35 / 0.85, same direction
        // Radial, not per axis: each component is inside the dead zone, the length is not.
        {{0.12f, 0.12f}, 0.15f, {0.0164f, 0.0164f}},
        {{0.3f, 0.4f}, 0, {0.3f, 0.4f}},
        {{1, 0}, 1, {0, 0}},  // no live range left, and no division by zero
    };
    // The tolerance is wider than the default because some expected values are rounded to four
    // decimals.
    for (const Case& c : cases)
        EXPECT_TRUE(Near(game::ApplyDeadzone(c.in, c.deadzone), c.out, 2e-4f))
            << "(" << c.in.x << ", " << c.in.y << ") dead zone " << c.deadzone;
}

// The result is input times its absolute value times the frame time times 60. At 1/60 s an input
// of 0.5 gives 0.25, and 2 gives 4, so nothing is clamped. At 1/30 s an input of 1 gives 2, which
// keeps the turn per second the same when frames are slower. A frame time of 0 gives 0.
TEST(InputAccelerate, SquaresTheInputAtSixtyFramesASecond) {
    struct Case {
        float input, smoothDeltaTime, out;
    };
    const std::vector<Case> cases = {
        {1, 1.0f / 60, 1},     {0.5f, 1.0f / 60, 0.25f}, {-0.5f, 1.0f / 60, -0.25f},  // sign kept
        {2, 1.0f / 60, 4},     {0.1f, 1.0f / 60, 0.01f},  {1, 1.0f / 30, 2},  // a slower frame turns further
        {0, 1.0f / 60, 0},     {-1, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(game::AccelerateInput(c.input, c.smoothDeltaTime), c.out, 1e-5f)
            << c.input << " at " << c.smoothDeltaTime << " s";
}

// Builds the player by hand because MakePlayer already runs a frame, and the instance has to be
// checked before one.
TEST_F(InputControlTest, InstanceIsSetWhenCreatedAndSprintIsOnFromStart) {
    engine::GameObject* player = engine::World::Get().CreateGameObject("Player");
    player->AddComponent<kit::PlayerCharacter>();
    InputControl* input = player->AddComponent<InputControl>();
    EXPECT_EQ(InputControl::instance.get(), input) << "before any start-up";
    EXPECT_FALSE(input->sprintHold);
    Frames(1);
    EXPECT_TRUE(input->sprintHold);
    // A reference field reads as the name of the object it points to, so this shows that start-up
    // found the character.
    EXPECT_EQ(FieldText(*input, "playerCharacterComponent"), "Player");
    // Start turns sprint on once. If the per-frame update did it instead, the three frames below
    // would switch it on again.
    input->Sprint(false);
    Frames(3);
    EXPECT_FALSE(input->sprintHold) << "stays off until a control turns it on";
}

// Both rows take the same early way out of the update: fire is cleared and the other fields keep
// what they held. The values planted below differ from what the live input would produce, so an
// update that ran on would show.
TEST_F(InputControlTest, WithoutALiveCharacterFireIsHeldOffAndNothingElseChanges) {
    struct Case {
        const char* name;
        bool withCharacter;
    };
    for (const Case& c : std::vector<Case>{{"restarting", true}, {"no PlayerCharacter", false}}) {
        SCOPED_TRACE(c.name);
        SetUp();
        InputControl* input = MakePlayer(c.withCharacter);
        input->jumpHold = true;  // as a previous frame left them
        input->moveX = 0.5f;
        input->lookX = 3;
        input->leftHold = true;
        // Set after MakePlayer's frame, so start-up has already run normally.
        if (character) character->restarting = true;

        // Sets fireHold directly; the update in the next frame has to clear it again.
        input->Fire(true);
        Input::SetButton("Use", true);
        Input::SetVirtualAxis("Horizontal", -1);
        Input::SetVirtualAxis("Xbox Dpad X", 1);
        Input::SetVirtualAxisOneFrame("Mouse X", 5);
        Frames(1);
        EXPECT_FALSE(input->fireHold);
        EXPECT_TRUE(input->jumpHold);
        EXPECT_FALSE(input->useHold);
        EXPECT_FLOAT_EQ(input->moveX, 0.5f);
        EXPECT_FLOAT_EQ(input->lookX, 3);
        EXPECT_TRUE(input->leftHold);
        EXPECT_FALSE(input->xboxDpadRightHold);
        EXPECT_TRUE(input->sprintHold) << "Start still ran";

        // Repeats the press to show that the clearing is not a one-time step at the moment the
        // restart begins.
        input->Fire(true);
        Frames(1);
        EXPECT_FALSE(input->fireHold) << "every frame";

        // The row without a character has nothing to bring back, so the recovery is checked for
        // the restarting row alone. The button and the virtual axes are still set from above and
        // take effect by themselves, while fire has to be pressed again because the update cleared
        // it.
        if (character) {
            character->restarting = false;
            input->Fire(true);
            Frames(1);
            EXPECT_TRUE(input->fireHold);
            EXPECT_TRUE(input->useHold);
            EXPECT_FLOAT_EQ(input->moveX, -1);
            EXPECT_TRUE(input->xboxDpadRightHold);
        }
        TearDown();
        // The next row makes no character, and MakePlayer would then leave this row's pointer in
        // place for the tests on it above.
        character = nullptr;
    }
}

// moveXButton and moveYButton hold the keys alone, as +1, 0 or -1, with opposite keys cancelling.
// moveX and moveY add the stick after its dead zone and clamp the sum to the range -1 to 1.
// Forward and Back together with the stick at 0.575 give 0 + 0.5, and Right with a full stick
// gives 1 + 1, clamped to 1.
TEST_F(InputControlTest, MoveKeysAndStickAddUpWithinOne) {
    struct Case {
        std::vector<const char*> held;
        Vector2 stick;
        float moveXButton, moveYButton, moveX, moveY;
    };
    const std::vector<Case> cases = {
        {{"Left"}, {0, 0}, -1, 0, -1, 0},
        {{"Right"}, {0, 0}, 1, 0, 1, 0},
        {{"Left", "Right"}, {0, 0}, 0, 0, 0, 0},
        {{"Forward"}, {0, 0}, 0, 1, 0, 1},
        {{"Back"}, {0, 0}, 0, -1, 0, -1},
        {{"Forward", "Back"}, {0, 0.575f}, 0, 0, 0, 0.5f},
        {{"Right"}, {1, 0}, 1, 0, 1, 0},        // a key and a full stick the same way give 1, not 2
        {{"Forward"}, {0, -1}, 0, 1, 0, 0},     // opposite ways cancel
        {{}, {0.1f, -0.1f}, 0, 0, 0, 0},        // inside the dead zone
        {{}, {-0.575f, 0}, 0, 0, -0.5f, 0},
    };
    for (const Case& c : cases) {
        // A new world per row, so keys and axes held by the previous row are gone.
        SetUp();
        InputControl* input = MakePlayer();
        for (const char* b : c.held) Input::SetButton(b, true);
        Input::SetVirtualAxis("Horizontal", c.stick.x);
        Input::SetVirtualAxis("Vertical", c.stick.y);
        Frames(1);
        std::string label = std::to_string(c.held.size()) + " keys, stick " + std::to_string(c.stick.x) + "," +
                            std::to_string(c.stick.y);
        EXPECT_FLOAT_EQ(input->moveXButton, c.moveXButton) << label;
        EXPECT_FLOAT_EQ(input->moveYButton, c.moveYButton) << label;
        EXPECT_NEAR(input->moveX, c.moveX, 1e-4f) << label;
        EXPECT_NEAR(input->moveY, c.moveY, 1e-4f) << label;
        TearDown();
    }
}

// Worked at 1/60 s: a pad at 0.575 passes the raw 0.575 and adds the square of its rescaled 0.5,
// so 0.575 + 0.25 = 0.825. The row (0.6, 0.8) gives 0.96 and 1.44, so look, unlike movement, is
// not limited to 1. The first row has length 0.141, inside the dead zone, and adds nothing to the
// raw axis.
TEST_F(InputControlTest, LookIsTheRawAxisPlusTheAcceleratedPadPastTheDeadZone) {
    InputControl* input = MakePlayer();
    // Read once and used for every row, so the expected values hold as long as the test frames
    // keep the same length.
    const float dt = engine::Time::smoothDeltaTime;
    ASSERT_GT(dt, 0);
    struct Case {
        Vector2 pad;
        float lookX, lookY;
    };
    // The pad and the raw axis share the engine's "Mouse X" / "Mouse Y", so one reading feeds both.
    const std::vector<Case> cases = {
        {{0.1f, -0.1f}, 0.1f, -0.1f},  // inside the dead zone only the raw axis passes
        {{0.575f, 0}, 0.575f + game::AccelerateInput(0.5f, dt), 0},
        {{0, -0.575f}, 0, -0.575f + game::AccelerateInput(-0.5f, dt)},
        {{0.6f, 0.8f}, 0.6f + game::AccelerateInput(0.6f, dt), 0.8f + game::AccelerateInput(0.8f, dt)},
        {{0, 0}, 0, 0},  // the pad's motion lasts one frame
    };
    for (const Case& c : cases) {
        // The zero row sets nothing at all. It would fail if the one-frame value from the row
        // before were still there.
        if (c.pad != Vector2::zero()) {
            Input::SetVirtualAxisOneFrame("Mouse X", c.pad.x);
            Input::SetVirtualAxisOneFrame("Mouse Y", c.pad.y);
        }
        Frames(1);
        EXPECT_NEAR(input->lookX, c.lookX, 1e-4f) << c.pad.x << "," << c.pad.y;
        EXPECT_NEAR(input->lookY, c.lookY, 1e-4f) << c.pad.x << "," << c.pad.y;
    }
}

// Fields are read by their registered names, so a row checks both the button's name and the
// field's registration. One button may feed several fields: Use drives a held, a pressed and a
// released one.
TEST_F(InputControlTest, ButtonsReachTheirFieldsByTheirInputManagerNames) {
    // Held follows the button, Down is true in the first frame of a press, and Up is true in the
    // frame of the release.
    enum Kind { Held, Down, Up };
    struct Case {
        const char* button;
        const char* field;
        Kind kind;
    };
    const std::vector<Case> cases = {
        {"Fire Mode", "fireModePress", Down},
        {"Jump", "jumpHold", Held},
        {"Jump", "jumpPress", Down},
        {"Lean Left", "leanLeftHold", Held},
        {"Lean Right", "leanRightHold", Held},
        {"Use", "useHold", Held},
        {"Use", "usePress", Down},
        {"Use", "usePressUp", Up},
        {"Throw Grenade", "grenadeHold", Held},
        {"Melee Attack", "meleePress", Down},
        {"Toggle Flashlight", "flashlightPress", Down},
        {"Holster Weapon", "holsterPress", Down},
        {"Drop Weapon", "dropPress", Down},
        {"Bullet Time", "bulletTimePress", Down},
        {"Toggle Deadzone Aiming", "deadzonePress", Down},
        {"Help", "helpPress", Down},
        {"Main Menu", "menuPress", Down},
        {"Pause", "pausePress", Down},
        {"Select Next Weapon", "selectNextPress", Down},
        {"Select Previous Weapon", "selectPrevPress", Down},
        {"Select Next Grenade", "selectGrenPress", Down},
        {"Select Weapon 1", "selectWeap1Press", Down},
        {"Select Weapon 2", "selectWeap2Press", Down},
        {"Select Weapon 3", "selectWeap3Press", Down},
        {"Select Weapon 4", "selectWeap4Press", Down},
        {"Select Weapon 5", "selectWeap5Press", Down},
        {"Select Weapon 6", "selectWeap6Press", Down},
        {"Select Weapon 7", "selectWeap7Press", Down},
        {"Select Weapon 8", "selectWeap8Press", Down},
        {"Select Weapon 9", "selectWeap9Press", Down},
        {"Select Weapon 0", "selectWeap0Press", Down},
        {"Left", "leftHold", Held},
        {"Right", "rightHold", Held},
        {"Forward", "forwardHold", Held},
        {"Back", "backHold", Held},
    };
    // Pressed, held on, released, idle.
    const std::vector<bool> heldPattern = {true, true, false, false};
    // The button is still held in the second frame, but a press must not be reported twice.
    const std::vector<bool> downPattern = {true, false, false, false};
    const std::vector<bool> upPattern = {false, false, true, false};
    for (const Case& c : cases) {
        SetUp();
        InputControl* input = MakePlayer();
        const std::vector<bool>& want = c.kind == Held ? heldPattern : c.kind == Down ? downPattern : upPattern;
        // The button's state in each of the four frames, the same for all three kinds; what
        // differs is the pattern expected from it.
        const bool buttonHeld[] = {true, true, false, false};
        for (size_t frame = 0; frame < want.size(); ++frame) {
            // Set before the frame runs, so the update in that frame sees the change.
            Input::SetButton(c.button, buttonHeld[frame]);
            Frames(1);
            EXPECT_EQ(FieldText(*input, c.field), want[frame] ? "true" : "false")
                << "\"" << c.button << "\" -> " << c.field << ", frame " << frame;
        }
        TearDown();
    }
}

// The axis is a level, not a button, so the press has to be derived from it: true in the first
// frame away from the centre, then false while the push lasts. The second push shows that a return
// to 0 arms it again.
TEST_F(InputControlTest, DpadPressedLastsOneFramePerPush) {
    struct Case {
        const char* axis;
        float sign;
        // Pointers to members let one loop body check four directions. The last one is the
        // opposite direction on the same axis, which must stay off.
        bool InputControl::*hold;
        bool InputControl::*press;
        bool InputControl::*otherHold;
    };
    const std::vector<Case> cases = {
        {"Xbox Dpad X", 1, &InputControl::xboxDpadRightHold, &InputControl::xboxDpadRightPress,
         &InputControl::xboxDpadLeftHold},
        {"Xbox Dpad X", -1, &InputControl::xboxDpadLeftHold, &InputControl::xboxDpadLeftPress,
         &InputControl::xboxDpadRightHold},
        {"Xbox Dpad Y", 1, &InputControl::xboxDpadUpHold, &InputControl::xboxDpadUpPress,
         &InputControl::xboxDpadDownHold},
        {"Xbox Dpad Y", -1, &InputControl::xboxDpadDownHold, &InputControl::xboxDpadDownPress,
         &InputControl::xboxDpadUpHold},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.axis) + (c.sign > 0 ? " +" : " -"));
        SetUp();
        InputControl* input = MakePlayer();
        for (int push = 0; push < 2; ++push) {
            Input::SetVirtualAxis(c.axis, c.sign);
            for (int frame = 0; frame < 5; ++frame) {
                Frames(1);
                EXPECT_TRUE(input->*c.hold);
                EXPECT_FALSE(input->*c.otherHold);
                // Five frames of holding give one press, in frame 0.
                EXPECT_EQ(input->*c.press, frame == 0) << "push " << push << ", frame " << frame;
            }
            Input::SetVirtualAxis(c.axis, 0);  // back to the centre re-arms it
            Frames(1);
            EXPECT_FALSE(input->*c.hold);
            EXPECT_FALSE(input->*c.press);
        }
        TearDown();
    }
}

// The axis jumps from -1 to 1 without a frame at 0, so the left side never sees the centre. The
// push to the right has to end the left hold and press and also re-arm left, or the third push
// would give no press.
TEST_F(InputControlTest, DpadSwingingAcrossTheCentreEndsTheOldPress) {
    InputControl* input = MakePlayer();
    Input::SetVirtualAxis("Xbox Dpad X", -1);
    Frames(1);
    EXPECT_TRUE(input->xboxDpadLeftPress);
    Input::SetVirtualAxis("Xbox Dpad X", 1);  // no frame at 0 in between
    Frames(1);
    EXPECT_TRUE(input->xboxDpadRightPress);
    EXPECT_FALSE(input->xboxDpadLeftPress);
    EXPECT_FALSE(input->xboxDpadLeftHold);
    Input::SetVirtualAxis("Xbox Dpad X", -1);
    Frames(1);
    EXPECT_TRUE(input->xboxDpadLeftPress) << "the left latch was cleared by the right push";
    EXPECT_FALSE(input->xboxDpadRightPress);
}

TEST_F(InputControlTest, SmoothedDpadAxisCountsOnePressPerPush) {
    // A device d-pad eases in and out; a push still counts once, and only a return to 0 re-arms it.
    InputControl* input = MakePlayer();
    int presses = 0;
    for (int push = 0; push < 2; ++push) {
        // SetAxis eases toward its target, unlike the SetVirtualAxis calls in the tests above, so
        // the update sees in-between values on the way up and down.
        Input::SetAxis("Xbox Dpad Y", 1);
        for (int frame = 0; frame < 30; ++frame) {
            Frames(1);
            // Adds the flag as 0 or 1 per frame. The frames of the way back are counted as well,
            // so an extra press while the axis eases out would push the total past 2.
            presses += input->xboxDpadUpPress;
        }
        Input::SetAxis("Xbox Dpad Y", 0);
        // Thirty frames give the axis time to come all the way back to 0 before the next push.
        for (int frame = 0; frame < 30; ++frame) {
            Frames(1);
            presses += input->xboxDpadUpPress;
        }
        EXPECT_FALSE(input->xboxDpadUpHold);
    }
    EXPECT_EQ(presses, 2);
}

// On-screen controls call operations by their registered names, so the test goes through the class
// information instead of calling the methods. The fields are not refreshed from a device: even
// reloadPress stays true until the control sends false.
TEST_F(InputControlTest, OnScreenControlsSetTheirFieldUntilTheNextCall) {
    struct Case {
        const char* operation;
        const char* field;
    };
    const std::vector<Case> cases = {{"Fire", "fireHold"},     {"Zoom", "zoomHold"},     {"Reload", "reloadPress"},
                                     {"Sprint", "sprintHold"}, {"Crouch", "crouchHold"}, {"AutoShoot", "autoShoot"}};
    InputControl* input = MakePlayer();
    for (const Case& c : cases) {
        const engine::OperationInfo* op = input->classInfo().FindOperation(c.operation);
        ASSERT_NE(op, nullptr) << c.operation;
        ASSERT_EQ(op->arg, engine::ArgKind::Bool) << c.operation << " is held and released with true and false";
        // Ends on true again, so releasing a control does not stop it from being pressed later.
        for (bool v : {true, false, true}) {
            op->invoke(*input, v);
            // Two frames, because an update that reset the field would be missed if it were read
            // straight after the call.
            Frames(2);
            EXPECT_EQ(FieldText(*input, c.field), v ? "true" : "false") << c.operation << "(" << v << ")";
        }
    }
}

// GunChange does two things: it hides the zoom slider when there is a mission screen, and it
// stores its argument in mouseWheel, where it stays until the next call.
TEST_F(InputControlTest, GunChangeHidesTheZoomSliderThenKeepsTheValue) {
    InputControl* input = MakePlayer();
    const engine::OperationInfo* op = input->classInfo().FindOperation("GunChange");
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->arg, engine::ArgKind::Float);

    // Without a mission screen there is no slider to hide.
    input->GunChange(-1);
    EXPECT_FLOAT_EQ(input->mouseWheel, -1);

    engine::GameObject* ui = engine::World::Get().CreateGameObject("UI");
    auto* manager = ui->AddComponent<game::SceneUIManager>();
    manager->SetEnabled(false);  // only its slider service is wanted, not the mission screen's start-up
    engine::GameObject* slider = engine::World::Get().CreateGameObject("ZoomSlider");
    manager->zoomSlider = slider;
    game::SceneUIManager::instance = manager;
    for (float value : {0.0f, 1.0f}) {
        // Shown again before each call, so the second value has to hide it too. A value of 0 hides
        // it just as 1 does.
        slider->SetActive(true);
        op->invoke(*input, value);
        EXPECT_FALSE(slider->activeSelf()) << "GunChange(" << value << ")";
        EXPECT_FLOAT_EQ(input->mouseWheel, value);
        Frames(2);
        EXPECT_FLOAT_EQ(input->mouseWheel, value) << "kept until the next call";
    }
}
