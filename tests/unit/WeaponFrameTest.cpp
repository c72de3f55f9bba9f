// The weapon's frame update: pause, shading, the pose that may fire, reload cancel, the empty
// click and the fire-mode switch.
#include <string>
#include <vector>

#include "WeaponTestSupport.h"
#include "platform/engine/Time.h"
#include "platform/engine/render/Light.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/Renderer.h"
#include "platform/kit/AmmoReadout.h"

using namespace engine;
using weapontest::WeaponTest;

namespace {

// Drives the weapon's own per-frame update and checks the state it leaves on the weapon, its
// materials, animations, sounds and readouts. SetUp opens the scene, wires the weapon, then lets
// frames drive it. Most tests then set fields on the input, motor, character or weapon, step a few
// frames, often through Run, which applies a pose as it steps, and read the result. Several
// behaviours hang on latches that rearm only on a frame with the control released, so the tests
// release and step one frame between presses. WeaponUnwired at the end leaves out the wiring step.
class WeaponFrame : public WeaponTest {
protected:
    void SetUp() override {
        WeaponTest::SetUp();
        OpenHeld();
        SetUpWeapon();
        Drive();
        Frames(2);  // the set-up's first frame, with the trigger up, arms the latches
    }
    AudioSource& otherfx() { return *weapon->otherfx; }
};

TEST_F(WeaponFrame, SetUpLeavesNoErrorInTheRig) {
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(errors_.empty()) << errors_.front();
    ASSERT_TRUE(weapon->otherfx);
    EXPECT_EQ(weapon->bulletsPerClip, weapon->bulletsToReload);  // 50 clamped to the clip: a whole-clip weapon
}

TEST_F(WeaponFrame, WhilePausedOnlyThePitchFollowsTheTimeScale) {
    weapon->firePitch = 0.98f;
    // The targets differ from the current values on purpose: a single update step slipping through
    // the pause would move horizontal and gunAngles off zero.
    weapon->gunAnglesTarget = {10, 0, 0};
    motor->inputX = 0.5f;
    character->zoomed = true;
    const Color colour = weapon->smoothedColor = {0.3f, 0.3f, 0.3f, 1};
    Time::timeScale = 0;
    Frames(5);
    for (auto& s : weapon->aSources) EXPECT_EQ(s->pitch, 0);
    EXPECT_EQ(weapon->horizontal, 0);
    EXPECT_EQ(weapon->gunAngles.x, 0);
    EXPECT_EQ(weapon->smoothedColor.r, colour.r);

    Time::timeScale = 0.5f;
    Frames(1);
    EXPECT_FLOAT_EQ(otherfx().pitch, 0.5f);
    // The shot sources carry the shot's own pitch times the time scale, 0.98 * 0.5 = 0.49, while
    // otherfx above follows the time scale alone.
    EXPECT_FLOAT_EQ(weapon->firefx->pitch, 0.49f);
    EXPECT_FLOAT_EQ(weapon->autoFireAsource2->pitch, 0.49f);
    EXPECT_EQ(weapon->horizontal, 0.5f);
    // The angle eases towards its target of 10, so one frame only has to show movement; horizontal
    // takes the whole input at once.
    EXPECT_GT(weapon->gunAngles.x, 0);
}

TEST_F(WeaponFrame, ShadingDrivesTheMaterials) {
    // One row gives the two switches, the starting red and the state expected once the easing has
    // settled.
    struct Case {
        bool shadeWeapon;
        bool shaded;
        float redBefore;
        float red;  // of "_Color" after two seconds
        bool shadedAfter;
    };
    const Case cases[] = {
        {false, true, 0.2f, 1.0f, false},  // without shading the weapon is driven to white every frame
        {true, true, 1.0f, 0.6f, true},    // down to the inventory's shade colour
        {true, true, 0.2f, 0.2f, true},    // already darker than the shade: left alone
        {true, false, 0.6f, 1.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "shadeWeapon " << c.shadeWeapon << " shaded " << c.shaded);
        weapon->shadeWeapon = c.shadeWeapon;
        weapon->manualShadingMode = true;
        weapon->shaded = c.shaded;
        weapon->smoothedColor = {c.redBefore, c.redBefore, c.redBefore, 1};
        // Materials and smoothedColor start from the same colour, so no row inherits the shade the
        // previous one ended on.
        for (auto& m : weapon->materialList) m->SetColor("_Color", weapon->smoothedColor);
        Frames(120);
        // Without this an empty list would let the loop below pass without checking a material.
        ASSERT_FALSE(weapon->materialList.empty());
        for (auto& m : weapon->materialList) EXPECT_NEAR(m->GetColor("_Color").r, c.red, 0.01f);
        EXPECT_EQ(weapon->shaded, c.shadedAfter);
    }
}

TEST_F(WeaponFrame, ThePoseDecidesWhetherTheWeaponMayFire) {
    struct Case {
        const char* name;
        std::function<void()> pose;
        bool canShoot;
    };
    // Sprinting forward is the blocking pose. Each sprint row after it changes one more thing and
    // shows that this alone lets the weapon fire again. The last two rows separate plain lowering,
    // which does not block, from lowering for a climb, which does.
    const std::vector<Case> cases = {
        {"standing", [] {}, true},
        {"sprinting forward", [this] { Sprint(); }, false},
        {"sprinting, zoomed", [this] { Sprint(); character->zoomed = true; }, true},
        {"sprinting, crouched", [this] { Sprint(); motor->crouched = true; }, true},
        {"sprinting, trigger held", [this] { Sprint(); input->fireHold = true; }, true},
        {"sprinting, in a jump", [this] { Sprint(); motor->grounded = false; motor->jumping = true; }, true},
        {"sprinting, falling", [this] { Sprint(); motor->fallingDistance = 1; }, true},
        {"sprinting, no forward input", [this] { Sprint(); motor->inputY = 0; }, true},
        {"sprint cancelled", [this] { Sprint(); motor->cancelSprint = true; }, true},
        {"lowered", [this] { motor->hideWeapon = true; }, true},
        {"lowered to climb", [this] { motor->hideWeapon = motor->lowerGunForClimb = true; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row with the trigger held can spend a round, so every row starts from a full clip.
        weapon->bulletsLeft = weapon->bulletsPerClip;
        Run(1, c.pose);
        EXPECT_EQ(weapon->canShoot, c.canShoot);
        EXPECT_EQ(weapon->sprintState, c.canShoot);
        // The pose is undone and one neutral frame stepped, so the next row is decided from
        // standing and not from a leftover sprint or held trigger.
        StandStill();
        input->fireHold = false;
        character->zoomed = false;
        Frames(1);
    }
}

TEST_F(WeaponFrame, RaisingFromTheSprintStampsTheRecoveryTimeOnce) {
    Run(3, [&] { Sprint(); });
    EXPECT_FALSE(weapon->canShoot);
    EXPECT_TRUE(weapon->sprintAnimState);
    // The sprint clip runs forwards to lower the weapon and, at -2 below, backwards to raise it.
    EXPECT_EQ(rifleAnim->GetState("RifleSprinting")->speed, 2);
    motor->sprintActive = false;
    Frames(1);
    const float raised = Time::time;
    EXPECT_FLOAT_EQ(weapon->recoveryTime, raised);
    EXPECT_FLOAT_EQ(inventory->sprintSwitchTime, raised);
    EXPECT_FALSE(weapon->sprintAnimState);
    EXPECT_EQ(rifleAnim->GetState("RifleSprinting")->speed, -2);
    // Ten more frames without a sprint must leave the stamp alone: it belongs to the change of
    // state, not to the state.
    Frames(10);
    EXPECT_FLOAT_EQ(weapon->recoveryTime, raised);
}

TEST_F(WeaponFrame, HitPointsBelowOneSkipTheReadiness) {
    Run(1, [&] { Sprint(); });
    ASSERT_FALSE(weapon->canShoot);
    // Half a point is above zero but below one, which pins the limit at one. The sprint left
    // canShoot false, and ending it would call for a new decision, so a value that stays false
    // shows the step was skipped.
    character->hitPoints = 0.5f;
    motor->sprintActive = false;
    Frames(3);
    EXPECT_FALSE(weapon->canShoot);  // kept from the last decision
}

TEST_F(WeaponFrame, ASprintCancelsAWholeClipReload) {
    struct Case {
        float elapsed;  // of the 1.75 s reload
        bool counted;
    };
    // The two times lie on either side of the point in the reload from which its rounds count.
    // With 5 in a clip of 30, a counted reload moves 25 rounds: 30 in the clip and 100 - 25 = 75
    // spare.
    for (const Case c : {Case{1.0f, true}, Case{0.5f, false}}) {
        SCOPED_TRACE(c.elapsed);
        weapon->bulletsLeft = 5;
        weapon->ammo = 100;
        // The first row leaves this flag true, which would stop a later reload from being counted,
        // so it is cleared for each row.
        weapon->sprintReloadState = false;
        // The reload is posed through its flag and start time; no reload routine has to run for
        // the sprint to cancel it.
        aim->reloading = true;
        weapon->reloadStartTime = Time::time - c.elapsed;
        Run(1, [&] { Sprint(); });
        EXPECT_FALSE(aim->reloading);
        if (c.counted) {
            EXPECT_EQ(weapon->bulletsLeft, 30);
            EXPECT_EQ(weapon->ammo, 75);
            EXPECT_TRUE(weapon->sprintReloadState);
        } else {
            EXPECT_EQ(weapon->bulletsLeft, 5);
            EXPECT_EQ(weapon->ammo, 100);
            // An uncounted reload is undone visibly: the clip plays backwards at one and a half
            // times its speed, and the sound is dropped.
            EXPECT_FLOAT_EQ(meshAnim->GetState("Reload")->speed, weapon->reloadAnimSpeed * -1.5f);
            EXPECT_EQ(otherfx().clip, nullptr);
        }
        StandStill();
        Frames(1);
    }
}

TEST_F(WeaponFrame, ASprintKeepsTheRoundsOfAReloadOnlyOnce) {
    weapon->bulletsLeft = 5;
    weapon->ammo = 10;
    aim->reloading = true;
    // One second in, the rounds would count as in the test above, so only the flag on the next
    // line can hold them back.
    weapon->reloadStartTime = Time::time - 1;
    weapon->sprintReloadState = true;  // this reload was already counted
    Run(1, [&] { Sprint(); });
    EXPECT_FALSE(aim->reloading);
    EXPECT_EQ(weapon->bulletsLeft, 5);
    EXPECT_EQ(weapon->ammo, 10);
}

TEST_F(WeaponFrame, FiringIntoAStepLoadedReloadCancelsItAfterTwoStepsAndTheStepTime) {
    struct Case {
        int bulletsReloaded;
        float sinceLastStep;
        bool cancelled;
    };
    // Both conditions must hold. Row one has the time but only one step; row two has two steps but
    // 1.0 s is short of the 1.75 s reload time. In row four 1.8 s is just past it.
    const Case cases[] = {{1, 2.0f, false}, {2, 1.0f, false}, {2, 2.0f, true}, {3, 1.8f, true}};
    // A step of 1 in a clip of 8 makes the weapon step-loaded; equal values would make it a
    // whole-clip weapon.
    weapon->bulletsPerClip = 8;
    weapon->bulletsToReload = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bulletsReloaded << " loaded, " << c.sinceLastStep << " s");
        weapon->bulletsLeft = 1;  // too few for the shot itself to pass the reload gate
        weapon->bulletsReloaded = c.bulletsReloaded;
        weapon->reloadEndTime = Time::time - c.sinceLastStep;
        aim->reloading = true;
        Run(1, [&] { input->fireHold = true; });
        EXPECT_EQ(aim->reloading, !c.cancelled);
        EXPECT_EQ(weapon->bulletsReloaded, c.cancelled ? 0 : c.bulletsReloaded);
        input->fireHold = false;
        aim->reloading = false;
        Frames(1);
    }
}

TEST_F(WeaponFrame, TheEmptyClickPlaysOncePerPressAndNotWhileLowered) {
    weapon->bulletsLeft = 0;
    // With spare rounds an empty clip would start a reload by itself instead of just clicking.
    weapon->ammo = 0;
    int clicks = 0;
    auto press = [&](int frames) {
        Run(
            frames, [&] { input->fireHold = true; },
            [&] {
                // Counts at most one click a frame; clearing the clip afterwards keeps one click
                // from being counted again on the next frame.
                clicks += otherfx().clip == noammo;
                otherfx().clip = nullptr;  // each click sets it again
            });
        // The released frame rearms the latch. Without it the second press would count as the
        // first one still held.
        input->fireHold = false;
        Frames(1);
    };
    press(4);
    EXPECT_EQ(clicks, 1);
    press(1);
    EXPECT_EQ(clicks, 2);

    // Still lowered for a sprint: the sprint clip has not come back below 0.35.
    rifleAnim->GetState("RifleSprinting")->SetNormalizedTime(0.5f);
    press(3);
    EXPECT_EQ(clicks, 2);
    EXPECT_TRUE(weapon->cantFireState);
}

TEST_F(WeaponFrame, TheFireModeSwitchesOncePerPressAndNeverDuringASprint) {
    weapon->fireModeSelectable = true;
    weapon->burstAndAuto = true;
    weapon->semiAuto = true;
    // semiAuto is asked first, so burstFire matters only when semi is off, and automatic is what
    // remains when both are off.
    auto mode = [&] { return weapon->semiAuto ? "semi" : weapon->burstFire ? "burst" : "auto"; };
    auto press = [&](int frames) {
        Run(frames, [&] { input->fireModePress = true; });
        input->fireModePress = false;
        Frames(1);
    };
    // Five held frames make one step of the cycle semi, burst, auto, semi. The later presses walk
    // through the rest of it.
    press(5);
    EXPECT_STREQ(mode(), "burst");
    EXPECT_EQ(weapon->muzzleFlashReduction, 6.5f);
    press(1);
    EXPECT_STREQ(mode(), "auto");
    press(3);
    EXPECT_STREQ(mode(), "semi");
    EXPECT_EQ(weapon->muzzleFlashReduction, 3.5f);
    EXPECT_EQ(otherfx().clip, noammo);

    // The control is held through the whole sprint, so three chances to switch must all be
    // refused.
    Run(3, [&] {
        Sprint();
        input->fireModePress = true;
    });
    EXPECT_STREQ(mode(), "semi");

    // The d-pad's up push switches too; without burstAndAuto semi alternates with automatic.
    StandStill();
    weapon->burstAndAuto = false;
    input->fireModePress = false;
    Frames(1);
    Run(1, [&] { input->xboxDpadUpPress = true; });
    input->xboxDpadUpPress = false;
    EXPECT_STREQ(mode(), "auto");
}

TEST_F(WeaponFrame, AnEmptyClipReloadsByItselfWhenTheWeaponIsFree) {
    struct Case {
        const char* name;
        std::function<void()> state;
        bool reloads;
    };
    // The first row is the free weapon; every other row adds a single obstacle to it.
    const std::vector<Case> cases = {
        {"free", [] {}, true},
        {"lowered", [this] { motor->hideWeapon = true; }, false},
        {"switching", [this] { inventory->switching = true; }, false},
        {"no spare rounds", [this] { weapon->ammo = 0; }, false},
        {"just fired", [this] { weapon->shootStartTime = Time::time; }, false},
    };
    while (Time::timeSinceLevelLoad < 2.1f) Frames(1);  // a reload this early only lowers the scope
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before Run, because the row's state is applied on top: the row without spare rounds
        // overwrites the 60 with 0.
        weapon->bulletsLeft = 0;
        weapon->ammo = 60;
        Run(1, c.state);
        EXPECT_EQ(aim->reloading, c.reloads);
        weapon->StopCoroutine("Reload");
        aim->reloading = false;
        inventory->switching = false;
        // Refilled before the settling frame below, which would otherwise find an empty clip on a
        // free weapon and start another reload.
        weapon->bulletsLeft = weapon->bulletsPerClip;
        StandStill();
        Frames(1);
    }
}

TEST_F(WeaponFrame, TheReloadControlReloadsAPartClipUnlessTheTriggerIsHeld) {
    while (Time::timeSinceLevelLoad < 2.1f) Frames(1);
    // A part clip, since an empty one would reload without the control and prove nothing about it.
    weapon->bulletsLeft = 10;
    Run(1, [&] {
        input->reloadPress = true;
        input->fireHold = true;
    });
    EXPECT_FALSE(aim->reloading);
    input->fireHold = input->reloadPress = false;
    Frames(10);  // the shot that frame fired holds the reload for the fire rate
    Run(1, [&] { input->reloadPress = true; });
    input->reloadPress = false;
    EXPECT_TRUE(aim->reloading);
    EXPECT_TRUE(weapon->sprintReloadState);
}

TEST_F(WeaponFrame, TheMuzzleFlashFadesOutAndHidesInThirdPerson) {
    Renderer& flash = *weapon->muzzleRendererComponent;
    flash.SetEnabled(true);
    weapon->muzzleFlashColor.a = 1;
    weapon->muzzleFlashReduction = 6.5f;
    Frames(6);
    // Six frames are 0.1 s, so alpha falls by 0.65 to 0.35. Six more would take it to -0.3; it
    // stops at 0 and the renderer goes off.
    EXPECT_NEAR(weapon->muzzleFlashColor.a, 1 - 6.5f * 0.1f, 0.01f);
    EXPECT_FLOAT_EQ(flash.material()->GetColor("_TintColor").a, weapon->muzzleFlashColor.a);
    EXPECT_TRUE(flash.enabled());
    Frames(6);
    EXPECT_EQ(weapon->muzzleFlashColor.a, 0);
    EXPECT_FALSE(flash.enabled());

    flash.SetEnabled(true);
    // Full alpha again: one frame of fading leaves about 0.89, so the flash can only be hidden by
    // the third-person view.
    weapon->muzzleFlashColor.a = 1;
    cameraRig->thirdPersonActive = true;
    Frames(1);
    EXPECT_FALSE(flash.enabled());
    // The mesh is shrunk to a thousandth rather than switched off, and gets its full scale back
    // with the first-person view.
    EXPECT_EQ(weapon->weaponMesh->transform().localScale(), Vector3(0.001f, 0.001f, 0.001f));
    cameraRig->thirdPersonActive = false;
    Frames(1);
    EXPECT_EQ(weapon->weaponMesh->transform().localScale(), Vector3(1, 1, 1));
}

TEST_F(WeaponFrame, TheMuzzleLightDimsAfterItsDelay) {
    GameObject* glow = Make("MuzzleLight", weapon->weaponMesh.get());
    weapon->muzzleLightObj = glow;
    weapon->muzzleLightComponent = glow->AddComponent<Light>();
    Light& light = *weapon->muzzleLightComponent;
    light.intensity = 2;
    weapon->muzzleLightReduction = 10;
    // The delay counts from the last shot, so stamping it now keeps the light at full strength for
    // the five frames, about 0.08 s, that follow.
    weapon->shootStartTime = Time::time;
    Frames(5);  // within muzzleLightDelay
    EXPECT_EQ(light.intensity, 2);
    Frames(60);
    // The dimming may step past zero, so the test accepts a negative intensity as long as the
    // light is off.
    EXPECT_LE(light.intensity, 0);
    EXPECT_FALSE(light.enabled());
}

TEST_F(WeaponFrame, TheReadoutsFollowTheWeapon) {
    auto& readouts = weapon->ammoReadouts;
    ASSERT_GE(readouts.size(), 2u);
    readouts[1]->horizontalOffset = 3;
    weapon->bulletsLeft = 12;
    weapon->ammo = 40;
    weapon->doReload = true;
    Frames(1);
    EXPECT_EQ(readouts[1]->clipAmmo, 12);
    EXPECT_EQ(weapon->ammoReadout->spareAmmo, 40);
    EXPECT_EQ(readouts[1]->horizontalOffsetAmt, 3);
    EXPECT_TRUE(readouts[1]->showMags);

    weapon->meleeSwingDelay = 0.2f;
    Frames(1);
    // While a melee swing delay is set, 5 replaces the readout's own offset of 3.
    EXPECT_EQ(readouts[1]->horizontalOffsetAmt, 5);
    EXPECT_EQ(weapon->ammoReadout->verticalOffsetAmt, 5);
}

// The same start as WeaponFrame but without SetUpWeapon, so frames drive a weapon whose references
// are still empty.
class WeaponUnwired : public WeaponTest {
protected:
    void SetUp() override {
        WeaponTest::SetUp();
        OpenHeld();
        Drive();
    }
};

TEST_F(WeaponUnwired, ReportsTheMissingRigOnceAndDoesNothing) {
    // The weapon was never set up: it holds no rig references.
    weapon->bulletsLeft = 3;
    Frames(5);
    std::vector<std::string> weaponErrors;
    // Other components may log errors of their own, so only those naming the weapon are counted.
    for (const std::string& e : errors_)
        if (e.find("WeaponBehavior") != std::string::npos) weaponErrors.push_back(e);
    // Five frames and one message: the report is not repeated every frame. It must be an ASSERT,
    // because the lines below index the first entry.
    ASSERT_EQ(weaponErrors.size(), 1u);
    EXPECT_NE(weaponErrors[0].find("playerCharacterComponent"), std::string::npos);
    EXPECT_NE(weaponErrors[0].find("Rifle"), std::string::npos);
    EXPECT_EQ(weapon->bulletsLeft, 3);
}

} // namespace
