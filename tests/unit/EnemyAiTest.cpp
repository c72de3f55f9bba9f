// The Mountain soldier on its path (tests/fixtures/enemyai): calm until the first shot, then running,
// stopping at waypoint events to fire; and its death: the kill count, the level's end, the ragdoll
// and the bolts stuck in it.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "KitTestSupport.h"
#include "core/Constants.h"
#include "enemies/EnemyAi.h"
#include "platform/engine/Animation.h"
#include "platform/engine/Collider.h"
#include "platform/engine/Random.h"
#include "platform/engine/Rigidbody.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine/render/Renderer.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/Projectile.h"
#include "platform/packages/PathMover.h"

using engine::GameObject;
using engine::Ref;
using engine::Vector3;
using game::Constants;
using game::EnemyAi;
using kittest::Find;

namespace {

// Built from the source directory set at compile time, so the tests do not depend on the working
// directory.
const std::filesystem::path kFixtures = std::filesystem::path(LONGSHOT_SOURCE_DIR) / "tests/fixtures/enemyai";

/// Fires the player's first shot from inside a frame update, as the weapon does.
class EnemyAiTestShooter : public engine::Behaviour {
    ENGINE_COMPONENT(EnemyAiTestShooter, engine::Behaviour)
public:
    // The test sets this between frames, and the shot itself then happens inside the next Update.
    // That lets the test demand that enemies react within the very frame of the shot.
    bool armed = false;
    void Update() override {
        if (armed) Constants::fired = true;
    }
};
ENGINE_REGISTER(EnemyAiTestShooter) {}

class EnemyAiTest : public kittest::KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        engine::Assets::SetRoot(kFixtures);
        // A fixed seed, set before the scene loads, makes random choices such as the ragdoll
        // strengths the same on every run.
        engine::Random::InitState(7);
        Load("EnemyAiYard");
        // Runs the components' first frame, so tests begin with enemies that are already walking.
        Frames(1);
    }
    static EnemyAi* Enemy(const char* name) { return Find<EnemyAi>(name); }
    static packages::PathMover* Mover(const char* name) { return Find<packages::PathMover>(name); }
    static engine::Animation* Anim(const char* name) { return Find<engine::Animation>(name); }
    static kit::PlayerCharacter* Player() { return Find<kit::PlayerCharacter>("FPS Player"); }
    static Vector3 PlayerAt() { return GameObject::Find("FPS Player")->transform().position(); }
    static double Now() { return engine::Time::timeAsDouble; }
    /// The muzzle flash object (inactive, so out of reach of Find).
    static GameObject* Flash(const char* enemy) { return &Enemy(enemy)->muzzleFlash->gameObject(); }
    /// Bodies of the ragdoll by part name.
    static std::vector<engine::Rigidbody*> Bodies(const EnemyAi& e) {
        return e.dead->gameObject().GetComponentsInChildren<engine::Rigidbody>();
    }
};

TEST_F(EnemyAiTest, WithoutAShotEnemiesWalkTheirPathsAndNeverAttack) {
    packages::PathMover* m = Mover("Soldier1");
    // Fetched once through the enemy's own field and kept, because a lookup by name would miss the
    // flash while it is hidden.
    Ref<GameObject> flash = Flash("Soldier1");
    bool everPaused = false, everFlashed = false;
    // Fifteen seconds of frames, sampled each time, so even a pause or flash lasting a single
    // frame is caught.
    for (int i = 0; i < 60 * 15; ++i) {
        Frames(1);
        everPaused = everPaused || m->isPaused();
        everFlashed = everFlashed || flash->activeSelf();
    }
    EXPECT_GE(m->currentWaypoint(), 3);  // its attack waypoints came and went
    EXPECT_FALSE(everPaused);
    EXPECT_EQ(Player()->hitPoints, 100);
    for (const char* name : {"Soldier1", "Soldier2"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(Anim(name)->IsPlaying("walk"));
        EXPECT_FALSE(Anim(name)->IsPlaying("run"));
        EXPECT_EQ(Mover(name)->speed, 1);
        EXPECT_FALSE(Enemy(name)->once);
    }
    EXPECT_FALSE(everFlashed);
}

TEST_F(EnemyAiTest, TheFirstShotMakesEveryEnemyRunAtSpeedThreeInThatFrame) {
    Frames(30);
    auto* shooter = engine::World::Get().CreateGameObject("Weapon")->AddComponent<EnemyAiTestShooter>();
    // Gives the new component one frame while still unarmed, so the next frame holds nothing new
    // but the shot.
    Frames(1);
    shooter->armed = true;
    Frames(1);
    for (const char* name : {"Soldier1", "Soldier2"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Mover(name)->speed, 3);
        EXPECT_TRUE(Anim(name)->IsPlaying("run"));
        EXPECT_FALSE(Anim(name)->IsPlaying("walk"));
        EXPECT_TRUE(Enemy(name)->once);
    }
    // The switch happens once: a later speed change stands.
    Mover("Soldier2")->ChangeSpeed(1.5f);
    Frames(5);
    EXPECT_EQ(Mover("Soldier2")->speed, 1.5f);
}

TEST_F(EnemyAiTest, EachWaypointAttackCostsTenAndEndsInATwoSecondStopAtSpeedTwo) {
    Constants::fired = true;
    packages::PathMover* m = Mover("Soldier1");
    engine::Animation* anim = Anim("Soldier1");
    Ref<GameObject> flash = Flash("Soldier1");
    // The defaults of -1 and false mean that the stop was never seen to end, so an unfinished stop
    // fails the checks below instead of passing by chance.
    struct Stop {
        float hitPointsAfter;
        bool shooting, flashShown;
        double began, ended = -1;
        float speedAfter = -1;
        bool runningAfter = false, flashHiddenAfter = false;
    };
    std::vector<Stop> stops;
    bool paused = false;
    for (int i = 0; i < 60 * 14; ++i) {
        Frames(1);
        // Only the change from moving to paused opens a new entry. Hit points, animation and flash
        // are read in that same frame, so the attack must have taken full effect by then.
        if (m->isPaused() && !paused)
            stops.push_back({Player()->hitPoints, anim->IsPlaying("shoot"), flash->activeSelf(), Now()});
        // Reached only after a pause was seen in an earlier frame, which has already added an
        // entry, so back() is valid.
        if (!m->isPaused() && paused) {
            Stop& s = stops.back();
            s.ended = Now();
            s.speedAfter = m->speed;
            s.runningAfter = anim->IsPlaying("run");
            s.flashHiddenAfter = !flash->activeSelf();
        }
        // Updated last, since both checks above compare this frame with the one before.
        paused = m->isPaused();
    }
    ASSERT_EQ(stops.size(), 3u);
    // The player starts with 100 hit points and each stop takes 10.
    const float expected[] = {90, 80, 70};
    for (size_t i = 0; i < stops.size(); ++i) {
        SCOPED_TRACE("stop " + std::to_string(i + 1));
        const Stop& s = stops[i];
        EXPECT_EQ(s.hitPointsAfter, expected[i]);
        EXPECT_TRUE(s.shooting);
        EXPECT_TRUE(s.flashShown);
        // Both times are read after whole frames, so the measured length can be off by about a
        // frame; one and a half frames, 0.025 s, are allowed.
        EXPECT_NEAR(s.ended - s.began, 2.0, 1.5 / 60);
        EXPECT_EQ(s.speedAfter, 2);
        EXPECT_TRUE(s.runningAfter);
        EXPECT_TRUE(s.flashHiddenAfter);
    }
    EXPECT_EQ(Player()->hitPoints, 70);
}

TEST_F(EnemyAiTest, AnAttackTurnsTheEnemyFullyTowardThePlayer) {
    Constants::fired = true;
    EnemyAi* e = Enemy("Soldier2");
    e->Attack();
    // The direction is not flattened to the ground plane, so the enemy tilts as well as turns.
    const Vector3 want = (PlayerAt() - e->transform().position()).normalized();
    EXPECT_EQ(e->transform().forward(), want);  // pitch included: the player stands 3 m higher
    EXPECT_TRUE(Mover("Soldier2")->isPaused());
    EXPECT_EQ(Player()->hitPoints, 90);
}

TEST_F(EnemyAiTest, TheLastDeathCompletesTheLevelOnceAndASecondHitCountsNothing) {
    Constants::totalEnemies = 2;
    Enemy("Soldier1")->Die();
    // Counted inside Die itself, with no frame run in between.
    EXPECT_EQ(Constants::killCounter, 1);
    EXPECT_FALSE(LevelDecided());

    EnemyAi* last = Enemy("Soldier2");
    last->Die();
    last->Die();  // a second bullet in the same frame
    EXPECT_EQ(Constants::killCounter, 2);
    EXPECT_TRUE(LevelDecided());  // looking clears it: a second call would show again
    last->Die();
    EXPECT_FALSE(LevelDecided());

    // The enemies are removed at the end of a frame, so the lookups below need one to pass.
    Frames(1);
    EXPECT_EQ(GameObject::Find("Soldier1"), nullptr);
    EXPECT_EQ(GameObject::Find("Soldier2"), nullptr);
    int ragdolls = 0;
    // Counts every ragdoll in the world, so an extra one from the repeated Die calls would show.
    engine::World::Get().ForEachObject([&](GameObject& g) { ragdolls += g.name == "Ragdoll(Clone)"; });
    EXPECT_EQ(ragdolls, 2);
    EXPECT_EQ(Constants::killCounter, 2);
}

TEST_F(EnemyAiTest, OnlyTheKillThatReachesTheTotalCompletesTheLevel) {
    struct Case {
        int before, total;
        bool completes;
    };
    // The level completes only when the count after this death equals the total. With 2 of 3 the
    // death makes 3 and completes it; with 3 of 3 it makes 4 and does not, nor does 0 of 0, which
    // makes 1.
    const std::vector<Case> cases = {
        {0, 1, true}, {1, 3, false}, {2, 3, true}, {3, 3, false}, {5, 3, false}, {0, 0, false},
    };
    GameObject* model = GameObject::Find("Soldier2");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.before) + " of " + std::to_string(c.total));
        Constants::killCounter = c.before;
        Constants::totalEnemies = c.total;
        // Each case kills a fresh copy, because an enemy's death counts only once. The model stays
        // alive for the next case.
        engine::Instantiate(*model)->GetComponent<EnemyAi>()->Die();
        EXPECT_EQ(Constants::killCounter, c.before + 1);
        EXPECT_EQ(LevelDecided(), c.completes);
    }
}

TEST_F(EnemyAiTest, WithoutExplosionCheckOnlyTheChestIsPushedAwayFromThePlayer) {
    EnemyAi* e = Enemy("Soldier1");
    e->explosionCheck = false;
    const Vector3 at = e->transform().position();
    e->Die();
    ASSERT_TRUE(e->dead);
    EXPECT_EQ(e->dead->position(), at);
    // The expected push is the unit direction from player to enemy times 10, so distance does not
    // change its strength.
    const Vector3 push = (at - PlayerAt()).normalized() * 10;
    int chests = 0;
    for (engine::Rigidbody* rb : Bodies(*e)) {
        SCOPED_TRACE(rb->gameObject().name);
        if (rb->gameObject().name == "Chest") {
            ++chests;
            EXPECT_EQ(rb->velocity(), push);  // unit mass: the impulse is the velocity
        } else {
            EXPECT_EQ(rb->velocity(), Vector3::zero());
        }
    }
    // Without this count a ragdoll that has no part named "Chest" would pass the loop unnoticed.
    EXPECT_EQ(chests, 1);
}

TEST_F(EnemyAiTest, ExplosionThrowsEveryBodyAwayFromBelowThePlayerWithItsOwnStrength) {
    EnemyAi* e = Enemy("Soldier1");
    const Vector3 at = e->transform().position();
    e->Die();
    ASSERT_TRUE(e->dead);
    // The origin lies 2.5 m below the player, which adds 2.5 to the upward part of the direction
    // before it is normalised. Bodies are therefore lifted more than by a push from the player's
    // own position.
    const Vector3 away = (at - (PlayerAt() + Vector3::up() * -2.5f)).normalized();
    std::set<float> strengths;
    auto bodies = Bodies(*e);
    ASSERT_EQ(bodies.size(), 4u);
    for (engine::Rigidbody* rb : bodies) {
        SCOPED_TRACE(rb->gameObject().name);
        const Vector3 v = rb->velocity();
        EXPECT_EQ(v.normalized(), away);
        // The speed must lie between 4.5 and 7.5; the small margin only absorbs float rounding in
        // the magnitude.
        EXPECT_GE(v.magnitude(), 4.5f - 1e-4f);
        EXPECT_LE(v.magnitude(), 7.5f + 1e-4f);
        strengths.insert(v.magnitude());
    }
    // A set drops equal values, so four entries for four bodies prove that each body got a
    // strength of its own.
    EXPECT_EQ(strengths.size(), bodies.size());
}

TEST_F(EnemyAiTest, DeathDropsTheBoltsStuckInTheBodyForPickingUp) {
    Ref<GameObject> bolt = GameObject::Find("Soldier1/Body/Bolt");
    // This bolt sits a level deeper, under the quiver, so freeing only the body's direct children
    // would miss it.
    Ref<GameObject> spare = &GameObject::Find("Soldier1/Body")->transform().Find("Quiver/SpareBolt")->gameObject();
    ASSERT_TRUE(bolt);
    ASSERT_TRUE(spare);
    Enemy("Soldier1")->Die();
    Frames(1);
    ASSERT_TRUE(bolt);  // detached, so not destroyed with the enemy
    ASSERT_TRUE(spare);
    // Each bolt must come loose completely: no parent, moved by physics, solid instead of a
    // trigger, and tagged so that it can be picked up.
    for (GameObject* g : {bolt.get(), spare.get()}) {
        SCOPED_TRACE(g->name);
        EXPECT_EQ(g->parent(), nullptr);
        EXPECT_EQ(g->tag, "Usable");
        EXPECT_TRUE(g->GetComponent<kit::Projectile>()->falling);
        EXPECT_FALSE(g->GetComponent<engine::Rigidbody>()->isKinematic);
        EXPECT_FALSE(g->GetComponent<engine::BoxCollider>()->isTrigger);
    }
}

TEST_F(EnemyAiTest, ABrokenSetUpIsReportedOnceAndNeverCrashes) {
    Load("EnemyAiBroken");
    Frames(1);
    EnemyAi* e = Enemy("Loner");
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(Anim("Loner")->IsPlaying("walk"));
    Constants::fired = true;
    // Three frames after the shot give the missing 'run' clip several chances to be reported
    // again; the count below allows one line.
    Frames(3);
    // Two attacks without a player, a mover or a 'shoot' clip must neither crash nor repeat their
    // messages.
    e->Attack();
    e->Attack();
    Ref<GameObject> bolt = GameObject::Find("Loner/Bolt");
    e->Die();
    Frames(1);
    EXPECT_EQ(LogLines({"Loner", "\"FPS Player\""}), 1);
    EXPECT_EQ(LogLines({"Loner", "no PathMover"}), 1);
    EXPECT_EQ(LogLines({"Loner", "no clip 'run'"}), 1);
    EXPECT_EQ(LogLines({"Loner", "no clip 'shoot'"}), 1);
    EXPECT_EQ(LogLines({"Loner", "deadReplacement"}), 1);
    // The kill counts even though no ragdoll could be made, so a broken enemy cannot keep the
    // level from ending.
    EXPECT_EQ(Constants::killCounter, 1);
    EXPECT_EQ(GameObject::Find("Loner"), nullptr);
    EXPECT_FALSE(bolt);  // no ragdoll to fall from: it goes with the body
}

} // namespace
