// The kit's damage receivers: the player and its lean collider, kit characters and their hit
// zones, explosive props and their blasts, and the wave spawner.
#include <string>
#include <vector>

#include "KitTestSupport.h"
#include "core/Constants.h"
#include "enemies/EnemyAi.h"
#include "platform/engine/Collider.h"
#include "platform/engine/Rigidbody.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/Transform.h"
#include "platform/kit/CharacterHealth.h"
#include "platform/kit/ExplosiveProp.h"
#include "platform/kit/HitZone.h"
#include "platform/kit/LeanCollider.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/WaveSpawner.h"
#include "platform/packages/PathMover.h"

using namespace engine;
using game::Constants;
using kittest::Find;
using kittest::KitTest;

namespace {

// ---- the player ----------------------------------------------------------------------------------

class KitPlayer : public KitTest {
protected:
    // The pivot is a child of the player because a LeanCollider passes its damage to the
    // PlayerCharacter above it in the hierarchy.
    void SetUp() override {
        KitTest::SetUp();
        GameObject* body = World::Get().CreateGameObject("Player");
        player = body->AddComponent<kit::PlayerCharacter>();
        GameObject* pivot = World::Get().CreateGameObject("LeanPivot");
        pivot->transform().SetParent(&body->transform());
        lean = pivot->AddComponent<kit::LeanCollider>();
    }
    /// An enemy attack: the direct hit, then the lean collider's copy.
    void Attack(float damage) {
        // The direct hit has to come first: it is what marks the lean collider's copy, later in
        // the same frame, as already paid for.
        player->TakeDamage(kit::Damage::Amount(damage));
        lean->ApplyDamage(damage);
    }
    kit::PlayerCharacter* player = nullptr;
    kit::LeanCollider* lean = nullptr;
};

// Each direct hit cancels one later lean hit in the same frame; a lean hit with no direct hit left
// to pair with costs its own damage. In "DLL" the D costs 10, the first L is its copy and costs
// nothing, and the second L costs 10, so 20 in all. In "D|L" the new frame drops the pairing, and
// both hits cost.
TEST_F(KitPlayer, EachAttackCostsItsDamageOnceWhicheverWayItArrives) {
    // D: direct hit, L: lean collider, |: next frame.
    struct Case {
        const char* hits;
        float cost;
    };
    const Case cases[] = {
        {"DL", 10},        // one enemy attack
        {"DL|DL|DL", 30},  // three attacks
        {"DLDLDL", 30},    // three attacks in one frame
        {"DDLL", 20},      // two enemies, copies after both direct hits
        {"L", 10},         // a shot that lands only on the lean collider
        {"DL|L", 20},      // an attack, then a lean-only shot next frame
        {"D|L", 20},       // a direct hit's frame is over: the lean hit is its own
        {"DLL", 20},       // an attack and a lean-only shot in one frame
    };
    for (const Case& c : cases) {
        // Refilled for each row, so that the cost can be read as 100 minus what is left and no row
        // runs into the player's death.
        player->hitPoints = 100;
        Frames(1);  // no pairing carries over from the previous case
        for (const char* h = c.hits; *h; ++h) {
            if (*h == 'D') player->TakeDamage(kit::Damage::Amount(10));
            else if (*h == 'L') lean->ApplyDamage(10);
            else Frames(1);
        }
        EXPECT_FLOAT_EQ(100 - player->hitPoints, c.cost) << c.hits;
    }
}

// Three attacks of 10 on 25 hit points leave 15, 5 and then -5. The player dies on the third, and
// the value stays at -5.
TEST_F(KitPlayer, DiesOnceWhenHitPointsRunOutKeepingWhatIsLeftAndEndsTheLevelOnce) {
    player->hitPoints = 25;
    Attack(10);
    Attack(10);
    EXPECT_FALSE(player->dead);
    EXPECT_FALSE(LevelDecided());

    Attack(10);
    EXPECT_TRUE(player->dead);
    EXPECT_EQ(player->hitPoints, -5) << "not clamped: a heal adds to what is really left";
    EXPECT_TRUE(LevelDecided());

    // Three ways in after death: a full attack, a lean-only hit and a message by name. None may
    // lower the hit points or end the level again.
    Attack(10);
    lean->ApplyDamage(50);
    player->gameObject().SendMessage("ApplyDamage", 1000.0f);
    EXPECT_EQ(player->hitPoints, -5);
    // The decision was already read as true above, and that read cleared it, so a true here would
    // mean a second one.
    EXPECT_FALSE(LevelDecided()) << "GameOver came twice";
}

TEST_F(KitPlayer, DeathWithoutARefereeStillKillsThePlayer) {
    // There is now no scene manager to take the game over, and the player must still end up dead.
    game::SceneUIManager::instance = nullptr;
    player->ApplyDamage(500);
    EXPECT_TRUE(player->dead);
}

TEST_F(KitPlayer, InvulnerablePlayerIgnoresEveryKindOfHit) {
    player->invulnerable = true;
    Attack(40);
    lean->ApplyDamage(40);  // a lean-only shot
    player->gameObject().SendMessage("ApplyDamage", 1000.0f);
    EXPECT_EQ(player->hitPoints, 100);
    EXPECT_FALSE(player->dead);

    // The copy of an attack that came while invulnerable is still that attack's.
    player->TakeDamage(kit::Damage::Amount(40));
    // Invulnerability ends between the direct hit and its copy. The ignored hit must still have
    // been noted for pairing, or the copy would pass for a lean-only shot and cost 40.
    player->invulnerable = false;
    lean->ApplyDamage(40);
    EXPECT_EQ(player->hitPoints, 100);
}

TEST_F(KitPlayer, UpdateHitTimeRecordsTheGameTimeOfThePlayersHit) {
    // Moves the clock off its start, so that a lastHitTime nobody wrote can't pass for the right
    // one.
    Frames(30);
    player->gameObject().SendMessage("UpdateHitTime");
    EXPECT_FLOAT_EQ(player->lastHitTime, Time::time);
    const float landed = player->lastHitTime;
    // Time moves on again, so an attack that wrongly touched lastHitTime would show as a later
    // value.
    Frames(30);
    Attack(10);  // hits taken are not hits landed
    EXPECT_FLOAT_EQ(player->lastHitTime, landed);
}

// Both hits are dropped and the message comes once, not per hit. The fixture's own player stays at
// 100, so a stray collider does not go looking for a player elsewhere in the scene.
TEST_F(KitPlayer, LeanColliderWithNoPlayerAboveSaysSoOnce) {
    GameObject* loose = World::Get().CreateGameObject("LoosePivot");
    auto* stray = loose->AddComponent<kit::LeanCollider>();
    stray->ApplyDamage(10);
    stray->ApplyDamage(10);
    EXPECT_EQ(LogLines({"LeanCollider 'LoosePivot'", "no PlayerCharacter"}), 1);
    EXPECT_EQ(player->hitPoints, 100);
}

// ---- kit characters ----------------------------------------------------------------------------------

class KitCharacter : public KitTest {
protected:
    GameObject* Spawn(const char* prefabPath, Vector3 at) {
        // A prefab that fails to load is reported with its error and gives null. EXPECT is used
        // because gtest's ASSERT macros can't be used in a function that returns a value.
        std::string err;
        GameObject* prefab = SceneLoader::LoadPrefab(prefabPath, err);
        EXPECT_NE(prefab, nullptr) << err;
        // The quarter turn about y gives the instance a rotation other than the default, so the
        // death test can tell whether the ragdoll took it over.
        return prefab ? Instantiate(*prefab, at, Quaternion::Euler(0, 90, 0)) : nullptr;
    }
    static GameObject* RagdollInScene() {
        GameObject* found = nullptr;
        World::Get().ForEachObject([&](GameObject& g) {
            // Finds the ragdoll by the name its instance carries. The walk does not stop at a
            // match, so with several ragdolls the last one visited is returned; with none the
            // result is null.
            if (g.name == "Ragdoll(Clone)") found = &g;
        });
        return found;
    }
};

// The zones share one pool of hit points but scale differently. The chest passes 10 on as 10,
// leaving 90; the head passes 10 on as 40, leaving 50. The message route is scaled too: 5 on the
// head costs 20 and leaves 30.
TEST_F(KitCharacter, HitZonesPassOnScaledDamageToTheirCharacter) {
    GameObject* soldier = Spawn("prefabs/soldier.json", {0, 0, 0});
    auto* health = soldier->GetComponent<kit::CharacterHealth>();
    auto* head = soldier->transform().Find("Head")->gameObject().GetComponent<kit::HitZone>();
    auto* chest = soldier->transform().Find("Chest")->gameObject().GetComponent<kit::HitZone>();

    chest->TakeDamage(kit::Damage::From(10, Vector3::forward(), {0, 1, -5}, nullptr, kit::DamageKind::Bullet, true));
    EXPECT_FLOAT_EQ(health->hitPoints, 90);
    head->TakeDamage(kit::Damage::From(10, Vector3::forward(), {0, 1, -5}, nullptr, kit::DamageKind::Bullet, true));
    EXPECT_FLOAT_EQ(health->hitPoints, 50);
    head->gameObject().SendMessage("ApplyDamage", 5.0f);
    EXPECT_FLOAT_EQ(health->hitPoints, 30);
    EXPECT_FALSE(health->dead);
}

// Both ways in, TakeDamage and ApplyDamage, share one report, so two hits log one line.
TEST_F(KitCharacter, HitZoneWithoutACharacterSaysSoOnce) {
    GameObject* rock = World::Get().CreateGameObject("Rock");
    auto* zone = rock->AddComponent<kit::HitZone>();
    zone->TakeDamage(kit::Damage::From(10, Vector3::forward(), Vector3::zero(), nullptr, kit::DamageKind::Bullet, true));
    zone->ApplyDamage(10);
    EXPECT_EQ(LogLines({"HitZone 'Rock'", "no CharacterHealth"}), 1);
}

TEST_F(KitCharacter, DeathSwapsTheBodyForTheRagdollPushedWhereItWasHit) {
    GameObject* soldier = Spawn("prefabs/soldier.json", {4, 0, 7});
    // Goes false once the object is destroyed, which lets the last check ask about a character
    // whose plain pointer must no longer be used.
    Ref<GameObject> alive = soldier;
    auto* health = soldier->GetComponent<kit::CharacterHealth>();
    auto* chest = soldier->transform().Find("Chest")->gameObject().GetComponent<kit::HitZone>();

    chest->TakeDamage(kit::Damage::From(1000, Vector3::right(), {-10, 1, 7}, nullptr, kit::DamageKind::Bullet, true));
    EXPECT_TRUE(health->dead);
    GameObject* ragdoll = RagdollInScene();
    ASSERT_NE(ragdoll, nullptr);
    // The dead character can still be read here, because its removal waits in the destroy queue
    // until the flush below.
    EXPECT_EQ(health->ragdoll.get(), ragdoll);
    EXPECT_EQ(ragdoll->transform().position(), Vector3(4, 0, 7));
    EXPECT_EQ(ragdoll->transform().rotation(), Quaternion::Euler(0, 90, 0));
    // Only the ragdoll's chest, the part hit, is pushed, along the attack.
    Vector3 chestVelocity = ragdoll->transform().Find("Chest")->gameObject().GetComponent<Rigidbody>()->velocity();
    // The hit came in through the chest zone and travels along +x, so the matching ragdoll part
    // moves that way while the legs stay still.
    EXPECT_GT(chestVelocity.x, 0.5f);
    EXPECT_EQ(ragdoll->transform().Find("Legs")->gameObject().GetComponent<Rigidbody>()->velocity(), Vector3::zero());

    World::Get().FlushDestroyQueue();
    EXPECT_FALSE(alive) << "the character stays after its death";
}

// The damage goes straight to the health component, so there is no hit zone to name a body part,
// and its direction is zero. The push then has to come from the positions: from the attacker at z
// -10 to the character at z 0 is +z, for each part.
TEST_F(KitCharacter, DeathWithoutAHitBodyPushesTheWholeRagdollAlongTheAttack) {
    GameObject* soldier = Spawn("prefabs/soldier.json", {0, 0, 0});
    soldier->GetComponent<kit::CharacterHealth>()->TakeDamage(kit::Damage::From(1000, Vector3::zero(), {0, 1, -10}, nullptr, kit::DamageKind::Bullet, true));
    GameObject* ragdoll = RagdollInScene();
    ASSERT_NE(ragdoll, nullptr);
    for (auto* part : ragdoll->GetComponentsInChildren<Rigidbody>())
        EXPECT_GT(part->velocity().z, 0.5f) << part->gameObject().name << ": away from the attacker";
}

// This prefab has no ragdoll, so the character is switched off rather than replaced. Hits after
// the fatal one must not fire onDeath or move either counter again.
TEST_F(KitCharacter, DeathWithoutARagdollDeactivatesTheCharacterOnce) {
    GameObject* npc = Spawn("prefabs/npc.json", {0, 0, 0});
    auto* health = npc->GetComponent<kit::CharacterHealth>();
    int deaths = 0;
    health->onDeath.AddListener([&](const Value&) { ++deaths; });
    health->ApplyDamage(60);
    health->ApplyDamage(60);
    health->ApplyDamage(60);
    EXPECT_TRUE(health->dead);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(Constants::killCounter, 1);
    EXPECT_EQ(Constants::tempKillCounter, 1);
    EXPECT_FALSE(npc->activeSelf());
    EXPECT_EQ(RagdollInScene(), nullptr);
}

// ---- explosive props -----------------------------------------------------------------------------

TEST_F(KitTest, KitBlastKillsWhatIsInsideOnceEachAndChainsToOtherProps) {
    // BarrelA's blast reaches Near, Both, the Soldier and BarrelB; BarrelB's reaches Both, Behind,
    // the Soldier and BarrelA. Far is out of both. Near and Both have two colliders in the blast.
    Load("KitBlast");
    // Far above the kills made here, so the level isn't completed halfway through the chain.
    Constants::totalEnemies = 100;
    // The order matters: the loops below take the first three as caught in a blast and the fourth,
    // Far, as out of reach.
    const char* pathEnemies[] = {"Near", "Both", "Behind", "Far"};
    // Refs rather than plain pointers, since the three caught enemies are destroyed and the test
    // asks about them afterwards.
    std::vector<Ref<game::EnemyAi>> ai;
    std::vector<Ref<packages::PathMover>> movers;
    for (const char* name : pathEnemies) {
        ai.emplace_back(Find<game::EnemyAi>(name));
        movers.emplace_back(Find<packages::PathMover>(name));
        ASSERT_TRUE(ai.back() && movers.back()) << name;
        // The movers have to be running first, or finding them stopped after the blast would prove
        // nothing.
        movers.back()->StartMove();
        ASSERT_TRUE(movers.back()->isMoving()) << name;
    }
    auto* a = Find<kit::ExplosiveProp>("BarrelA");
    auto* b = Find<kit::ExplosiveProp>("BarrelB");
    auto* soldier = Find<kit::CharacterHealth>("Soldier");
    int explosions = 0;
    a->onExplode.AddListener([&](const Value&) { ++explosions; });
    b->onExplode.AddListener([&](const Value&) { ++explosions; });

    // One hit on BarrelA sets off the whole chain within this call. The barrels lie in each
    // other's blast, so a count of 2 also shows that neither goes off a second time.
    a->ApplyDamage(10);

    EXPECT_TRUE(a->exploded);
    EXPECT_TRUE(b->exploded);
    EXPECT_EQ(explosions, 2);
    EXPECT_TRUE(soldier->dead);
    // Three path enemies through Die, the soldier through the kit-character rule, each once.
    EXPECT_EQ(Constants::killCounter, 4);
    // The soldier's death is what steps the cover counter; the three path enemies add to
    // killCounter alone.
    EXPECT_EQ(Constants::tempKillCounter, 1);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(ai[i]->enabled()) << pathEnemies[i];
        EXPECT_FALSE(movers[i]->isMoving()) << pathEnemies[i];
    }
    EXPECT_TRUE(ai[3]->enabled());
    EXPECT_TRUE(movers[3]->isMoving());

    // The enemies are switched off at once, but they and the barrels leave the scene when the
    // queue is flushed.
    World::Get().FlushDestroyQueue();
    for (size_t i = 0; i < 3; ++i) EXPECT_FALSE(ai[i]) << pathEnemies[i] << " is still there";
    EXPECT_TRUE(ai[3]);
    EXPECT_EQ(GameObject::Find("BarrelA"), nullptr);
    EXPECT_EQ(GameObject::Find("BarrelB"), nullptr);
}

// A Car counts on its first hit, a Helicopter when it is destroyed, and an untagged prop not at
// all. Counting changes the tag to Untagged, which is what stops a second count. For a Car hit by
// 20 and 40, the first hit counts and clears the tag; the second brings the damage to 60 of 50,
// and the explosion finds no tag to count.
TEST_F(KitTest, ObjectivePropsCountOnceByTag) {
    enum After { Stays, Deactivated, Removed };
    struct Case {
        const char* tag;
        std::vector<float> hits;  // on 50 hit points
        int total;
        int counted;
        bool completes;
        const char* tagAfter;
        // What is left of the object after the flush: an exploded Helicopter stays in the scene
        // but inactive, while the other exploded props are removed.
        After after;
    };
    const Case cases[] = {
        {"Car", {5, 5, 5}, 3, 1, false, "Untagged", Stays},
        {"Car", {5}, 1, 1, true, "Untagged", Stays},
        {"Car", {20, 40}, 3, 1, false, "Untagged", Removed},  // its explosion counts no more
        {"Helicopter", {20}, 1, 0, false, "Helicopter", Stays},
        {"Helicopter", {20, 40}, 1, 1, true, "Untagged", Deactivated},
        {"Helicopter", {60, 60}, 3, 1, false, "Untagged", Deactivated},
        {"Untagged", {60}, 1, 0, false, "Untagged", Removed},
    };
    for (const Case& c : cases) {
        // killCounter is global and would otherwise carry over, and a row completes only when the
        // count equals its own total.
        Constants::killCounter = 0;
        Constants::totalEnemies = c.total;
        GameObject* g = World::Get().CreateGameObject("Prop");
        g->tag = c.tag;
        Ref<GameObject> prop = g;
        auto* p = g->AddComponent<kit::ExplosiveProp>();
        // Hits go on after the prop has exploded, as with 60 and 60. The pointer stays usable,
        // because removal waits for the flush after the loop.
        for (float h : c.hits) p->ApplyDamage(h);
        World::Get().FlushDestroyQueue();
        const std::string where = std::string(c.tag) + " x" + std::to_string(c.hits.size());

        EXPECT_EQ(Constants::killCounter, c.counted) << where;
        EXPECT_EQ(LevelDecided(), c.completes) << where;
        switch (c.after) {
        case Stays: EXPECT_TRUE(prop && prop->activeSelf()) << where; break;
        case Deactivated: EXPECT_TRUE(prop && !prop->activeSelf()) << where; break;
        case Removed: EXPECT_FALSE(prop) << where; break;
        }
        if (prop) {
            EXPECT_EQ(prop->tag, c.tagAfter) << where;
            // Props that survive their row are removed here, so they are not standing in the scene
            // when a later row sets off its own blast.
            World::Get().DestroyImmediate(prop.get());
        }
    }
}

// A negative radius does not keep the prop from exploding, but the blast is reported once and
// reaches nobody. BarrelB, caught by the same barrel in the chain test, stays whole.
TEST_F(KitTest, KitBlastWithABrokenRadiusSaysSoAndHurtsNothing) {
    Load("KitBlast");
    auto* a = Find<kit::ExplosiveProp>("BarrelA");
    a->blastRadius = -1;
    a->ApplyDamage(10);
    EXPECT_TRUE(a->exploded);
    EXPECT_EQ(LogLines({"ExplosiveProp 'BarrelA'", "blastRadius is -1"}), 1);
    EXPECT_FALSE(Find<kit::ExplosiveProp>("BarrelB")->exploded);
    EXPECT_EQ(Constants::killCounter, 0);
}

// ---- wave spawner ------------------------------------------------------------------------------------

class KitWaves : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        // Well above the kills made in these tests, so no death completes the level while waves
        // are still running.
        Constants::totalEnemies = 1000;
        std::string err;
        npc = SceneLoader::LoadPrefab("prefabs/npc.json", err);
        ASSERT_NE(npc, nullptr) << err;
        // Each point has its own x, so an NPC's position tells which point it came from.
        for (float x : {10.0f, 20.0f}) {
            GameObject* p = World::Get().CreateGameObject("Point");
            p->transform().SetPosition({x, 0, 0});
            points.emplace_back(p);
        }
        // The spawner gets its prefabs and points before any frame runs, so it starts with a
        // complete set-up. Each test sets its wave numbers before its first call to Frames for the
        // same reason.
        spawner = World::Get().CreateGameObject("Spawner")->AddComponent<kit::WaveSpawner>();
        spawner->npcPrefabs = {npc};
        spawner->spawnPoints = points;
    }
    /// Every NPC the spawner has placed, dead ones included, in the order they came.
    static std::vector<GameObject*> Spawned() {
        std::vector<GameObject*> out;
        World::Get().ForEachObject([&](GameObject& g) {
            // Dead NPCs of this prefab are deactivated, not destroyed, so the list never shrinks
            // when one is killed; use alive for the living.
            if (g.name == "Npc(Clone)") out.push_back(&g);
        });
        return out;
    }
    // Killing an NPC that is already dead changes nothing, so a test can call this on the whole
    // Spawned list.
    static void Kill(GameObject* g) { g->GetComponent<kit::CharacterHealth>()->ApplyDamage(1000); }
    GameObject* npc = nullptr;
    std::vector<Ref<GameObject>> points;
    kit::WaveSpawner* spawner = nullptr;
};

// Three NPCs over two points wrap around, so the wave lands at x 10, 20 and 10. The first wave
// comes in the first frame. After 31 frames the one-second gap is not over, and after 71 it is, so
// the test does not hang on the exact frame.
TEST_F(KitWaves, WavesFollowTheClockAtThePointsInTurnAndStopAfterTheLast) {
    spawner->waveSize = 3;
    spawner->waves = 2;
    spawner->timeBetweenWaves = 1;
    Frames(1);
    ASSERT_EQ(Spawned().size(), 3u);
    EXPECT_EQ(spawner->currentWave, 1);
    EXPECT_EQ(Spawned()[0]->transform().position(), Vector3(10, 0, 0));
    EXPECT_EQ(Spawned()[1]->transform().position(), Vector3(20, 0, 0));
    EXPECT_EQ(Spawned()[2]->transform().position(), Vector3(10, 0, 0));

    Frames(30);
    EXPECT_EQ(Spawned().size(), 3u) << "the next wave came early";
    Frames(40);
    EXPECT_EQ(Spawned().size(), 6u);
    EXPECT_EQ(spawner->currentWave, 2);
    // Nobody has died, so both waves are still alive together: 2 waves of 3.
    EXPECT_EQ(spawner->alive, 6);
    // Long enough for several more gaps of one second; after the second wave nothing may come.
    Frames(300);
    EXPECT_EQ(Spawned().size(), 6u);
}

// A wave of 4 with room for 2 places two and holds two back. Each death frees a place that is
// filled in a later frame, so the wave is spread out rather than cut short.
TEST_F(KitWaves, MaxAliveHoldsTheWaveUntilSomeDie) {
    spawner->waveSize = 4;
    spawner->maxAlive = 2;
    spawner->waves = 1;
    Frames(10);
    EXPECT_EQ(Spawned().size(), 2u);
    Kill(Spawned()[0]);
    Frames(1);
    EXPECT_EQ(Spawned().size(), 3u);
    EXPECT_EQ(spawner->alive, 2);
    // The list holds three NPCs, one of them already dead. Killing the other two empties the
    // field, and the next frame places the fourth and last, which makes alive 1.
    for (GameObject* g : Spawned()) Kill(g);
    Frames(1);
    EXPECT_EQ(Spawned().size(), 4u);
    EXPECT_EQ(spawner->alive, 1);
    Kill(Spawned()[3]);
    // With the last NPC dead there is room again, but the single wave has been used up.
    Frames(600);
    EXPECT_EQ(Spawned().size(), 4u) << "one wave only";
    EXPECT_EQ(spawner->alive, 0);
}

TEST_F(KitWaves, DisabledSpawnerSpawnsNothingMore) {
    spawner->waveSize = 1;
    spawner->timeBetweenWaves = 0.5f;
    Frames(1);
    ASSERT_EQ(Spawned().size(), 1u);
    spawner->SetEnabled(false);
    // Much longer than the half-second gap, so a spawner that still ran while disabled would have
    // placed more.
    Frames(120);
    EXPECT_EQ(Spawned().size(), 1u);
    spawner->SetEnabled(true);
    // The next wave comes in the first frame after enabling, and it is one wave, not one for each
    // gap missed.
    Frames(1);
    EXPECT_EQ(Spawned().size(), 2u) << "enabled again, it carries on";
}

TEST_F(KitWaves, BrokenSetUpIsReportedAndSpawnsNothing) {
    struct Case {
        const char* problem;
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        void (*breakIt)(kit::WaveSpawner&);
    };
    const Case cases[] = {
        {"npcPrefabs is empty", [](kit::WaveSpawner& s) { s.npcPrefabs.clear(); }},
        {"spawnPoints is empty", [](kit::WaveSpawner& s) { s.spawnPoints.clear(); }},
        {"npcPrefabs item 1 is null", [](kit::WaveSpawner& s) { s.npcPrefabs.push_back(nullptr); }},
        {"waveSize is 0", [](kit::WaveSpawner& s) { s.waveSize = 0; }},
        {"maxAlive is -2", [](kit::WaveSpawner& s) { s.maxAlive = -2; }},
    };
    // The fixture's own spawner has a valid set-up and would place NPCs, which would spoil the
    // check that nothing was spawned.
    spawner->SetEnabled(false);
    for (const Case& c : cases) {
        GameObject* g = World::Get().CreateGameObject("Broken");
        auto* s = g->AddComponent<kit::WaveSpawner>();
        // Each row starts from a valid set-up and breaks one thing, so the message can be tied to
        // that fault. Where item 1 is null, item 0 is still a good prefab, and even so nothing may
        // spawn.
        s->npcPrefabs = {npc};
        s->spawnPoints = points;
        c.breakIt(*s);
        // Three frames but one expected line, so the report must not repeat each frame.
        Frames(3);
        EXPECT_EQ(LogLines({"WaveSpawner 'Broken'", c.problem}), 1) << c.problem;
        EXPECT_TRUE(Spawned().empty()) << c.problem;
        World::Get().DestroyImmediate(g);
    }
}

} // namespace
