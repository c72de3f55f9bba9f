// Muzzle flash and smoke, barrel smoke after a string of shots, and ejected shells
// (tests/fixtures/weapon "WeaponRange").
#include "WeaponTestSupport.h"
#include "input/InputControl.h"
#include "platform/engine/render/ParticleSystem.h"
#include "platform/kit/AimPivot.h"
#include "platform/kit/EjectedShell.h"

using engine::Vector3;
using game::WeaponBehavior;

namespace {

// Checks what a shot leaves behind besides its bullet: flash, light, smoke and shells. The tests
// start from the weapon made ready in SetUp, change its public fields or the motor, character and
// pivot around it, then either call MuzzFlash directly or fire shots and step frames. A default
// frame is 1/60 s, so 6 frames make the 0.1 s between shots and 36 make 0.6 s. Those counts decide
// on which side of a wait an expectation falls.
class WeaponEffectsTest : public weapontest::WeaponTest {
protected:
    void SetUp() override {
        WeaponTest::SetUp();
        Open("WeaponRange");
        Ready(*weapon);
        Frames(30);
    }
    static engine::Color FlashTint(WeaponBehavior& w) {
        return w.muzzleRendererComponent->material()->GetColor("_TintColor");
    }
    /// Shots of a string, one interval apart.
    void String(WeaponBehavior& w, int shots) {
        // The frames come before the shot, so back-to-back calls keep the spacing and no frame
        // follows the last shot. A failed ASSERT_TRUE returns from this helper only, not from the
        // calling test.
        for (int i = 0; i < shots; ++i) {
            Frames(6);
            ASSERT_TRUE(Shot(w)) << "shot " << i;
        }
    }
};

TEST_F(WeaponEffectsTest, TheFlashLightsAndSmokesAboveWaterAndTakesTheWaterColourBelow) {
    WeaponBehavior& w = *weapon;
    engine::ParticleSystem& smoke = *w.muzzleSmokeParticles;
    w.MuzzFlash();
    EXPECT_TRUE(w.muzzleRendererComponent->enabled());
    EXPECT_TRUE(w.muzzleLightComponent->enabled());
    EXPECT_EQ(w.muzzleLightComponent->intensity, 8);
    EXPECT_EQ(smoke.emittedTotal(), 4);
    EXPECT_FLOAT_EQ(w.muzzleSmokeComponent->material()->GetColor("_TintColor").a, w.muzzleSmokeAlpha);
    engine::Color tint = FlashTint(w);
    EXPECT_EQ(tint.r, 1);
    EXPECT_GE(tint.a, 0.4f);
    EXPECT_LE(tint.a, 0.5f);

    // The first flash switched the light on. Putting it out by hand lets the check below show that
    // a flash under water does not light it again.
    w.muzzleLightComponent->SetEnabled(false);
    motor->holdingBreath = true;
    w.MuzzFlash();
    const engine::Color water = inventory->waterMuzzleFlashColor;
    tint = FlashTint(w);
    EXPECT_EQ(tint.r, water.r);
    EXPECT_EQ(tint.g, water.g);
    EXPECT_EQ(tint.b, water.b);
    EXPECT_FALSE(w.muzzleLightComponent->enabled());
    // The total is cumulative: still 4 means the second flash emitted nothing.
    EXPECT_EQ(smoke.emittedTotal(), 4);
}

TEST_F(WeaponEffectsTest, BarrelSmokeStartsAtItsShotCountAndNotAgainWhileItRuns) {
    WeaponBehavior& w = *weapon;
    w.barrelSmokeShots = 3;
    w.barrelSmokeDuration = 1.0f;
    String(w, 2);
    EXPECT_FALSE(w.barrelSmokeActive);
    String(w, 1);
    EXPECT_TRUE(w.barrelSmokeActive);
    EXPECT_TRUE(w.IsCoroutineRunning("BarrelSmoke"));
    Frames(36);  // past the 0.45 s wait; the trigger is up, so it smokes
    const int emitted = w.barrelSmokeParticles->emittedTotal();
    EXPECT_GT(emitted, 0);
    String(w, 1);  // the count is still past 3, but one is running
    Frames(24);    // past the first one's end; a second would run on for 0.6 s
    EXPECT_FALSE(w.barrelSmokeActive);
    EXPECT_FALSE(w.IsCoroutineRunning("BarrelSmoke"));
}

TEST_F(WeaponEffectsTest, TheDefaultDurationEndsBeforeTheFirstPuff) {
    WeaponBehavior& w = *weapon;
    String(w, 3);
    // Two seconds, far beyond the 0.45 s wait, so a puff that was merely late would be counted
    // too.
    Frames(120);
    EXPECT_EQ(w.barrelSmokeParticles->emittedTotal(), 0);
    EXPECT_FALSE(w.barrelSmokeActive);
}

TEST_F(WeaponEffectsTest, SprintingEndsTheBarrelSmokeAtOnce) {
    WeaponBehavior& w = *weapon;
    // Three seconds outlast the 0.6 s stepped below, so the smoke cannot have run out by itself
    // when the sprint begins.
    w.barrelSmokeDuration = 3;
    String(w, 1);
    Frames(36);
    ASSERT_TRUE(w.barrelSmokeActive);
    motor->sprintActive = true;
    Frames(1);
    EXPECT_FALSE(w.barrelSmokeActive);
    EXPECT_FALSE(w.IsCoroutineRunning("BarrelSmoke"));
}

TEST_F(WeaponEffectsTest, ShellsLeaveFromTheZoomedPointOnlyWhenZoomedWithoutDeadZone) {
    struct Case {
        const char* name;
        bool zoomed, deadzoneZooming;
        const char* from;
    };
    const Case cases[] = {
        {"hip", false, false, "Main Camera/Weapons/Rifle/Model/ShellPos"},
        {"zoomed", true, false, "Main Camera/Weapons/Rifle/Model/ShellPosZoom"},
        {"dead-zone zooming", true, true, "Main Camera/Weapons/Rifle/Model/ShellPos"},
    };
    WeaponBehavior& w = *weapon;
    w.spawnShell = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        character->zoomed = c.zoomed;
        pivot->deadzoneZooming = c.deadzoneZooming;
        // One fire interval, or the shot of the second and third case would be refused.
        Frames(6);
        ASSERT_TRUE(Shot(w));
        // No delay: the shell is out in the same frame as the shot.
        ASSERT_TRUE(w.shell);
        EXPECT_EQ(w.shellEjectPos.get(), &engine::GameObject::Find(c.from)->transform());
        // Compared before another frame runs, while the shell has had no time to move.
        EXPECT_TRUE(w.shell->transform().position() == engine::GameObject::Find(c.from)->transform().position());
        EXPECT_EQ(w.shell->transform().parent(), w.shellEjectPosition->parent());
        auto* ejected = w.shell->GetComponent<kit::EjectedShell>();
        EXPECT_EQ(ejected->weapon.get(), &w);
        EXPECT_EQ(ejected->poolIndex, w.shellRBPoolIndex);
        // Cleared so that the next case's check finds a newly ejected shell, not this one.
        w.shell = nullptr;
    }
}

} // namespace
