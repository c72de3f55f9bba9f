// The trigger half of the weapon's frame update: fire modes, bursts, pull and release, the
// off-hand melee, the weapon light, the stop on death and the easing of the weapon's angles.
#include <vector>

#include "WeaponTestSupport.h"
#include "platform/engine/Time.h"
#include "platform/engine/render/Light.h"
#include "platform/engine/render/MeshRenderer.h"

using namespace engine;
using game::Constants;
using weapontest::WeaponTest;

namespace {

// Holds the rifle back from the engine's own updates and runs it through the driver, so each test
// can set inputs just before the weapon's frame and read the result just after it.
class WeaponTrigger : public WeaponTest {
protected:
    void SetUp() override {
        WeaponTest::SetUp();
        OpenHeld();
        weapon->fireRate = 0.1f;
        SetUpWeapon();
        // Handed over last: the driver does nothing while its weapon is unset, so no frame update
        // sees the rifle before it has been readied.
        Drive();
        Frames(30);  // past the first off-hand melee window
    }
    /// Frames with the trigger held (or not); returns how many of them called Fire.
    int Hold(int frames, bool held = true) {
        int calls = 0;
        // The flag is lowered before each update and counted after it, so a frame adds one if Fire
        // was called, whether or not a bullet left.
        Run(
            frames,
            [&] {
                input->fireHold = held;
                Constants::fired = false;  // Fire sets it first thing, even when it refuses the shot
            },
            [&] { calls += Constants::fired; });
        // No frame runs after this, so the weapon hasn't yet seen the trigger up. Two Hold calls
        // in a row therefore act as one long press.
        input->fireHold = false;
        return calls;
    }
    // Runs one frame with the trigger up, which is what ends a press for the weapon.
    void Release() { Hold(1, false); }
};

TEST_F(WeaponTrigger, SemiAutomaticCallsFireOncePerPress) {
    weapon->semiAuto = true;
    EXPECT_EQ(Hold(20), 1);
    EXPECT_EQ(Hold(20), 0);  // still held: the press is spent
    Release();
    EXPECT_EQ(Hold(1), 1);
    // Two presses over 41 held frames spent two bullets.
    EXPECT_EQ(weapon->bulletsLeft, weapon->bulletsPerClip - 2);
}

// Counts calls, not shots: 12 frames are 0.2 s, two intervals of the 0.1 s fire rate, yet Fire is
// asked in all 12. The cadence is kept inside Fire.
TEST_F(WeaponTrigger, AutomaticCallsFireEveryFrameWhileHeld) {
    EXPECT_EQ(Hold(12), 12);
    Release();
    EXPECT_EQ(Hold(1, false), 0);
}

TEST_F(WeaponTrigger, AOneFrameTapFiresAWholeBurst) {
    weapon->burstFire = true;
    Hold(1);
    EXPECT_TRUE(weapon->burstState);
    Release();
    // One second, ample for three shots 0.1 s apart. The count and the state must both be back at
    // rest, ready for the next burst.
    Frames(60);
    EXPECT_EQ(weapon->bulletsLeft, weapon->bulletsPerClip - 3);
    EXPECT_FALSE(weapon->burstState);
    EXPECT_EQ(weapon->burstShotsFired, 0);
}

TEST_F(WeaponTrigger, HoldingTheTriggerDoesNotStartASecondBurst) {
    weapon->burstFire = true;
    // 1.5 s leaves room for several bursts, so exactly three spent bullets shows that one press
    // gives one burst.
    Hold(90);
    EXPECT_EQ(weapon->bulletsLeft, weapon->bulletsPerClip - 3);
    Release();
    Hold(1);
    Frames(60);
    EXPECT_EQ(weapon->bulletsLeft, weapon->bulletsPerClip - 6);
}

TEST_F(WeaponTrigger, ASprintCutsABurst) {
    weapon->burstFire = true;
    Hold(1);
    // One more frame, so that the sprint arrives while the burst is under way.
    Frames(1);
    ASSERT_TRUE(weapon->burstState);
    // Taken after the burst's opening, so the last check covers only bullets spent from the sprint
    // onwards.
    const int left = weapon->bulletsLeft;
    int calls = 0;
    Run(
        1,
        [&] {
            Sprint();
            Constants::fired = false;
        },
        [&] { calls += Constants::fired; });
    EXPECT_FALSE(weapon->canShoot);
    EXPECT_FALSE(weapon->burstState);
    EXPECT_EQ(weapon->burstShotsFired, 0);
    EXPECT_EQ(calls, 1);  // Fire is still asked once, and refuses
    StandStill();
    // Standing still again for a second must not resume the burst that was cut.
    Frames(60);
    EXPECT_EQ(weapon->bulletsLeft, left);
}

TEST_F(WeaponTrigger, APullReleasedEarlyWaitsForThePullTime) {
    weapon->fireOnRelease = true;
    weapon->pullTime = 0.5f;
    weapon->releaseTime = 0.5f;
    weapon->maxHoldTime = 3;
    while (Time::time < 1.05f) Frames(1);  // past the first release window
    // The pull begins in the next frame, one step of 1/60 s from now.
    const float pullStart = Time::time + 1.0f / 60;
    // Well short of the 0.5 s pull time, so the weapon must still be in its pull when the trigger
    // goes up.
    Hold(12);  // 0.2 s
    ASSERT_TRUE(weapon->fireOnReleaseState);
    EXPECT_NEAR(weapon->pullTimer, pullStart, 1e-4f);
    const float held = weapon->fireHoldTimer;
    EXPECT_NEAR(held, 0.2f, 0.02f);
    // The multiplier is the held time as a share of maxHoldTime: 0.2 s of 3 s gives about 0.067.
    EXPECT_NEAR(weapon->fireHoldMult, held / 3, 1e-5f);
    EXPECT_TRUE(meshAnim->IsPlaying("Pull"));

    // -1 means not seen yet, so each time is taken only from the first frame in which the event
    // shows.
    float released = -1, fired = -1;
    // 90 frames are 1.5 s, enough for the pull and release times of 0.5 s each. Hold left the
    // trigger up, so the weapon finishes both without input.
    Run(
        90, [&] { Constants::fired = false; },
        [&] {
            if (released < 0 && !weapon->fireOnReleaseState) released = Time::time;
            if (fired < 0 && Constants::fired) fired = Time::time;
            // The hold timer stops at the release; the rest of the pull doesn't add to the shot's
            // strength.
            EXPECT_EQ(weapon->fireHoldTimer, held);
        });
    EXPECT_GT(released, pullStart + 0.5f);
    // The times are only compared at frame steps, so the change comes up to one frame late, 0.0167
    // s, within the 0.02 s allowed.
    EXPECT_LT(released, pullStart + 0.5f + 0.02f);
    EXPECT_FLOAT_EQ(weapon->releaseTimer, released);
    EXPECT_GT(fired, released + 0.5f);
    EXPECT_LT(fired, released + 0.5f + 0.02f);
    EXPECT_FALSE(weapon->releaseAnimState);
    EXPECT_FALSE(weapon->pullAnimState);
}

TEST_F(WeaponTrigger, AReloadTakesTheShotOutOfARelease) {
    weapon->fireOnRelease = true;
    while (Time::time < 1.05f) Frames(1);
    Hold(40);
    aim->reloading = true;
    // Set again before each update, so that the reload lasts through the whole release even if
    // something ends it in between.
    Run(60, [&] { aim->reloading = true; });
    EXPECT_FALSE(weapon->fireOnReleaseState);
    EXPECT_FALSE(weapon->releaseAnimState);
    // The release runs to its end, but the shot that was due with it has been dropped.
    EXPECT_FALSE(weapon->doReleaseFire);
}

TEST_F(WeaponTrigger, LookingSteeplyDownBlocksTheOffhandMelee) {
    struct Case {
        float pitch;
        bool allowDownwardMelee;
        bool starts;
    };
    // -70 itself already blocks the attack, while -60 lets it start. With allowDownwardMelee even
    // -75 does.
    const Case cases[] = {{-75, false, false}, {-60, false, true}, {-75, true, true}, {-70, false, false}};
    weapon->offhandMeleeAttack = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pitch << (c.allowDownwardMelee ? " allowed" : ""));
        weapon->allowDownwardMelee = c.allowDownwardMelee;
        look->inputY = c.pitch;
        Run(1, [&] { input->meleePress = true; });
        input->meleePress = false;
        EXPECT_EQ(weapon->meleeActive, c.starts);
        // The stamp equals the current time only if the attack began in this very frame, which
        // tells it from one left by an earlier row.
        EXPECT_EQ(weapon->lastMeleeTime == Time::time, c.starts);
        Frames(40);  // the attack ends after meleeAttackTime
        EXPECT_FALSE(weapon->meleeActive);
    }
}

TEST_F(WeaponTrigger, TheOffhandMeleeCancelsAReload) {
    weapon->offhandMeleeAttack = true;
    aim->reloading = true;
    Run(1, [&] { input->meleePress = true; });
    EXPECT_TRUE(weapon->meleeActive);
    EXPECT_FALSE(aim->reloading);
    EXPECT_EQ(weapon->otherfx->clip, nullptr);
    // A normalized time of 1 is the end of the clip, so the cancelled reload is shown as finished
    // instead of stopping halfway.
    EXPECT_FLOAT_EQ(meshAnim->GetState("Reload")->normalizedTime(), 1);
}

TEST_F(WeaponTrigger, WithNoAmmunitionTheTriggerSwingsInsteadOfClicking) {
    for (const bool meleeIfNoAmmo : {true, false}) {
        SCOPED_TRACE(meleeIfNoAmmo);
        weapon->offhandMeleeAttack = true;
        weapon->meleeIfNoAmmo = meleeIfNoAmmo;
        weapon->ammo = 0;
        weapon->bulletsLeft = 0;
        // Cleared in each pass, so finding the empty click there means that this pull of the
        // trigger put it there.
        weapon->otherfx->clip = nullptr;
        Run(1, [&] {
            input->fireHold = true;
            input->firePress = true;
        });
        input->fireHold = input->firePress = false;
        EXPECT_EQ(weapon->meleeActive, meleeIfNoAmmo);
        // The two outcomes exclude each other: the swing replaces the click when meleeIfNoAmmo is
        // set, and the click comes alone when it isn't.
        EXPECT_EQ(weapon->otherfx->clip == noammo, !meleeIfNoAmmo);
        // Lets the swing of the first pass end, so it can't be mistaken for one in the second.
        Frames(40);
    }
}

TEST_F(WeaponTrigger, TheFlashlightControlTogglesTheLightWithAClick) {
    GameObject* lamp = Make("Lamp", &weapon->gameObject());
    weapon->spot = lamp->AddComponent<Light>();
    weapon->point = Make("Glow", lamp)->AddComponent<Light>();
    weapon->lightConeMesh = Make("Cone", lamp)->AddComponent<MeshRenderer>();
    weapon->lightBaseObj = &weapon->transform();
    auto press = [&] {
        // Without this, the clip from an earlier press would still be there and hide a missing
        // click.
        weapon->otherfx->clip = nullptr;
        Run(1, [&] { input->flashlightPress = true; });
        input->flashlightPress = false;
    };

    // With useLight still off the press must do nothing at all, not even click.
    press();  // no light on this weapon
    EXPECT_FALSE(weapon->lightOn);
    EXPECT_EQ(weapon->otherfx->clip, nullptr);

    weapon->useLight = true;
    press();
    EXPECT_TRUE(weapon->lightOn);
    EXPECT_TRUE(weapon->spot->enabled());
    EXPECT_TRUE(weapon->point->enabled());
    EXPECT_TRUE(weapon->lightConeMesh->enabled());
    EXPECT_EQ(weapon->otherfx->clip, noammo);
    Frames(3);
    EXPECT_TRUE(weapon->lightOn);  // a press toggles once
    press();
    EXPECT_FALSE(weapon->lightOn);
    EXPECT_FALSE(weapon->spot->enabled());
    EXPECT_FALSE(weapon->lightConeMesh->enabled());

    // With this set the zoom control works the light as well; it was off after the last press, so
    // one zoom press turns it on.
    weapon->useZoomSwitch = true;
    Run(1, [&] { input->zoomPress = true; });
    input->zoomPress = false;
    EXPECT_TRUE(weapon->lightOn);
}

TEST_F(WeaponTrigger, TheSpotLightFollowsItsBase) {
    // Made without a parent, so its rotation can only come from the weapon's update.
    GameObject* lamp = Make("Lamp");
    weapon->spot = lamp->AddComponent<Light>();
    GameObject* base = Make("LampBase");
    base->transform().SetRotation(Quaternion::Euler(0, 30, 0));
    weapon->lightBaseObj = &base->transform();
    weapon->useLight = true;
    weapon->flipLightFacing = true;
    Frames(1);
    // The base's 30 degrees plus the half turn of flipLightFacing give 210. Comparing the angle
    // between rotations avoids depending on which Euler numbers describe them.
    EXPECT_NEAR(Quaternion::Angle(lamp->transform().rotation(), Quaternion::Euler(0, 210, 0)), 0, 0.1f);
}

TEST_F(WeaponTrigger, DeathStopsTheFireAndPullClips) {
    // On a layer of its own, Pull can start without stopping Fire, so both clips are playing when
    // death comes.
    meshAnim->GetState("Pull")->layer = 1;
    meshAnim->Play("Fire");
    meshAnim->Play("Pull");
    ASSERT_TRUE(meshAnim->IsPlaying("Fire"));
    weapon->doReleaseFire = true;
    inventory->offhandThrowActive = true;
    // Zero hit points are how the weapon learns of the death; the next frame must stop both clips
    // and drop the off-hand throw.
    character->hitPoints = 0;
    Frames(1);
    EXPECT_FALSE(meshAnim->IsPlaying("Fire"));
    EXPECT_FALSE(meshAnim->IsPlaying("Pull"));
    EXPECT_FALSE(inventory->offhandThrowActive);
}

TEST_F(WeaponTrigger, TheWeaponAnglesEaseToTheirTarget) {
    weapon->gunAnglesTarget = {10, 0, 0};
    pivot->animOffsetTarg = {0, 4, 0};
    Frames(8);  // about one smoothing time
    // After 0.13 s the angle is on its way but short of 10, which rules out both a jump to the
    // target and no movement.
    EXPECT_GT(weapon->gunAngles.x, 2);
    EXPECT_LT(weapon->gunAngles.x, 9);
    Frames(120);
    EXPECT_NEAR(weapon->gunAngles.x, 10, 0.01f);
    // The pivot's offset is added to the weapon's own target: 0 + 4 on y, while x stays at 10 + 0.
    EXPECT_NEAR(weapon->gunAngles.y, 4, 0.01f);
    const Vector3 e = weapon->transform().localEulerAngles();
    EXPECT_NEAR(e.x, 10, 0.01f);
    EXPECT_NEAR(e.y, 4, 0.01f);
}

} // namespace
