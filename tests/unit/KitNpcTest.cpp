// The kit's NPC enemies: the navigation mesh and crowd, the brain's senses, fire, squads and cover,
// melee and blasts, bad scene settings, and the same run printing the same bytes. Fixture levels
// are in tests/fixtures/npc; the small set-ups below are built in code.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "KitTestSupport.h"
#include "app/Automation.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Collider.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/kit/CharacterHealth.h"
#include "platform/kit/CoverGroup.h"
#include "platform/kit/CoverPoint.h"
#include "platform/kit/GameSlots.h"
#include "platform/kit/HitZone.h"
#include "platform/kit/NavAgent.h"
#include "platform/kit/NavMeshSurface.h"
#include "platform/kit/NpcBrain.h"
#include "platform/kit/PlayerCharacter.h"

using namespace engine;
using kit::Awareness;
using kit::NpcBehaviour;
using kit::NpcBrain;
using kittest::Find;

namespace {

namespace fs = std::filesystem;

// The builders below only place objects; the brains and agents get to run when a test calls
// Frames. They are static so that a lambda without a capture, such as hitShare, can call them too.
class Npc : public kittest::KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        // The fixture levels use the game's own assets and the fixture prefabs beside them.
        Assets::SetRoot(fs::path(LONGSHOT_SOURCE_DIR) / "assets");
        Assets::AddSceneFolder(fs::path(LONGSHOT_SOURCE_DIR) / "tests/fixtures/npc/scenes");
        // Each test starts from the same random state, so shots and choices that depend on chance
        // repeat from run to run. A test that wants another seed sets it itself.
        Random::InitState(1);
        game::Constants::modeSelected = "Desert";  // kills are counted, no final-kill bullet
    }
    void TearDown() override {
        // The squad and fire tests leave the generator on other seeds, so it is put back for
        // whatever runs next.
        Random::InitState(1);
        KitTest::TearDown();
    }
    /// An empty world, physics and clocks: a case of a table starts from nothing.
    static void Fresh() {
        // The random state is left as it is, so a caller that needs a seed sets it after this
        // call. Pointers from the case before must not be used again.
        World::Get().Reset();
        Physics::Reset();
        Engine::ResetClocks();
    }
    void Open(const char* scene) {
        Load(scene);
        Frames(1);
    }

    // ---- set-ups built in code ----
    static GameObject* Box(const char* name, Vector3 at, Vector3 size) {
        GameObject* g = World::Get().CreateGameObject(name);
        g->transform().SetPosition(at);
        // The size goes on the collider, centred on the object. A ground at y -0.5 and 1 high
        // therefore has its top at y 0, the height at which players and enemies are placed.
        g->AddComponent<BoxCollider>()->size = size;
        return g;
    }
    static kit::PlayerCharacter* Player(Vector3 at) {
        GameObject* g = World::Get().CreateGameObject("FPS Player");
        g->transform().SetPosition(at);
        auto* capsule = g->AddComponent<CapsuleCollider>();
        // The capsule's middle is 1 m above the object's position, so a player placed at y 0 is
        // not centred on the ground's surface.
        capsule->center = {0, 1, 0};
        capsule->radius = 0.4f;
        return g->AddComponent<kit::PlayerCharacter>();
    }
    /// A kit character facing along yaw degrees (0: +z), with a chest to be hit.
    static NpcBrain* Character(const char* name, kit::NpcKind kind, Vector3 at, float yaw) {
        GameObject* g = World::Get().CreateGameObject(name);
        g->layer = 13;
        g->transform().SetPosition(at);
        g->transform().SetRotation(Quaternion::Euler(0, yaw, 0));
        g->AddComponent<kit::CharacterHealth>();
        g->AddComponent<kit::NavAgent>();
        auto* brain = g->AddComponent<NpcBrain>();
        brain->kind = kind;
        // No wandering, so the distance and angle a test sets up hold until the brain reacts to
        // something.
        brain->wanderRadius = 0;
        GameObject* chest = World::Get().CreateGameObject("Chest");
        chest->layer = 13;
        // With false the local position counts from the parent, so the chest follows the character
        // and spans y 0.95 to 1.55 above its feet. Tests look it up by the name "Chest", so the
        // name must stay.
        chest->transform().SetParent(&g->transform(), false);
        chest->transform().SetLocalPosition({0, 1.25f, 0});
        chest->AddComponent<BoxCollider>()->size = {0.45f, 0.6f, 0.3f};
        chest->AddComponent<kit::HitZone>();
        return brain;
    }
    /// Seconds until the brain is in combat, or -1 within the limit.
    static float TimeToNotice(NpcBrain* brain, float limit) {
        // The brain is looked at after each frame, so even one already in combat gives one frame's
        // time, not 0. That lets a caller take a result above 0 as noticed and exactly -1 as not
        // noticed.
        const float start = Time::time;
        while (Time::time - start < limit) {
            Frames(1);
            if (brain->awareness == Awareness::Combat) return Time::time - start;
        }
        return -1;
    }
};

// ---- the mesh --------------------------------------------------------------------------------------

TEST_F(Npc, ABakeOfNothingOrOfZeroDetailSamplingIsAnErrorNotACrash) {
    kit::NavGeometry floor;
    // The corners run with x changing fastest, then y, then z: a slab 10 by 10 m and 1 m thick
    // with its top at y 0.
    const Vector3 corners[8] = {{-5, -1, -5}, {5, -1, -5}, {-5, 0, -5}, {5, 0, -5},
                                {-5, -1, 5},  {5, -1, 5},  {-5, 0, 5},  {5, 0, 5}};
    floor.AddBox(corners);
    struct Case {
        const char* name;
        bool empty;
        float detailSampleCells;
        bool bakes;
    };
    for (const Case& c : {Case{"a floor", false, 6, true}, Case{"nothing", true, 6, false},
                          Case{"no detail sampling", false, 0, false}}) {
        kit::NavBakeSettings s;
        s.detailSampleCells = c.detailSampleCells;
        // A bake gives either data or an error text, so the two checks below are exact opposites.
        // A sampling of 0 must be turned down even though the floor is a good one.
        kit::NavMeshData data = kit::BakeNavMesh(c.empty ? kit::NavGeometry{} : floor, s);
        EXPECT_EQ(data.data != nullptr, c.bakes) << c.name << ": " << data.error;
        EXPECT_EQ(data.error.empty(), c.bakes) << c.name;
        if (data.data) {
            EXPECT_GT(data.polygons, 0) << c.name;
            // The data of a bake that worked is the caller's to free; a failed bake leaves none.
            data.Free();
        }
    }
}

TEST_F(Npc, AFailedBakeIsOneErrorAndTheAgentsStandRatherThanWalkThroughWalls) {
    GameObject* zone = Box("Zone", {0, 0, 0}, {10, 2, 10});  // a trigger volume is nothing to walk on
    zone->GetComponent<BoxCollider>()->isTrigger = true;
    auto* surface = World::Get().CreateGameObject("Navigation")->AddComponent<kit::NavMeshSurface>();
    NpcBrain* npc = Character("Walker", kit::NpcKind::Zombie, {0, 0, 0}, 0);
    Frames(1);
    EXPECT_FALSE(surface->baked);
    EXPECT_EQ(LogLines({"NavMeshSurface 'Navigation': no static colliders to walk on"}), 1);
    kit::NavAgent* agent = npc->Agent();
    // The agent turns the destination down instead of heading straight for it. The position is
    // then compared exactly, because not even a small step is allowed.
    EXPECT_FALSE(agent->SetDestination({5, 0, 5}));
    Frames(60);
    EXPECT_EQ(npc->transform().position(), (Vector3{0, 0, 0}));
    // The surface's line is the whole log: neither the refused destination nor 60 more frames of
    // the brain and agent may add another.
    EXPECT_EQ(errors_.size(), 1u) << ::testing::PrintToString(errors_);
}

TEST_F(Npc, ASoldierWalksRoundTheBuildingToCoverAndNeverThroughIt) {
    Open("NpcBuilding");
    auto* surface = Find<kit::NavMeshSurface>("Navigation");
    ASSERT_TRUE(surface && surface->baked);
    NpcBrain* soldier = Find<NpcBrain>("Soldier");
    kit::NavAgent* agent = Find<kit::NavAgent>("Soldier");
    const Vector3 start = soldier->transform().position();
    const Vector3 cover = Find<kit::CoverPoint>("Cover")->meshPosition;

    // The planned path must be over 3 m longer than the straight line. Without such a detour the
    // building would not be in the way, and the walk below would prove nothing.
    bool reaches = false;
    const float planned = surface->PathLength(start, cover, reaches);
    const float straight = Vector3::Distance(start, cover);
    EXPECT_TRUE(reaches);
    EXPECT_GT(planned, straight + 3);

    const Bounds building = GameObject::Find("Building")->GetComponent<BoxCollider>()->bounds();
    // The shot is what sets the soldier going. It then has 8 s, at 60 frames a second, to reach
    // cover, and the loop ends early once it is there.
    NpcBrain::HearShot(GameObject::Find("FPS Player")->transform().position(), 60);
    Vector3 was = start;
    for (int frame = 0; frame < 60 * 8 && !soldier->inCover; ++frame) {
        Frames(1);
        const Vector3 now = soldier->transform().position();
        // No segment of the walk, at knee or chest height, passes through a static collider.
        for (float h : {0.5f, 1.2f}) {
            // The line runs from the last frame's position to this one, so a jump across a thin
            // wall within one frame is caught, which a look at single positions would miss.
            RaycastHit hit;
            if (Physics::Linecast(was + Vector3::up() * h, now + Vector3::up() * h, hit)) {
                // The soldier's own chest lies on the line at these heights, so hits on its own
                // children are let through.
                EXPECT_TRUE(hit.collider->transform().IsChildOf(soldier->transform()))
                    << "frame " << frame << " crosses " << hit.collider->gameObject().path();
            }
        }
        // Contains also compares height, and the soldier's feet are at ground level. Lifting the
        // point to the building's middle leaves only x and z to decide.
        Vector3 flat = now;
        flat.y = building.center.y;
        EXPECT_FALSE(building.Contains(flat)) << "frame " << frame << " inside the building";
        was = now;
    }
    EXPECT_TRUE(soldier->inCover);
    EXPECT_LT(Vector3::Distance(soldier->transform().position(), cover), 0.3f);
    // The length really walked must show the detour as well, so a soldier simply placed at the
    // cover would fail.
    EXPECT_GT(agent->distanceTravelled, straight + 3);
}

// ---- senses ----------------------------------------------------------------------------------------

TEST_F(Npc, WhatIsSeenAndHowSoonDependsOnAngleDistanceWallsAndAlertness) {
    struct Case {
        const char* name;
        float distance, yaw;
        bool wall;
        Awareness start;
    };
    // The player stands at the origin and the watcher on +z, so yaw 180 faces the player and 0
    // turns its back. 180 - 65 = 115 is 65 degrees off the line to the player. The checks below
    // pick rows by index, so a new row goes at the end or the indexes change.
    const Case cases[] = {
        {"near, facing", 10, 180, false, Awareness::Unaware},
        {"far, facing", 30, 180, false, Awareness::Unaware},
        {"far, facing, alert", 30, 180, false, Awareness::Alert},
        {"near, at the edge of the cone", 10, 180 - 65, false, Awareness::Unaware},
        {"near, back turned", 10, 0, false, Awareness::Unaware},
        {"near, behind a wall", 10, 180, true, Awareness::Unaware},
        {"beyond sight", 45, 180, false, Awareness::Unaware},
    };
    std::vector<float> t;
    for (const Case& c : cases) {
        Fresh();
        Box("Ground", {0, -0.5f, 0}, {120, 1, 120});
        // The wall stands halfway, at z 5 for a distance of 10, and reaches from the ground to 3
        // m, above both heads.
        if (c.wall) Box("Wall", {0, 1.5f, c.distance / 2}, {4, 3, 0.3f});
        Player({0, 0, 0});
        NpcBrain* brain = Character("Watcher", kit::NpcKind::Soldier, {0, 0, c.distance}, c.yaw);
        Frames(1);
        // The news comes after the first frame, and leaves the watcher alert but not yet in
        // combat, so there is still a time to measure.
        if (c.start == Awareness::Alert) brain->SquadNews({0, 1, 0}, false);  // a squad mate heard something
        t.push_back(TimeToNotice(brain, 8));
    }
    // Seen: sooner near than far, sooner alert than not, sooner in the middle of the cone.
    for (int i : {0, 1, 2, 3}) EXPECT_GT(t[static_cast<size_t>(i)], 0) << cases[i].name;
    EXPECT_LT(t[0], t[1]);
    EXPECT_LT(t[2], t[1]);
    EXPECT_LT(t[0], t[3]);
    // The comparisons above would also hold if every time were long, so the easiest case gets a
    // limit of its own.
    EXPECT_LT(t[0], 1.5f);
    // Never seen: behind it, behind a wall, beyond its sight.
    for (int i : {4, 5, 6}) EXPECT_EQ(t[static_cast<size_t>(i)], -1) << cases[i].name;
}

// The reach is 60 m, with one soldier at 50 and one at 70. All three face +z, away from the
// player, so that hearing alone is tested. The zombie at 20 m is well within reach, but its own
// hearing is 0.
TEST_F(Npc, AShotIsHeardWithinItsReachOnly) {
    Box("Ground", {0, -0.5f, 0}, {200, 1, 200});
    Player({0, 0, 0});
    NpcBrain* near = Character("Near", kit::NpcKind::Soldier, {0, 0, 50}, 0);
    NpcBrain* far = Character("Far", kit::NpcKind::Soldier, {0, 0, 70}, 0);
    NpcBrain* deaf = Character("Deaf", kit::NpcKind::Zombie, {0, 0, 20}, 0);
    deaf->hearing = 0;
    Frames(1);
    NpcBrain::HearShot({0, 1, 0}, 60);
    // No frame runs between the shot and these checks: HearShot changes the awareness and the last
    // known position during the call.
    EXPECT_EQ(near->awareness, Awareness::Alert);
    EXPECT_EQ(near->lastKnownPosition, (Vector3{0, 1, 0}));
    EXPECT_EQ(far->awareness, Awareness::Unaware);
    EXPECT_EQ(deaf->awareness, Awareness::Unaware);
    // Heard but not seen: the soldier goes to look where the shot was.
    Frames(12);
    EXPECT_EQ(near->behaviour, NpcBehaviour::Investigate);
}

// ---- fire ------------------------------------------------------------------------------------------

TEST_F(Npc, TheFirstShotMissesAndAStillPlayerIsHitMoreOftenThanAStrafingOne) {
    // Plays one duel from an empty world and returns hits divided by shots. The seed is set before
    // anything is built, so the still and the strafing run of one seed start from the same random
    // state.
    auto hitShare = [](bool strafing, uint32_t seed) {
        Fresh();
        Random::InitState(seed);
        Box("Ground", {0, -0.5f, 0}, {100, 1, 100});
        kit::PlayerCharacter* player = Player({0, 0, 0});
        // The player has to outlast more than 20 s of fire, and the huge clip keeps reloading from
        // cutting into the number of shots.
        player->invulnerable = true;
        NpcBrain* brain = Character("Shooter", kit::NpcKind::Soldier, {0, 0, 15}, 180);
        brain->clipSize = 1000;
        Frames(1);
        while (brain->shotsFired == 0 && Time::time < 5) Frames(1);
        // The wait above gives up at 5 s on the clock, which works for each duel because Fresh
        // starts the clock again. It stops on the frame of the first shot, so the hits seen here
        // can only be that shot's.
        EXPECT_EQ(brain->shotsFired, 1);
        EXPECT_EQ(brain->hitsLanded, 0) << "the first shot hit";
        for (int frame = 0; frame < 60 * 20; ++frame) {
            if (strafing) {
                // Sideways at 4 m/s, back and forth within 3 m.
                const float x = 3 * std::sin(Time::time * 4.0f / 3.0f);
                // The speed is the slope of this curve, 4 * cos(4t / 3): 4 m/s through the middle,
                // falling to nothing at x = 3 and x = -3 where the player turns.
                player->transform().SetPosition({x, 0, 0});
            }
            Frames(1);
        }
        // With more than 25 shots, a single hit moves the share by less than 0.04, well under the
        // 0.15 the two shares must differ by.
        EXPECT_GT(brain->shotsFired, 25);
        return static_cast<float>(brain->hitsLanded) / static_cast<float>(brain->shotsFired);
    };
    for (uint32_t seed : {1u, 9u}) {
        const float still = hitShare(false, seed);
        const float strafing = hitShare(true, seed);
        EXPECT_GT(still, strafing + 0.15f) << "seed " << seed;
    }
}

TEST_F(Npc, NobodyShootsStrikesOrBlowsUpWhileTheFinalKillBulletFlies) {
    Box("Ground", {0, -0.5f, 0}, {100, 1, 100});
    kit::PlayerCharacter* player = Player({0, 0, 0});
    NpcBrain* soldier = Character("Shooter", kit::NpcKind::Soldier, {0, 0, 12}, 180);
    // Zombie and bomber both stand about 1.56 m from the player, so they need hardly a step before
    // they can strike.
    NpcBrain* zombie = Character("Biter", kit::NpcKind::Zombie, {1, 0, 1.2f}, 180);
    NpcBrain* bomber = Character("Bomber", kit::NpcKind::Bomber, {-1, 0, 1.2f}, 180);
    // The slot is static and outlives this test, so the installed function is kept and put back.
    // The checks in between are EXPECTs, which carry on after a failure, so the line that restores
    // it is reached.
    const auto installed = kit::GameSlots::holdNpcFire;
    kit::GameSlots::holdNpcFire = [] { return true; };
    Frames(60 * 4);
    EXPECT_EQ(soldier->shotsFired, 0);
    EXPECT_EQ(player->hitPoints, 100);
    EXPECT_TRUE(bomber->gameObject().activeSelf());
    kit::GameSlots::holdNpcFire = installed;
    // The same enemies in the same places do harm within 3 s once released. That shows the 4 quiet
    // seconds came from the hold and not from enemies that were out of reach or had noticed
    // nothing.
    Frames(60 * 3);
    EXPECT_LT(player->hitPoints, 100);
    EXPECT_FALSE(bomber->gameObject().activeSelf());
    // The lost hit points cannot be traced to one enemy, so for the zombie it is only checked that
    // it noticed something.
    EXPECT_NE(zombie->awareness, Awareness::Unaware);
}

// ---- melee and blasts --------------------------------------------------------------------------------

TEST_F(Npc, ABombersBlastDoesNotPassThroughAWall) {
    for (bool wall : {false, true}) {
        Fresh();
        Box("Ground", {0, -0.5f, 0}, {60, 1, 60});
        // The wall is halfway to the bomber at 1.6 m, and is 6 m wide and 3 m high, so the
        // straight line between the two is blocked.
        if (wall) Box("Wall", {0, 1.5f, 0.8f}, {6, 3, 0.2f});
        kit::PlayerCharacter* player = Player({0, 0, 0});
        NpcBrain* bomber = Character("Bomber", kit::NpcKind::Bomber, {0, 0, 1.6f}, 180);
        Frames(1);
        // Told where the player is (a hit), it lights its fuse in reach.
        bomber->OnHurt(kit::Damage::From(1, {0, 0, 1}, {0, 1.6f, 0}, nullptr, kit::DamageKind::Bullet, true));
        Frames(60 * 2);
        // The bomber must be gone in both cases. Otherwise the player behind the wall might be
        // alive only because nothing blew up.
        EXPECT_FALSE(bomber->gameObject().activeSelf()) << (wall ? "wall" : "open");
        EXPECT_EQ(player->dead, !wall) << (wall ? "the blast went through the wall" : "the blast missed");
    }
}

TEST_F(Npc, AHeadHitKillsAtOnceAndALimbTakesItsShare) {
    struct Case {
        kit::HitPart part;
        float multiplier, left;
    };
    // From 100 hit points, a hit of 10 leaves 90 on the body and, at 10 * 0.5 = 5, 95 on a limb.
    // The head row has multiplier 1 as well, so its kill comes from the part and not from the
    // amount.
    for (const Case& c : {Case{kit::HitPart::Head, 1, 0}, Case{kit::HitPart::Body, 1, 90}, Case{kit::HitPart::Limb, 0.5f, 95}}) {
        Fresh();
        NpcBrain* brain = Character("Target", kit::NpcKind::Soldier, {0, 0, 0}, 0);
        auto* zone = brain->transform().Find("Chest")->GetComponent<kit::HitZone>();
        zone->part = c.part;
        zone->damageMultiplier = c.multiplier;
        Frames(1);
        zone->TakeDamage(kit::Damage::From(10, {0, 0, 1}, {0, 1.6f, -10}, nullptr, kit::DamageKind::Bullet, true));
        auto* health = brain->GetComponent<kit::CharacterHealth>();
        EXPECT_FLOAT_EQ(health->hitPoints, c.left) << static_cast<int>(c.part);
        EXPECT_EQ(health->dead, c.left == 0);
        // A survivor flinches within the TakeDamage call itself; no frame is run before this
        // check.
        if (!health->dead) {
            EXPECT_EQ(brain->behaviour, NpcBehaviour::Flinch);
        }
    }
}

TEST_F(Npc, AHitZombieDragsItselfForAWhileThenRunsAgainAndAHitSoldierDoesNot) {
    Box("Ground", {0, -0.5f, 0}, {100, 1, 100});
    Player({0, 0, 0});
    NpcBrain* zombie = Character("Biter", kit::NpcKind::Zombie, {0, 0, 30}, 180);
    NpcBrain* soldier = Character("Shooter", kit::NpcKind::Soldier, {6, 0, 30}, 180);
    kit::NavAgent* agent = zombie->GetComponent<kit::NavAgent>();
    // The hit goes through the chest's zone, as a bullet's would, and so reaches both the health
    // and the brain. The zombie takes two of these and must live through them.
    const auto hit = [](NpcBrain* b) {
        b->transform().Find("Chest")->GetComponent<kit::HitZone>()->TakeDamage(
            kit::Damage::From(10, {0, 0, 1}, {0, 1.6f, 0}, nullptr, kit::DamageKind::Bullet, true));
    };
    Frames(30);
    hit(zombie);
    hit(soldier);
    // Held by the flinch, then after the player at half its run.
    Frames(30);
    EXPECT_EQ(zombie->behaviour, NpcBehaviour::Chase);
    EXPECT_FLOAT_EQ(agent->speed, zombie->runSpeed * zombie->hitSlow);
    // A value below zero means the soldier has not been slowed at all, though it took the same
    // hit.
    EXPECT_LT(soldier->slowedUntil, 0);
    // A second hit starts the slow afresh.
    Frames(60);
    hit(zombie);
    // The new end is counted from now, not added to what was left of the first slow. The tolerance
    // of 0.02 s is a little over one frame.
    const float until = zombie->slowedUntil;
    EXPECT_NEAR(until, Time::time + zombie->hitSlowTime, 0.02f);
    while (Time::time < until - 0.05f) Frames(1);
    EXPECT_FLOAT_EQ(agent->speed, zombie->runSpeed * zombie->hitSlow);
    // The loop stops no more than 0.05 s before the end. Six frames are 0.1 s, so the slow is over
    // by at least about 0.05 s when the full speed is checked.
    Frames(6);
    EXPECT_FLOAT_EQ(agent->speed, zombie->runSpeed);
    EXPECT_EQ(zombie->behaviour, NpcBehaviour::Chase);
}

// ---- squads --------------------------------------------------------------------------------------

TEST_F(Npc, ASquadNeverHasMoreThanTwoShootingOneReloadingOrTwoOnOneCoverPoint) {
    // The limits must hold however chance falls, so the fight is played from several seeds, each
    // set before the scene is loaded.
    for (uint32_t seed : {1u, 5u, 23u}) {
        Random::InitState(seed);
        Open("NpcSquad");
        auto* player = engine::FindObjectOfType<kit::PlayerCharacter>();
        // The player must live through the whole fight, or the soldiers would have nobody left to
        // shoot at.
        player->invulnerable = true;
        auto* squad = Find<kit::CoverGroup>("Squad");
        std::vector<NpcBrain*> soldiers{Find<NpcBrain>("Soldier1"), Find<NpcBrain>("Soldier2"), Find<NpcBrain>("Soldier3")};
        NpcBrain::HearShot(player->transform().position(), 60);
        int maxShooting = 0, maxReloading = 0, maxRays = 0;
        for (int frame = 0; frame < 60 * 30; ++frame) {
            Frames(1);
            maxShooting = std::max(maxShooting, squad->shooting);
            maxReloading = std::max(maxReloading, squad->reloading);
            maxRays = std::max(maxRays, NpcBrain::RaysThisFrame());
            // The set starts empty each frame, so a point may pass from one soldier to another
            // over time. A second insert of the same point in one frame returns false, which means
            // two soldiers hold it at once. Soldiers without cover are skipped.
            std::set<const kit::CoverPoint*> taken;
            for (NpcBrain* s : soldiers)
                if (const kit::CoverPoint* p = s->coverPoint.get()) {
                    EXPECT_TRUE(taken.insert(p).second) << "seed " << seed << " frame " << frame << ": shared cover";
                }
        }
        // Equal, not just at most: a squad that never had two shooting or one reloading would also
        // keep within the limits, but would show nothing. The rays only have an upper bound.
        EXPECT_EQ(maxShooting, 2) << "seed " << seed;
        EXPECT_EQ(maxReloading, 1) << "seed " << seed;
        EXPECT_LE(maxRays, NpcBrain::kRayBudget);

        // A shooter dies: its slot is taken again by the two left.
        NpcBrain* holder = nullptr;
        // Slots come and go during the fight, so frames run until a soldier holds one at the end
        // of a frame. If two do, the later one in the list is taken.
        while (!holder) {
            Frames(1);
            for (NpcBrain* s : soldiers)
                if (squad->Holds(kit::SquadSlot::Attack, *s)) holder = s;
        }
        // The damage goes straight to the health, past the hit zones, and is far more than a
        // soldier has.
        holder->GetComponent<kit::CharacterHealth>()->TakeDamage(kit::Damage::Amount(1000));
        Frames(1);
        EXPECT_EQ(squad->members, 2);
        // If the dead soldier's slot stayed taken, only one would be free and this maximum could
        // not get back to 2.
        int both = 0;
        for (int frame = 0; frame < 60 * 10; ++frame) {
            Frames(1);
            both = std::max(both, squad->shooting);
        }
        EXPECT_EQ(both, 2) << "seed " << seed << ": the dead holder's slot was not taken again";
    }
}

TEST_F(Npc, ASquadSwitchedOnLaterJoinsTheFightThenAndNotBefore) {
    Open("NpcSquad");
    GameObject* reserve = GameObject::Find("Reserve");
    ASSERT_EQ(reserve, nullptr);  // inactive: not found, not fighting
    kit::CoverGroup* group = nullptr;
    // Find by name passes over inactive objects, which is why the null above is expected. The true
    // here takes in inactive ones as well, and the group is then picked out by name.
    for (auto* g : engine::FindObjectsOfType<kit::CoverGroup>(true))
        if (g->gameObject().name == "Reserve") group = g;
    ASSERT_NE(group, nullptr);
    const Vector3 player = engine::FindObjectOfType<kit::PlayerCharacter>()->transform().position();
    NpcBrain::HearShot(player, 60);
    Frames(30);
    auto* soldier = group->GetComponentInChildren<NpcBrain>(true);
    // The soldier was inactive when the shot was heard, so it is still unaware, and the mesh
    // counts only the three agents of the active squad.
    EXPECT_EQ(soldier->awareness, Awareness::Unaware);
    EXPECT_EQ(Find<kit::NavMeshSurface>("Navigation")->agentCount, 3);

    group->gameObject().SetActive(true);
    Frames(2);
    EXPECT_EQ(group->members, 1);
    EXPECT_TRUE(soldier->Agent()->onMesh);
    EXPECT_EQ(Find<kit::NavMeshSurface>("Navigation")->agentCount, 4);
    // The first shot left this soldier unaware, so a second one is needed to bring it into the
    // fight.
    NpcBrain::HearShot(player, 60);
    Frames(60 * 5);
    EXPECT_EQ(soldier->coverPoint.get(), Find<kit::CoverPoint>("Far"));
    EXPECT_TRUE(soldier->inCover);
}

// ---- bad settings --------------------------------------------------------------------------------

TEST_F(Npc, ABadBrainSettingIsOneErrorNamingTheObjectAndTheEnemyStandsWhereItIs) {
    Open("NpcBadSettings");
    // Three seconds of running brains give a repeated message time to show up. Each expected line
    // must still appear exactly once, and the total must match the list, so no other error gets
    // by.
    Frames(60 * 3);
    const char* expected[] = {
        "CoverPoint 'CoverPoints/Floating': off the navigation mesh",
        "NpcBrain 'Enemies/Lonely/Alone': its cover group 'Enemies/Lonely' has no cover points",
        "NpcBrain 'Enemies/Spotty/OnTower': off the navigation mesh",
        "NpcBrain 'Enemies/Patroller': no path to its patrol point 'Shed/Inside'",
    };
    for (const char* e : expected) EXPECT_EQ(LogLines({e}), 1) << e;
    EXPECT_EQ(errors_.size(), std::size(expected)) << ::testing::PrintToString(errors_);

    // The places are noted before the shot, and 5 cm is allowed for after it. The soldier without
    // cover points still engages, but from where it stands.
    const Vector3 alone = GameObject::Find("Alone")->transform().position();
    const Vector3 patroller = GameObject::Find("Patroller")->transform().position();
    NpcBrain::HearShot({0, 1, 0}, 60);
    Frames(60 * 4);
    EXPECT_EQ(Find<NpcBrain>("Alone")->behaviour, NpcBehaviour::Engage);
    EXPECT_LT(Vector3::Distance(GameObject::Find("Alone")->transform().position(), alone), 0.05f);
    EXPECT_LT(Vector3::Distance(GameObject::Find("Patroller")->transform().position(), patroller), 0.05f);
    // The fight after the shot must not log anything further about the same bad settings.
    EXPECT_EQ(errors_.size(), std::size(expected));
}

// ---- the same run, the same bytes ----------------------------------------------------------------

std::string Play(const fs::path& script, uint32_t seed) {
    std::ifstream in(script);
    std::stringstream text;
    text << in.rdbuf();
    app::RunOptions options;
    options.scriptDir = script.parent_path();
    options.seed = seed;
    std::ostringstream out;
    // An ASSERT would not compile here, because the function returns a value. After a failed run
    // the output is still returned and compared.
    EXPECT_EQ(app::RunScript(text.str(), options, out), 0) << script;
    return out.str();
}

// A plain TEST, so none of Npc's SetUp applies and the seed goes in through the run options. Both
// runs happen in one process, so state left behind by the first would show up as a difference.
// They are compared with each other, not with a stored text, so a deliberate change to the fight
// needs no update here.
TEST(NpcDeterminism, AFightPlayedTwiceWithTheSameSeedPrintsTheSameBytes) {
    const fs::path scripts = fs::path(LONGSHOT_SOURCE_DIR) / "tests/scripts";
    for (const char* name : {"npc_squad_kills_still_player.script", "npc_squad_killed_by_player.script",
                             "npc_zombie_chase_and_melee.script"}) {
        const std::string first = Play(scripts / name, 1);
        EXPECT_EQ(first, Play(scripts / name, 1)) << name;
    }
}

} // namespace
