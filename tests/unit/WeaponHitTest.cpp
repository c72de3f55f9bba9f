// Hit resolution of a shot (receivers by layer, the head-shot rule, the water cast, the push) and
// the final-kill bullet (launch, flight, strike), on the fixture levels of tests/fixtures/weapon:
// "GamePlay" (two path-walking soldiers), "GamePlayDesert" (a soldier and a kit NPC) and
// "WeaponRange" (one target of each kind).
#include <string>

#include "WeaponTestSupport.h"
#include "enemies/EnemyAi.h"
#include "platform/engine/Animation.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Rigidbody.h"
#include "platform/engine/World.h"
#include "platform/kit/BreakableProp.h"
#include "platform/kit/CharacterHealth.h"
#include "platform/kit/ExplosiveProp.h"
#include "platform/kit/FallingProp.h"
#include "platform/kit/NavAgent.h"
#include "platform/kit/NpcBrain.h"
#include "platform/packages/PathMover.h"
#include "weapon/BulletMover.h"

using engine::GameObject;
using engine::Vector3;
using game::BulletMover;
using game::Constants;
using game::WeaponBehavior;
using kittest::Find;

namespace {

// Plays single shots against fixture levels and checks who takes the hit and when the kill counts.
// A test opens a level with chosen enemy totals, aims, fires and reads the results from the
// objects and from the static counters in Constants. One kill short of the total in Mountain mode,
// the hit launches a bullet object instead of killing at once, and the counter rises only when
// that bullet strikes. The shared state is static, so a test that opens a level twice must reset
// it in between.
class WeaponHitTest : public weapontest::WeaponTest {
protected:
    // The mode is set before the scene opens and the counters after it, so the numbers a test
    // passes stand over whatever opening the scene leaves. With totalEnemies 2 and killed 1, the
    // next kill is the last one.
    void OpenLevel(const char* scene, const char* mode, int totalEnemies, int killed = 0) {
        Constants::modeSelected = mode;
        Open(scene);
        Constants::totalEnemies = totalEnemies;
        Constants::killCounter = killed;
        Ready(*weapon);
        Frames(30);
    }
    // Finds the bullet by the name of its instantiated clone, and gives null when none is in the
    // scene, which the tests use as proof that no final-kill bullet was launched.
    static BulletMover* FlyingBullet() {
        GameObject* b = GameObject::Find("KillBullet(Clone)");
        return b ? b->GetComponent<BulletMover>() : nullptr;
    }
    /// Frames until the counter reaches n or the time runs out.
    void RunUntilKills(int n, double seconds = 6) {
        // The default 6 seconds allow at most 360 frames. Running out of time is not reported
        // here, so the caller has to check killCounter afterwards.
        for (int i = 0; i < seconds * 60 && Constants::killCounter < n; ++i) Frames(1);
    }
};

// With none of two enemies killed this is an ordinary kill: the counter rises within the shot
// itself, while the swap of the soldier for its ragdoll is checked one frame later.
TEST_F(WeaponHitTest, AShotAtASoldierKillsItThroughItsDeath) {
    OpenLevel("GamePlay", "Mountain", 2);
    AimAt("Soldier1/Body");
    ASSERT_TRUE(Shot(*weapon));
    EXPECT_EQ(Constants::killCounter, 1);
    EXPECT_EQ(FlyingBullet(), nullptr);
    Frames(1);
    EXPECT_EQ(GameObject::Find("Soldier1"), nullptr);
    EXPECT_NE(GameObject::Find("Ragdoll(Clone)"), nullptr);
    EXPECT_FALSE(LevelDecided());
}

TEST_F(WeaponHitTest, TheLastMountainSoldierIsKilledByTheFinalKillBulletWhenItStrikes) {
    OpenLevel("GamePlay", "Mountain", 2, 1);
    AimAt("Soldier2/Body", Vector3(0, -0.3f, 0));  // a leg
    ASSERT_TRUE(Shot(*weapon));
    BulletMover* bullet = FlyingBullet();
    ASSERT_NE(bullet, nullptr);
    EXPECT_TRUE(bullet->fire);
    // The flag goes up although a leg was hit: it marks the final-kill display here, not the body
    // part.
    EXPECT_TRUE(Constants::headShotDetect);
    EXPECT_TRUE(kit::NpcBrain::HoldingFire());
    EXPECT_FALSE(playerUi->activeSelf());
    // The kill is still uncounted while the bullet flies; the victim is only switched off and
    // stopped so that it stays in place for the strike.
    EXPECT_EQ(Constants::killCounter, 1);
    auto* victim = Find<game::EnemyAi>("Soldier2");
    EXPECT_FALSE(victim->enabled());
    EXPECT_FALSE(Find<packages::PathMover>("Soldier2")->isMoving());

    // More shots while it flies launch no second bullet.
    Frames(12);
    Shot(*weapon);
    EXPECT_EQ(engine::FindObjectsOfType<BulletMover>().size(), 1u);

    // Looked up before the strike. The pointer is still good for the check after the kill because
    // the bullet outlives its strike.
    engine::Animator* finish = bullet->transform().Find("Camera")->GetComponent<engine::Animator>();
    RunUntilKills(2);
    EXPECT_EQ(Constants::killCounter, 2);
    EXPECT_TRUE(finish->GetBool("Finish"));
    EXPECT_TRUE(LevelDecided());
    Frames(1);
    EXPECT_EQ(GameObject::Find("Soldier2"), nullptr);
    Frames(150);  // the bullet lingers 2 s for its camera, then goes
    EXPECT_EQ(FlyingBullet(), nullptr);
}

// Starts one kill short of the total, as the Mountain tests do, but neither the wounding hit nor
// the killing one may launch a bullet in Desert mode.
TEST_F(WeaponHitTest, InTheDesertTheLastEnemyIsKilledOrDamagedNormally) {
    OpenLevel("GamePlayDesert", "Desert", 2, 1);
    AimAt("Npc", Vector3(0, 1, 0));
    ASSERT_TRUE(Shot(*weapon));
    EXPECT_EQ(Find<kit::CharacterHealth>("Npc")->hitPoints, 90);
    EXPECT_EQ(FlyingBullet(), nullptr);
    EXPECT_FALSE(Constants::headShotDetect);

    Frames(30);
    AimAt("Soldier1/Body");
    ASSERT_TRUE(Shot(*weapon));
    EXPECT_EQ(Constants::killCounter, 2);
    EXPECT_EQ(FlyingBullet(), nullptr);
    EXPECT_TRUE(LevelDecided());
}

// The same aim at the same NPC takes 10 hit points in Desert mode. Here the 100 stay untouched at
// the shot, and the strike later kills outright.
TEST_F(WeaponHitTest, AMountainLastKitEnemyIsFrozenForTheBulletInsteadOfDamaged) {
    OpenLevel("GamePlayDesert", "Mountain", 2, 1);
    AimAt("Npc", Vector3(0, 1, 0));
    ASSERT_TRUE(Shot(*weapon));
    auto* health = Find<kit::CharacterHealth>("Npc");
    EXPECT_EQ(health->hitPoints, 100);
    ASSERT_NE(FlyingBullet(), nullptr);
    // Held where it stands until the bullet arrives.
    EXPECT_FALSE(Find<kit::NavAgent>("Npc")->enabled());
    EXPECT_FALSE(Find<engine::Animation>("Npc")->isPlaying());
    RunUntilKills(2);
    EXPECT_TRUE(health->dead);
    EXPECT_TRUE(LevelDecided());
}

TEST_F(WeaponHitTest, AHeadShotShowsTheBadgeExceptOnTheLastEnemyAndAlwaysCounts) {
    struct Case {
        const char* name;
        int killed;
        bool badge, bullet;
    };
    // Both rows end with a counter of 1 right after the shot: 0 + 1 for the ordinary kill, 1 + 0
    // for the last enemy, whose kill waits for the bullet.
    for (Case c : {Case{"not the last", 0, true, false}, Case{"the last", 1, false, true}}) {
        SCOPED_TRACE(c.name);
        OpenLevel("GamePlay", "Mountain", 2, c.killed);
        AimAt("Soldier1/Head");
        ASSERT_TRUE(Shot(*weapon));
        EXPECT_EQ(referee_->IsCoroutineRunning("HideHeadShot"), c.badge);
        EXPECT_EQ(Constants::headShotCounter, 1);
        EXPECT_EQ(FlyingBullet() != nullptr, c.bullet);
        EXPECT_EQ(Constants::killCounter, c.killed + (c.bullet ? 0 : 1));
        // The counters are static and outlive the scene. Left alone, headShotCounter would carry
        // the first row's head shot into the second, which expects exactly 1.
        Constants::ResetToInitialValues();
    }
}

TEST_F(WeaponHitTest, TheWaterCastDamagesWhatLiesBelowWithoutHeadShotOrEffects) {
    OpenLevel("WeaponRange", "Mountain", 5);
    AimAt("SunkenCrate");
    // Taken before the shot so that the check counts only the effects this shot adds.
    const int impacts = effects->impactsShown;
    ASSERT_TRUE(Shot(*weapon));
    EXPECT_EQ(Find<kit::BreakableProp>("SunkenCrate")->hitPoints, 90);
    EXPECT_EQ(Constants::headShotCounter, 0);  // the crate is tagged "Head"
    EXPECT_EQ(effects->impactsShown - impacts, 1);  // the splash only
}

TEST_F(WeaponHitTest, PropsTakeDamageByLayer) {
    OpenLevel("WeaponRange", "Mountain", 5);
    AimAt("Crate");
    ASSERT_TRUE(Shot(*weapon));
    EXPECT_EQ(Find<kit::BreakableProp>("Crate")->hitPoints, 90);
    // Exact equality works because no frame runs between the shot and this check, so the clock has
    // not moved.
    EXPECT_FLOAT_EQ(character->lastHitTime, engine::Time::time);

    Frames(30);
    AimAt("Lamp");
    ASSERT_TRUE(Shot(*weapon));
    // A falling prop that also explodes takes the hit once as each.
    EXPECT_EQ(Find<kit::FallingProp>("Lamp")->hitPoints, 90);
    EXPECT_EQ(Find<kit::ExplosiveProp>("Lamp")->hitPoints, 90);
}

TEST_F(WeaponHitTest, OnlyBodiesUnderGravityArePushed) {
    OpenLevel("WeaponRange", "Mountain", 5);
    for (const char* name : {"Ball", "Balloon"}) {
        SCOPED_TRACE(name);
        AimAt(name);
        Frames(1);  // the frame update points the weapon's look direction at the new aim
        // The direction is fixed before the shot, since the body may move afterwards. The velocity
        // is later projected on it, so only motion away from the camera counts as a push.
        const Vector3 along = (GameObject::Find(name)->transform().position() - Cam().position()).normalized();
        ASSERT_TRUE(Shot(*weapon));
        Frames(2);
        const float push = Vector3::Dot(Find<engine::Rigidbody>(name)->velocity(), along);
        if (std::string(name) == "Ball") {
            EXPECT_GT(push, 0.5f);
        } else {
            EXPECT_NEAR(push, 0, 1e-4);
        }
        Frames(30);
    }
}

TEST_F(WeaponHitTest, TheBulletCruisesThenSpeedsUpForTheSecondHalfAndFinishesWithinTwoUnits) {
    OpenLevel("WeaponRange", "Mountain", 5);
    // The bullet is created directly rather than by a shot, which gives it a known straight path
    // of 40 units along z.
    GameObject* bulletObj = engine::Instantiate(*weapon->bulletPrefab, Vector3(100, 50, 0), engine::Quaternion::identity());
    auto* bullet = bulletObj->GetComponent<BulletMover>();
    engine::Animator* camera = bulletObj->transform().Find("Camera")->GetComponent<engine::Animator>();
    const Vector3 target(100, 50, 40);
    bullet->BulletFired(target);
    EXPECT_FLOAT_EQ(bullet->targetDistance, 40);
    // The flight takes about 163 frames: 20 units at 10 per second are 120 frames, and 20 units at
    // 28 per second about 43. The limit of 400 only stops a bullet that never arrives.
    for (int frame = 0; frame < 400 && bulletObj->transform().position().z < 40 - 1e-4f; ++frame) {
        const float before = 40 - bulletObj->transform().position().z;
        Frames(1);
        const float speed = (before - (40 - bulletObj->transform().position().z)) * 60;
        // The last step lands on the point and is shorter.
        const float want = before > 20 ? 10.0f : before > 28.0f / 60 ? 28.0f : speed;
        EXPECT_NEAR(speed, want, 0.01f) << "at " << before;
        // The flag is matched against the distance before the step, so a frame that starts at 2.1
        // units and ends inside 2 must not set it yet.
        EXPECT_EQ(camera->GetBool("Finish"), before < 2) << "at " << before;
    }
    EXPECT_NEAR(bulletObj->transform().position().z, 40, 1e-4f);
}

} // namespace
