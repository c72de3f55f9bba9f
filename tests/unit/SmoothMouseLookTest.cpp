// The look control: angle clamping, the pad-driven view with its pitch limit, pause, sensitivity,
// the kit's look values with recoil, third person, and the start-up wiring through the camera rig.
#include "input/SmoothMouseLook.h"

#include <cmath>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "input/InputControl.h"
#include "platform/engine/AutomationHooks.h"
#include "platform/engine/Input.h"
#include "platform/engine/Rigidbody.h"
#include "platform/engine/Transform.h"
#include "platform/engine/render/Camera.h"
#include "platform/kit/CameraRig.h"

using engine::Input;
using engine::Quaternion;
using engine::Vector3;
using game::InputControl;
using game::SmoothMouseLook;

namespace {

// Takes the single rotation that leads from a to b and compares its angle with the tolerance, so
// poses that are equal but read as different Euler angles still match. A quaternion and its
// negative are the same rotation, hence the absolute value of w.
testing::AssertionResult SameRotation(Quaternion a, Quaternion b, float tolDegrees = 0.01f) {
    Quaternion r = Quaternion::Inverse(a) * b;
    float deg = 2.0f * std::atan2(std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z), std::fabs(r.w)) *
                engine::Mathf::Rad2Deg;
    if (deg <= tolDegrees) return testing::AssertionSuccess();
    return testing::AssertionFailure() << a << " and " << b << " differ by " << deg << " degrees";
}

// Signed degrees, so -85 reads as -85 rather than 275.
float Signed(float degrees) { return degrees > 180 ? degrees - 360 : degrees; }

// Tests that loop over cases call SetUp and TearDown themselves to get a fresh world for each
// case. GoogleTest's own calls come on top, so both run twice in a row and must bear that.
class SmoothMouseLookTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Input::Reset();
    }
    void TearDown() override {
        Input::Reset();
        EngineTest::TearDown();
    }

    // A player with an input state (no PlayerCharacter, so the input state leaves lookX and lookY
    // as a test sets them) and, under it, the view: the main camera with its rig and the look control.
    void Build(bool withRig = true) {
        // This only assembles the objects. The look control starts up in the first frame
        // afterwards, so values that start-up reads must be set between Build and that frame.
        engine::World& w = engine::World::Get();
        player = w.CreateGameObject("Player");
        input = player->AddComponent<InputControl>();
        view = w.CreateGameObject("View");
        view->transform().SetParent(&player->transform(), false);
        view->tag = "MainCamera";
        view->AddComponent<engine::Camera>();
        // The rig is the look control's way to the player: without it InputComponent stays null
        // and lookX is not read.
        if (withRig) view->AddComponent<kit::CameraRig>()->playerObj = player;
        look = view->AddComponent<SmoothMouseLook>();
    }

    // The values last for one frame, so a drag must come directly before the Frames(1) that is to
    // see it.
    void Drag(float x, float y) {
        Input::SetVirtualAxisOneFrame("Mouse X", x);
        Input::SetVirtualAxisOneFrame("Mouse Y", y);
    }

    // Angles are relative to the player. Looking up gives a negative x here, while the look
    // control's rotationY is positive upwards.
    Vector3 ViewAngles() const {
        Vector3 e = view->transform().localEulerAngles();
        return {Signed(e.x), Signed(e.y), Signed(e.z)};
    }

    // Not owned: the world holds the objects, and a world reset leaves these dangling until Build
    // fills them again.
    engine::GameObject* player = nullptr;
    engine::GameObject* view = nullptr;
    InputControl* input = nullptr;
    SmoothMouseLook* look = nullptr;
};

} // namespace

// The remainder keeps the sign of the angle and is not brought into -180 to 180. So 450 becomes 90
// and is clamped to 85, and -280 stays -280 and is clamped to -85 instead of turning into 80.
TEST(ClampAngle, RemainderOf360ThenClamped) {
    struct Case {
        float angle, min, max, out;
    };
    const std::vector<Case> cases = {
        {370, -360, 360, 10},   {-370, -360, 360, -10}, {100, -85, 85, 85},  {-100, -85, 85, -85},
        {30, -85, 85, 30},      {360, -360, 360, 0},    {720, -360, 360, 0}, {-725, -360, 360, -5},
        {450, -85, 85, 85},     {-450, -85, 85, -85},   {445, -85, 85, 85},  {-280, -85, 85, -85},
        {200, -360, 360, 200},  {0, 5, 10, 5},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(SmoothMouseLook::ClampAngle(c.angle, c.min, c.max), c.out)
            << "ClampAngle(" << c.angle << ", " << c.min << ", " << c.max << ")";
}

TEST_F(SmoothMouseLookTest, StartFindsTheInputThroughTheCameraRigOnTheMainCamera) {
    engine::World& w = engine::World::Get();
    engine::GameObject* parent = w.CreateGameObject("Body");
    parent->transform().SetRotation(Quaternion::Euler(10, 30, 20));
    Build();
    player->transform().SetParent(&parent->transform(), false);
    view->AddComponent<engine::Rigidbody>()->isKinematic = true;
    // Set before the first frame because start-up takes sensitivityAmt from it.
    look->sensitivity = 3;
    EXPECT_EQ(SmoothMouseLook::instance.get(), look) << "before any start-up";

    Frames(1);
    const engine::ClassInfo& info = look->classInfo();
    EXPECT_EQ(info.FindField("playerObj")->getText(*look), "Body/Player");
    EXPECT_EQ(info.FindField("InputComponent")->getText(*look), "Body/Player");
    EXPECT_FLOAT_EQ(look->sensitivityAmt, 3);
    EXPECT_TRUE(view->GetComponent<engine::Rigidbody>()->freezeRotation());
    // The view's parent is the player, which carries the body's rotation: its pitch and yaw, no roll.
    EXPECT_TRUE(SameRotation(look->originalRotation, Quaternion::Euler(10, 30, 0)));
}

TEST_F(SmoothMouseLookTest, WithoutACameraRigThePadStillTurnsTheView) {
    Build(false);
    Frames(1);
    EXPECT_EQ(look->classInfo().FindField("InputComponent")->getText(*look), "null");
    // With a rig this would give a horizontalDelta of 2 * 4 = 8. The yaw of 10 comes from the pad
    // alone, 5 units at the default sensitivity of 2.
    input->lookX = 2;
    Drag(5, 0);
    Frames(1);
    EXPECT_NEAR(ViewAngles().y, 10, 1e-3f);
    EXPECT_FLOAT_EQ(look->horizontalDelta, 0) << "no input state: lookX reads 0";
}

TEST_F(SmoothMouseLookTest, PadDragTurnsTheViewBySensitivity) {
    struct Case {
        float sensitivity;
        float yaw, pitch;  // applied after one drag of (5, 3): yaw right, pitch up
    };
    // No camera on the view object: the field of view does not scale the turn here.
    const std::vector<Case> cases = {{2, 10, 6}, {0.04f, 6.6020f, 3.9612f}, {0.02f, 6, 3.6f}, {4, 20, 12}};
    std::vector<float> yaws;
    for (const Case& c : cases) {
        SetUp();
        Build();
        Frames(1);
        // The turn is the drag times PadTurn of the sensitivity. For 0.04 that is 1.3204 degrees
        // per unit, so 5 units yaw 6.602 and 3 units pitch 3.961.
        look->XSensitivity = look->YSensitivity = c.sensitivity;
        Drag(5, 3);
        Frames(1);
        const Vector3 e = ViewAngles();
        EXPECT_NEAR(e.y, c.yaw, 1e-3f) << c.sensitivity;
        EXPECT_NEAR(e.x, -c.pitch, 1e-3f) << c.sensitivity << ": looking up is a negative x angle";
        EXPECT_NEAR(look->rotationY, c.pitch, 1e-4f);
        yaws.push_back(e.y);
        Frames(3);
        EXPECT_NEAR(ViewAngles().y, c.yaw, 1e-3f) << "the drag lasts one frame";
        TearDown();
    }
    EXPECT_NEAR(yaws[2] / yaws[0], 0.6f, 1e-4f) << "0.02, the scope toggle's value, still turns 0.6 as far as 2";
}

// Below a sensitivity of 2 the turn falls by 0.4 degrees for each factor of ten: 0.2 gives 1.6,
// 0.02 gives 1.2 and 0.04 gives 2 * (1 + 0.2 * log10(0.02)) = 1.3204. It stops falling at 0.4,
// which is why 1e-9 still turns the view.
TEST(PadTurn, EveryStoredSensitivityStaysAimableAndTheScopeTurnsFiner) {
    struct Case {
        float sensitivity, fov, normalFov, degreesPerUnit;
    };
    // The result is scaled by fov over normalFov, so 2 * 4 / 60 is 2 / 15. When either field of
    // view is 0 the scaling is skipped, which avoids a division by zero and a view that cannot
    // turn.
    const Case cases[] = {
        {2, 60, 60, 2},         {4, 60, 60, 4},         {0.2f, 60, 60, 1.6f},  // linear above, a fifth a decade below
        {0.02f, 60, 60, 1.2f},  {0.04f, 60, 60, 1.3204f},
        {2, 4, 60, 2.0f / 15},  {0.02f, 4, 60, 1.2f / 15},                    // the scope at its strongest
        {1e-9f, 60, 60, 0.4f},  {0, 60, 60, 0},         {-1, 60, 60, 0},      // floor; nothing and below: no turn
        {2, 60, 0, 2},          {2, 0, 60, 2},                                // no field of view: not scaled
    };
    for (const Case& c : cases)
        EXPECT_NEAR(game::PadTurn(c.sensitivity, c.fov, c.normalFov), c.degreesPerUnit, 1e-4f)
            << c.sensitivity << " at " << c.fov << " of " << c.normalFov;
}

TEST_F(SmoothMouseLookTest, YawAddsToWhereverTheObjectFaces) {
    Build();
    Frames(1);
    view->transform().SetLocalEulerAngles({0, 350, 0});  // turned by someone else
    // 10 units at sensitivity 2 add 20 degrees to the 350 read from the object, giving 370 in
    // rotationX. The next frame reads the yaw back from the object, so rotationX drops to 10.
    Drag(10, 0);
    Frames(1);
    EXPECT_NEAR(ViewAngles().y, 10, 1e-3f);
    EXPECT_NEAR(look->rotationX, 370, 1e-3f);
    Frames(1);
    EXPECT_NEAR(look->rotationX, 10, 1e-3f);
}

TEST_F(SmoothMouseLookTest, PitchLimitAppliesFromTheNextFrame) {
    struct Case {
        float start, drag;     // rotationY before, pad "Mouse Y"
        float overshoot, limit;  // applied local x on the drag's frame, then from the next frame on
    };
    // The limit of 85 is applied to rotationY before the pad is added. So 80 + 4 * 2 = 88 is shown
    // for one frame and brought back to 85 in the next, while 60 + 10 * 2 = 80 is within the limit
    // and stays.
    const std::vector<Case> cases = {{80, 4, -88, -85}, {-80, -4, 88, 85}, {60, 10, -80, -80}};
    for (const Case& c : cases) {
        SetUp();
        Build();
        look->rotationY = c.start;
        Frames(1);
        Drag(0, c.drag);
        Frames(1);
        EXPECT_NEAR(ViewAngles().x, c.overshoot, 1e-3f) << c.start << " + " << c.drag;
        for (int frame = 0; frame < 3; ++frame) {
            Frames(1);
            EXPECT_NEAR(ViewAngles().x, c.limit, 1e-3f) << c.start << " + " << c.drag << ", frame " << frame;
        }
        TearDown();
    }
}

TEST_F(SmoothMouseLookTest, AFlickPastStraightUpKeepsTheYaw) {
    Build();
    // Yaw is read back from the object's Euler angles. A pitch of 110 is the same pose as a pitch
    // of 70 with the yaw turned by 180 and a roll of 180, so a plain read-back would give a yaw of
    // 210 instead of 30.
    view->transform().SetLocalEulerAngles({0, 30, 0});
    look->rotationY = 80;
    Frames(1);
    Drag(0, 15);  // 30 degrees up in one frame: 110 would read back facing the other way
    Frames(1);
    EXPECT_NEAR(look->rotationY, 110, 1e-3f);
    for (int frame = 0; frame < 3; ++frame) {
        Frames(1);
        EXPECT_NEAR(ViewAngles().x, -85, 1e-2f);
        EXPECT_NEAR(ViewAngles().y, 30, 1e-2f);
    }
}

TEST_F(SmoothMouseLookTest, PausedViewDoesNotMove) {
    Build();
    Frames(1);
    view->transform().SetLocalEulerAngles({-10, 20, 0});
    look->rotationY = 10;
    const Quaternion before = view->transform().localRotation();
    engine::Time::timeScale = 0;
    for (int frame = 0; frame < 5; ++frame) {
        input->lookX = 2;
        input->lookY = 1;
        look->recoilY = 200;  // would be folded in at once if the update ran
        Drag(5, 5);
        Frames(1);
        EXPECT_TRUE(SameRotation(view->transform().localRotation(), before, 1e-4f)) << "frame " << frame;
        EXPECT_FLOAT_EQ(look->rotationY, 10);
        EXPECT_FLOAT_EQ(look->recoilY, 200);
        EXPECT_FLOAT_EQ(look->horizontalDelta, 0);
    }
    engine::Time::timeScale = 1;
    // lookX is still 2 here, but it does not turn the applied view: the result is 20 + 5 * 2 = 30.
    look->recoilY = 0;
    Drag(5, 0);
    Frames(1);
    EXPECT_NEAR(ViewAngles().y, 30, 1e-3f) << "runs again once time moves";
}

// The update has two steps. The first adds lookX times sensitivityAmt to rotationX and derives
// horizontalDelta and xQuaternion; the second sets rotationX to the object's yaw plus the pad and
// turns the object. So xQuaternion holds 8 degrees while rotationX and the view end at 0. With
// dzAiming set, lookX adds nothing in the first step.
TEST_F(SmoothMouseLookTest, LookDeltasDriveTheKitValuesButNotTheView) {
    struct Case {
        bool dzAiming;
        float horizontalDelta;  // lookX 2 at sensitivityAmt 4
    };
    for (const Case& c : std::vector<Case>{{false, 8}, {true, 0}}) {
        SetUp();
        Build();
        look->dzAiming = c.dzAiming;
        Frames(1);
        input->lookX = 2;
        input->lookY = 1;
        Frames(1);
        EXPECT_NEAR(look->horizontalDelta, c.horizontalDelta, 1e-4f) << "dzAiming " << c.dzAiming;
        EXPECT_TRUE(SameRotation(look->xQuaternion, Quaternion::AngleAxis(c.horizontalDelta, Vector3::up())));
        EXPECT_NEAR(ViewAngles().y, 0, 1e-4f) << "the applied yaw is the object's own plus the pad";
        EXPECT_NEAR(look->rotationX, 0, 1e-4f);
        EXPECT_FLOAT_EQ(look->rotationY, 0) << "lookY does not pitch the view";
        TearDown();
    }
}

TEST_F(SmoothMouseLookTest, HorizontalDeltaIsTheShortestWayRound) {
    Build();
    Frames(1);
    view->transform().SetLocalEulerAngles({0, 355, 0});
    Frames(1);  // rotationX now 355, read from the object
    input->lookX = 2.5f;  // +10 degrees: 355 -> 365, wrapped to 5
    Frames(1);
    // Subtracting 355 from 5 would give -350, a near full turn the wrong way.
    EXPECT_NEAR(look->horizontalDelta, 10, 1e-3f);
}

TEST_F(SmoothMouseLookTest, PendingRecoilIsFoldedIntoTheView) {
    struct Case {
        const char* name;
        float rotationY, recoilY, recoilX;
        float wantRotationY, wantRecoilY, wantInputY, wantRecoilX;
    };
    // Recoil within the limit stays pending in recoilY and counts in inputY, the sum: 0 + 3 = 3.
    // The upper limit of rotationY is lowered by the pending amount, 85 - 3 = 82, so the sum stays
    // at 85. Recoil beyond the limit moves into rotationY, which ends at 85, and recoilY is
    // cleared. Yaw is alike: 5 stays pending, 400 is added at once.
    const std::vector<Case> cases = {
        {"pending pitch kick", 0, 3, 0, 0, 3, 3, 0},
        {"pending kick lowers the pitch limit", 85, 3, 0, 82, 3, 85, 0},
        {"kick beyond the limit is added at once", 0, 90, 0, 85, 0, 85, 0},
        {"pending yaw kick", 0, 0, 5, 0, 0, 0, 5},
        {"yaw kick beyond the limit is added at once", 0, 0, 400, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Build();
        look->thirdPerson = true;  // the kit values alone, not overwritten by the pad step
        Frames(1);
        look->rotationY = c.rotationY;
        look->recoilY = c.recoilY;
        look->recoilX = c.recoilX;
        Frames(1);
        EXPECT_NEAR(look->rotationY, c.wantRotationY, 1e-3f);
        EXPECT_FLOAT_EQ(look->recoilY, c.wantRecoilY);
        EXPECT_FLOAT_EQ(look->recoilX, c.wantRecoilX);
        EXPECT_NEAR(look->inputY, c.wantInputY, 1e-3f);
        EXPECT_TRUE(SameRotation(look->yQuaternion, Quaternion::AngleAxis(c.wantInputY, Vector3::left())));
        EXPECT_TRUE(SameRotation(look->xQuaternion,
                                 Quaternion::AngleAxis(look->rotationX + look->recoilX, Vector3::up())));
        // A positive pitch looks up.
        if (c.wantInputY > 0) {
            EXPECT_GT((look->yQuaternion * Vector3::forward()).y, 0);
        }
        TearDown();
    }
}

TEST_F(SmoothMouseLookTest, FoldedRecoilPitchesTheAppliedView) {
    Build();
    Frames(1);
    // The kick is folded before rotationY is applied to the object, so it shows in the same frame.
    look->recoilY = 90;
    Frames(1);
    EXPECT_NEAR(ViewAngles().x, -85, 1e-3f);
    EXPECT_FLOAT_EQ(look->recoilY, 0);
}

TEST_F(SmoothMouseLookTest, ThirdPersonUpdatesTheKitValuesButDoesNotRotateTheObject) {
    Build();
    look->thirdPerson = true;
    Frames(1);
    view->transform().SetLocalEulerAngles({0, 40, 0});
    const Quaternion before = view->transform().localRotation();
    // The kit step gives rotationX 0 + 2 * 4 = 8. The object's yaw of 40 and the drag belong to
    // the step that third person leaves out, so neither appears in the results.
    input->lookX = 2;
    Drag(5, 5);
    Frames(1);
    EXPECT_TRUE(SameRotation(view->transform().localRotation(), before, 1e-4f));
    EXPECT_NEAR(look->rotationX, 8, 1e-4f) << "kept, not replaced by the object's yaw";
    EXPECT_NEAR(look->horizontalDelta, 8, 1e-4f);
    EXPECT_FLOAT_EQ(look->rotationY, 0);
}

TEST_F(SmoothMouseLookTest, KeepsTheAimTheDriverTurnedTo) {
    Build();
    Frames(1);
    view->transform().SetLocalEulerAngles({-20, 40, 0});  // what `aim` does: 20 degrees up, 40 right
    // The arguments are yaw then pitch, the reverse of the Euler order above. Turning the object
    // is not enough: pitch is kept in rotationY, so without this call the next frame would put the
    // view back to pitch 0.
    engine::AutomationHooks::NotifyAim(40, -20);
    for (int frame = 0; frame < 3; ++frame) {
        Frames(1);
        EXPECT_TRUE(SameRotation(look->xQuaternion, Quaternion::AngleAxis(40, Vector3::up()))) << "frame " << frame;
        EXPECT_NEAR(ViewAngles().x, -20, 1e-3f);
        EXPECT_NEAR(ViewAngles().y, 40, 1e-3f);
    }
    EXPECT_NEAR(look->rotationY, 20, 1e-3f);

    // Once the component is gone it no longer listens.
    engine::Destroy(look);
    // The component goes with this frame, so look must not be used from here on. The aim sent next
    // has to find no listener instead of calling into a dead object.
    Frames(1);
    engine::AutomationHooks::NotifyAim(0, 0);
    EXPECT_FALSE(engine::AutomationHooks::HasAimListener());
}
