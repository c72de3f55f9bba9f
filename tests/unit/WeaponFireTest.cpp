// The fire gate, the shot clock on the audio clock, the shot sound and the shot routine, on the
// fixture range (tests/fixtures/weapon). Tests stand in for the frame update by setting the
// weapon's readiness fields and calling Fire.
#include <algorithm>
#include <cmath>
#include <vector>

#include "WeaponTestSupport.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Rigidbody.h"
#include "platform/kit/Projectile.h"

using engine::AudioMixer;
using engine::AudioSettings;
using engine::Vector3;
using game::Constants;
using game::WeaponBehavior;

namespace {

class WeaponFireTest : public weapontest::WeaponTest {
protected:
    void SetUp() override {
        WeaponTest::SetUp();
        Open("WeaponRange");
        Ready(*weapon);
        Frames(60);  // the audio clock is well past the first interval
    }
};

TEST_F(WeaponFireTest, ARefusedCallWithAnEmptyClipStillAlertsTheEnemies) {
    WeaponBehavior& w = *weapon;
    w.bulletsLeft = 0;
    Constants::fired = false;
    EXPECT_FALSE(Shot(w));
    EXPECT_TRUE(Constants::fired);
}

// Shot sounds sit on the fire-rate grid of the audio clock whatever the frame rate; each shot
// leaves in the first frame whose clock reading is within schedulingTime of its slot.
TEST_F(WeaponFireTest, HeldFireKeepsTheSoundsOnTheGridAtAnyFrameRate) {
    for (double fps : {30.0, 45.0, 60.0}) {
        SCOPED_TRACE(fps);
        WeaponBehavior& w = *weapon;
        w.bulletsLeft = 30;
        Frames(30, 1 / fps);  // a pause: the string starts afresh
        std::vector<double> slots, releases;
        for (int frame = 0; frame < static_cast<int>(fps); ++frame) {  // one second held
            Frames(1, 1 / fps);
            if (Shot(w)) {
                slots.push_back(w.lastFireTime);
                releases.push_back(AudioSettings::dspTime());
            }
        }
        ASSERT_GE(slots.size(), 10u);  // a held second: ten intervals, the next released early
        for (size_t i = 0; i < slots.size(); ++i) {
            EXPECT_NEAR(slots[i], slots[0] + 0.1 * static_cast<double>(i), 1e-5) << "shot " << i;
            EXPECT_LE(releases[i], slots[i] + 1e-9);
            EXPECT_GT(releases[i], slots[i] - w.schedulingTime);
            if (i == 0) continue;
            // Released in the first frame past both the lead time and 80 % of the interval.
            const double gate = std::max(slots[i] - w.schedulingTime, slots[i - 1] + 0.08);
            EXPECT_LE(releases[i] - 1 / fps, gate + 1e-9);
        }
    }
}

TEST_F(WeaponFireTest, TheShotSoundAlternatesBetweenTheTwoScheduledSources) {
    WeaponBehavior& w = *weapon;
    const bool first = w.curAutofireAsource;
    ASSERT_TRUE(Shot(w));
    engine::AudioSource* played = first ? w.autoFireAsource1.get() : w.autoFireAsource2.get();
    EXPECT_TRUE(played->isPlaying());
    EXPECT_NE(w.curAutofireAsource, first);
    EXPECT_FLOAT_EQ(played->volume, w.fireVol);
    EXPECT_GE(w.firePitch, 0.96f);
    EXPECT_LE(w.firePitch, 1.0f);
}

TEST_F(WeaponFireTest, NoTwoShotsAreCloserThanEightyPercentOfTheInterval) {
    struct Case {
        double sinceLast;
        bool fires;
    };
    for (Case c : {Case{0.079, false}, Case{0.081, true}}) {
        SCOPED_TRACE(c.sinceLast);
        WeaponBehavior& w = *weapon;
        const double now = AudioSettings::dspTime();
        w.lastFireTime = now - c.sinceLast;
        w.nextFireTime = now;  // the slot itself is due
        EXPECT_EQ(Shot(w), c.fires);
        Frames(1);
    }
}

TEST_F(WeaponFireTest, AfterAPauseTheNextShotSoundsAtTheCurrentClockReading) {
    WeaponBehavior& w = *weapon;
    ASSERT_TRUE(Shot(w));
    Frames(30);
    const double now = AudioSettings::dspTime();
    ASSERT_TRUE(Shot(w));
    EXPECT_DOUBLE_EQ(w.lastFireTime, now);
    EXPECT_NEAR(w.nextFireTime, now + 0.1, 1e-6);
}

TEST_F(WeaponFireTest, InSlowMotionTheSoundPlaysAtOnceAndShotsWaitForGameTime) {
    WeaponBehavior& w = *weapon;
    engine::Time::timeScale = 0.5f;
    ASSERT_TRUE(Shot(w));
    EXPECT_FALSE(w.autoFireAsource1->isPlaying());
    EXPECT_FALSE(w.autoFireAsource2->isPlaying());
    EXPECT_EQ(AudioMixer::ActiveVoiceCount(), 1);  // the one-shot on firefx
    EXPECT_EQ(w.firefx->clip, w.fireSnd);
    Frames(6);  // 0.1 s of audio clock, 0.05 s of game time
    EXPECT_FALSE(Shot(w));
    Frames(6);
    EXPECT_TRUE(Shot(w));
    engine::Time::timeScale = 1;
}

TEST_F(WeaponFireTest, AStalledAudioClockHandsTheCadenceToGameTime) {
    WeaponBehavior& w = *weapon;
    AudioMixer::SetStalled(true);
    Frames(2);
    w.oldTime = AudioSettings::dspTime();  // the frame update's sample
    ASSERT_TRUE(Shot(w));
    EXPECT_TRUE(w.audioDisabled);
    EXPECT_DOUBLE_EQ(w.lastFireTime, static_cast<double>(engine::Time::time));
    Frames(6);
    EXPECT_TRUE(Shot(w));  // game time keeps the interval
    AudioMixer::SetStalled(false);
    Frames(30);
    EXPECT_TRUE(Shot(w));
    EXPECT_FALSE(w.audioDisabled);
}

TEST_F(WeaponFireTest, AStepLoadedReloadGivesWayToFireOnlyWithTwoStepsIn) {
    struct Case {
        const char* name;
        int bulletsLeft;
        float reloadEndAgo;
        bool fires;
    };
    const Case cases[] = {
        {"one round in", 1, 100, false},
        {"two rounds in", 2, 100, true},
        {"two rounds, last step still running", 2, 0.1f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WeaponBehavior& w = *weapon;
        w.bulletsPerClip = 5;
        w.bulletsToReload = 1;
        w.bulletsLeft = c.bulletsLeft;
        w.reloadTime = 0.5f;
        w.reloadEndTime = engine::Time::time - c.reloadEndAgo;
        aim->reloading = true;
        EXPECT_EQ(Shot(w), c.fires);
        if (c.fires) {
            EXPECT_FALSE(aim->reloading);
            EXPECT_EQ(w.reloadEndTime, -16);
            EXPECT_EQ(w.bulletsReloaded, 0);
        }
        aim->reloading = false;
        Frames(30);
    }
}

TEST_F(WeaponFireTest, EightPelletsCastEightRaysForOneRoundAndDrawThreeBloodImpacts) {
    WeaponBehavior& w = *weapon;
    w.projectileCount = 8;
    w.shotSpread = 0.02f;
    AimAt("FleshWall");
    const int impacts = effects->impactsShown, tracers = effects->tracersShown;
    const int rounds = w.bulletsLeft;
    ASSERT_TRUE(Shot(w));
    EXPECT_EQ(w.bulletsLeft, rounds - 1);
    EXPECT_EQ(w.hitCount, 8);
    EXPECT_EQ(effects->impactsShown - impacts, 3);
    EXPECT_EQ(effects->tracersShown - tracers, 8);
}

TEST_F(WeaponFireTest, AnOffhandBlowStrikesOnceAfterItsDelayAndSpendsNothing) {
    WeaponBehavior& w = *weapon;
    engine::GameObject::Find("FleshWall")->transform().SetPosition(Vector3(0, 1.6f, 1.2f));
    Frames(2);  // the wall's collider follows it
    AimAt("FleshWall");
    w.projectileCount = 3;
    w.meleeActive = true;
    const int rounds = w.bulletsLeft;
    w.Fire();
    EXPECT_TRUE(w.IsCoroutineRunning("FireOneShot"));
    EXPECT_TRUE(w.silentShots);
    EXPECT_EQ(w.hitCount, 0);
    Frames(12);  // past offhandMeleeDelay
    EXPECT_EQ(w.hitCount, 1);
    EXPECT_EQ(w.bulletsLeft, rounds);
    EXPECT_FALSE(w.IsCoroutineRunning("FireOneShot"));
}

TEST_F(WeaponFireTest, UnderWaterARefusedShotClicksOncePerPress) {
    WeaponBehavior& w = *weapon;
    w.fireableUnderwater = false;
    motor->holdingBreath = true;
    w.cantFireState = true;
    EXPECT_FALSE(Shot(w));
    EXPECT_TRUE(w.waterFireState);
    EXPECT_EQ(AudioMixer::ActiveVoiceCount(), 1);
    EXPECT_EQ(w.otherfx->clip, w.noammoSnd);
    EXPECT_FALSE(Shot(w));
    EXPECT_EQ(AudioMixer::ActiveVoiceCount(), 1);
}

TEST_F(WeaponFireTest, ACommittedShotStopsTheReloadAndStampsTheShot) {
    WeaponBehavior& w = *weapon;
    aim->reloading = false;
    w.StartCoroutine("Reload", [](WeaponBehavior&) -> engine::Routine { co_await engine::Wait{10}; }(w));
    ASSERT_TRUE(Shot(w));
    EXPECT_FALSE(w.IsCoroutineRunning("Reload"));
    EXPECT_EQ(w.otherfx->clip, nullptr);
    EXPECT_FLOAT_EQ(w.shootStartTime, engine::Time::time);
    EXPECT_TRUE(w.shooting);
    EXPECT_EQ(w.bulletsJustFired, 1);
    EXPECT_TRUE(w.muzzleRendererComponent->enabled());
}

TEST_F(WeaponFireTest, APulledProjectileLeavesFromThePoolWithItsHoldAndIgnoresThePlayer) {
    WeaponBehavior& w = *weapon;
    w.projectilePoolIndex = 4;
    w.projectileForce = 10;
    w.pullProjectileForce = true;
    w.fireHoldMult = 0.5f;
    ASSERT_TRUE(Shot(w));
    ASSERT_TRUE(w.projectile);
    engine::GameObject& bolt = *w.projectile;
    EXPECT_TRUE(bolt.transform().position() == Cam().position() + Cam().forward() * w.projSpawnForward);
    auto* p = bolt.GetComponent<kit::Projectile>();
    EXPECT_FLOAT_EQ(p->damageAdd, 20);
    EXPECT_FLOAT_EQ(p->velFactor, 0.5f);
    EXPECT_EQ(p->objectPoolIndex, 4);
    EXPECT_FLOAT_EQ(p->visibleDelay, 0.2f);  // the camera's near clip is below 0.1
    EXPECT_FLOAT_EQ(w.projectileForceAmt, 10 * 0.5f + w.minimumProjForce);
    EXPECT_TRUE(engine::Physics::GetIgnoreCollision(*bolt.GetComponent<engine::Collider>(), *motor->capsule));
    EXPECT_EQ(w.fireHoldMult, 0);
    Frames(2);
    // An impulse of 6.5 on half a kilogram, along the pellet's direction.
    EXPECT_NEAR(Vector3::Dot(w.projBody->velocity(), Cam().forward()), 13, 0.1f);
}

} // namespace
