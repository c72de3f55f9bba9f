// The kit's effects: the object pool, impacts, marks and tracers, ejected shells, projectiles and
// timed grenades.
#include <filesystem>
#include <string>

#include "KitTestSupport.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Collider.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Rigidbody.h"
#include "platform/engine/Transform.h"
#include "platform/engine/render/LineRenderer.h"
#include "platform/engine/render/ParticleSystem.h"
#include "platform/engine/render/Renderer.h"
#include "platform/kit/BreakableProp.h"
#include "platform/kit/CharacterHealth.h"
#include "platform/kit/EjectedShell.h"
#include "platform/kit/ImpactEffects.h"
#include "platform/kit/MineCharge.h"
#include "platform/kit/ObjectPool.h"
#include "platform/kit/Projectile.h"
#include "platform/kit/TimedGrenade.h"
#include "weapon/WeaponBehavior.h"

using namespace engine;
using kittest::Find;

namespace {

// Loads small fixture scenes, calls the kit's components directly and steps the world frame by
// frame, then checks what the object pool handed out and took back. LoadRange has to run first in
// a test, since it fills the pool and effects pointers that the helpers and tests use. Most checks
// read the pool's slots: InUse counts the active copies of a slot, and Pooled tells whether a copy
// is back, inactive and parented under the pool. The shell, projectile and grenade fixtures add a
// helper that does the weapon's share of a launch. Frame counts take sixty frames to the second
// and stop slightly before or after a limit.
const std::filesystem::path kEffectsFixtures = std::filesystem::path(LONGSHOT_SOURCE_DIR) / "tests/fixtures/effects";

// Slots of the EffectsRange scene.
enum Slot { kPuff = 1, kSparks, kMark, kTracer, kBolt, kGrenade, kShell, kBlast };

// Base of all the fixtures below. It keeps raw pointers into the loaded scene, so they hold only
// as long as that scene's objects do.
class KitEffects : public kittest::KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        // Set after the base SetUp and before any Load, as the scenes and prefabs are looked up
        // under this root.
        Assets::SetRoot(kEffectsFixtures);
    }
    // Returns void because ASSERT_NE can only be used in a function that does. The Slot values fit
    // the default scene; other scenes number their slots differently.
    void LoadRange(const char* scene = "EffectsRange") {
        Load(scene);
        pool = ObjectPoolOf();
        effects = Find<kit::ImpactEffects>("Effects");
        ASSERT_NE(pool, nullptr);
    }
    static kit::ObjectPool* ObjectPoolOf() { return Find<kit::ObjectPool>("Pool"); }
    /// Copies of a slot that are out in the world.
    int InUse(int slot) const {
        int n = 0;
        // An entry can be empty once its object was destroyed, for instance a mark that went with
        // its surface, so it is tested before activeSelf is asked.
        for (auto& item : pool->slots[slot].items) n += item && item->activeSelf();
        return n;
    }
    // Counts the slot's entries whether in use or waiting, so a change in it shows that the pool
    // grew or dropped a copy.
    int Copies(int slot) const { return static_cast<int>(pool->slots[slot].items.size()); }
    // All three conditions matter: a copy switched off but still hanging on a wall or a character
    // does not count as returned, and neither does a destroyed one, passed as null.
    bool Pooled(GameObject* g) const {
        return g && !g->activeSelf() && g->transform().parent() == &pool->transform();
    }
    // A miss is recorded with EXPECT, since a function returning a value cannot use ASSERT; the
    // caller then gets a default hit and the test runs on.
    RaycastHit Shoot(Vector3 from, Vector3 dir) {
        RaycastHit hit;
        EXPECT_TRUE(Physics::Raycast(from, dir, hit, 100));
        return hit;
    }

    kit::ObjectPool* pool = nullptr;
    kit::ImpactEffects* effects = nullptr;
};

// ---- the pool ----------------------------------------------------------------------------------

TEST_F(KitEffects, PoolWarmsInactiveCopiesUnderItselfAndIsTheInstance) {
    LoadRange();
    EXPECT_EQ(kit::ObjectPool::instance, pool);
    EXPECT_EQ(Copies(kPuff), 2);
    EXPECT_EQ(Copies(kTracer), 1);
    for (auto& item : pool->slots[kBolt].items) EXPECT_TRUE(Pooled(item.get()));
    // Slot 0 is left empty in the scene, which is why the Slot values start at 1.
    EXPECT_TRUE(pool->slots[0].items.empty());
}

TEST_F(KitEffects, PoolReusesReturnedCopiesAndGrowsOnlyWhenAllAreOut) {
    LoadRange();
    // The slot was warmed with two copies, so these two spawns use it up without growing it.
    GameObject* a = pool->Spawn(kPuff, {1, 2, 3}, Quaternion::identity());
    GameObject* b = pool->Spawn(kPuff, {0, 0, 0}, Quaternion::identity());
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_TRUE(a->activeInHierarchy());
    // A spawned copy is detached from the pool, so its position is a world position and it does
    // not follow the pool's object.
    EXPECT_EQ(a->transform().parent(), nullptr);
    EXPECT_EQ(a->transform().position(), (Vector3{1, 2, 3}));
    EXPECT_EQ(Copies(kPuff), 2);

    // Returned and spawned again many times: the same copies, no growth.
    for (int i = 0; i < 20; ++i) {
        pool->Return(a);
        EXPECT_TRUE(Pooled(a));
        // The other copy, b, stays out through the whole loop, so the one just returned is the
        // only free copy and has to be the one handed out.
        EXPECT_EQ(pool->Spawn(kPuff, {}, Quaternion::identity()), a);
    }
    EXPECT_EQ(Copies(kPuff), 2);

    GameObject* c = pool->Spawn(kPuff, {}, Quaternion::identity());  // both out: one more
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    EXPECT_EQ(Copies(kPuff), 3);
    EXPECT_EQ(InUse(kPuff), 3);
}

TEST_F(KitEffects, PoolSpawnsBadIndicesAsNullWithOneMessageEach) {
    LoadRange();
    // Three rounds over three bad indices make nine failed spawns but only three log lines: a
    // message is given once for each index, not once for each call.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pool->Spawn(0, {}, Quaternion::identity()), nullptr);
        EXPECT_EQ(pool->Spawn(42, {}, Quaternion::identity()), nullptr);
        EXPECT_EQ(pool->Spawn(-1, {}, Quaternion::identity()), nullptr);
    }
    EXPECT_EQ(LogLines({"ObjectPool 'Pool'", "index 0"}), 1);
    EXPECT_EQ(LogLines({"ObjectPool 'Pool'", "index 42", "no such slot"}), 1);
    EXPECT_EQ(LogLines({"ObjectPool 'Pool'", "index -1"}), 1);
}

TEST_F(KitEffects, PoolSpawnClearsTheLastFlightsMotion) {
    LoadRange();
    GameObject* bolt = pool->Spawn(kBolt, {0, 5, 0}, Quaternion::identity());
    auto* rb = bolt->GetComponent<Rigidbody>();
    // The bolt goes back to the pool while still carrying this speed. Were it kept, the three
    // frames after the second spawn would take the bolt 40 * 3 / 60 = 2 m along z, far outside the
    // tolerance below.
    rb->SetVelocity({0, 0, 40});
    Frames(3);
    pool->Return(bolt);
    GameObject* again = pool->Spawn(kBolt, {0, 5, 0}, Quaternion::identity());
    // The checks below mean something only if the very same copy came back, because rb still
    // points at the body of the first one.
    ASSERT_EQ(again, bolt);
    EXPECT_EQ(rb->velocity(), Vector3::zero());
    Frames(3);
    EXPECT_NEAR(bolt->transform().position().z, 0.0f, 1e-3f);
}

TEST_F(KitEffects, PoolSlotsThatCannotBeReadOrHaveNoPrefabAreReported) {
    std::string err;
    // Loaded through the SceneManager directly, because here the load has to fail and its error
    // text is what is checked: it must name both the field and the misspelt key.
    EXPECT_FALSE(SceneManager::LoadSceneNow("BadPoolSlot", err));
    EXPECT_NE(err.find("slots"), std::string::npos) << err;
    EXPECT_NE(err.find("unknown key 'prefb'"), std::string::npos) << err;

    Load("EmptyPoolSlot");
    // This message comes from loading the scene, before anything is spawned. Spawning from the
    // slot gives a second one with its own wording, checked below.
    EXPECT_EQ(LogLines({"ObjectPool 'Pool'", "slots item 1 has no prefab"}), 1);
    EXPECT_EQ(ObjectPoolOf()->Spawn(1, {}, Quaternion::identity()), nullptr);
    EXPECT_EQ(LogLines({"ObjectPool 'Pool'", "index 1", "no prefab"}), 1);
}

TEST_F(KitEffects, PoolInstanceIsClearedWithItsScene) {
    LoadRange();
    Destroy(&pool->gameObject());
    // The destruction is carried through by the time this frame is over. From here on the pool
    // member points at a dead object and must not be used.
    Frames(1);
    EXPECT_EQ(kit::ObjectPool::instance, nullptr);
}

// ---- impacts and marks ---------------------------------------------------------------------------

TEST_F(KitEffects, ImpactIsChosenBySurfaceTagWithTheDefaultForOthers) {
    LoadRange();
    // The slot column names the one slot that has to gain a copy; the other one must stay as it
    // was.
    struct Case {
        const char* target;
        bool melee;
        int slot;
    };
    const Case cases[] = {
        {"Plate", false, kSparks},  // "Metal"
        {"Plate", true, kPuff},     // its melee impact
        {"Wall", false, kPuff},     // untagged: the default
        {"Wall", true, kPuff},      // no melee impact of its own: the default's impact
        {"Body", false, kSparks},   // "Flesh"
    };
    for (const Case& c : cases) {
        GameObject* target = GameObject::Find(c.target);
        // No frames pass between the cases, so earlier impacts are still out. The difference from
        // these counts isolates what the current case spawned.
        const int puffs = InUse(kPuff), sparks = InUse(kSparks);
        effects->ImpactEffect(target->GetComponent<Collider>(), target->transform().position(), false, c.melee,
                              {0, 0, -1});
        EXPECT_EQ(InUse(kPuff) - puffs, c.slot == kPuff ? 1 : 0) << c.target << " melee " << c.melee;
        EXPECT_EQ(InUse(kSparks) - sparks, c.slot == kSparks ? 1 : 0) << c.target << " melee " << c.melee;
    }
    EXPECT_EQ(effects->impactsShown, 5);
}

TEST_F(KitEffects, ImpactPuffsItsParticlesAndGoesBackToThePool) {
    LoadRange();
    GameObject* wall = GameObject::Find("Wall");
    effects->ImpactEffect(wall->GetComponent<Collider>(), {0, 1, 29.5f}, false, false, {0, 0, -1});
    // Nothing has been spawned before in this scene, so the impact takes the first of the warmed
    // copies.
    GameObject* puff = pool->slots[kPuff].items[0].get();
    ASSERT_TRUE(puff->activeSelf());
    EXPECT_EQ(puff->GetComponent<ParticleSystem>()->particleCount(), 6);  // its emission rate
    // The effect faces along the surface normal passed in, here back toward negative z and away
    // from the wall.
    EXPECT_EQ(puff->transform().forward(), (Vector3{0, 0, -1}));
    // 122 frames are 2.03 s, just past the lifetime.
    Frames(60 * 2 + 2);  // effectLifetime 2 s
    EXPECT_TRUE(Pooled(puff));
}

TEST_F(KitEffects, MarksStickToStaticSurfacesOnly) {
    LoadRange();
    struct Case {
        const char* target;
        bool melee;
        bool marked;
    };
    const Case cases[] = {
        {"Wall", false, true},    // static, untagged
        {"Plate", false, true},   // static metal
        {"Crate", false, false},  // a body, even kinematic
        {"Zone", false, false},   // trigger volume
        {"Body", false, false},   // "Flesh"
        {"Pond", false, false},   // "Water"
        {"Wall", true, false},    // a blade leaves no hole
    };
    for (const Case& c : cases) {
        GameObject* target = GameObject::Find(c.target);
        const Vector3 at = target->transform().position();
        // Cast along z from five metres in front of the target's centre.
        const RaycastHit hit = Shoot(at - Vector3{0, 0, 5}, {0, 0, 1});
        // Makes sure that the ray struck the object the case is about. This has to hold for the
        // trigger volume too, otherwise its case would pass or fail because of whatever stands
        // behind it.
        ASSERT_EQ(hit.collider->gameObject().name, c.target);
        const int before = InUse(kMark);
        effects->BulletMarks(hit, c.melee);
        ASSERT_EQ(InUse(kMark) - before, c.marked ? 1 : 0) << c.target;
        if (!c.marked) continue;
        // No mark is returned during the loop, so the number out before the call is also the index
        // of the copy just taken: 0 for the wall, 1 for the plate.
        GameObject* mark = pool->slots[kMark].items[static_cast<size_t>(before)].get();
        // The mark hangs on what was hit, so it moves with that object and is destroyed with it.
        EXPECT_EQ(mark->transform().parent(), &target->transform()) << c.target;
        EXPECT_LT(Vector3::Distance(mark->transform().position(), hit.point), 0.01f);
    }
    // Of the seven cases only the shots at the wall and the plate count; refused marks do not
    // raise the counter.
    EXPECT_EQ(effects->marksShown, 2);
}

// Blood from a hit body reaches the first static surface behind it, if one is near enough.
TEST_F(KitEffects, BloodIsThrownOnAStaticSurfaceCloseBehindAHitBody) {
    LoadRange();
    struct Case {
        const char* victim;
        const char* onto;  // null: no blood
    };
    const Case cases[] = {
        {"Victim", "Wall"},      // half a metre in front of the wall
        {"Body", nullptr},       // the wall is twenty metres on
        {"CartVictim", nullptr},  // what stands behind is a body
    };
    for (const Case& c : cases) {
        const Vector3 at = GameObject::Find(c.victim)->transform().position();
        const RaycastHit hit = Shoot(at - Vector3{0, 0, 5}, {0, 0, 1});
        ASSERT_EQ(hit.collider->gameObject().name, c.victim);
        const int before = InUse(kMark);
        // The last argument is the direction of the shot, in which the blood flies on from the hit
        // point to look for a surface.
        effects->BloodSpatter(hit.collider.get(), hit.point, {0, 0, 1});
        ASSERT_EQ(InUse(kMark) - before, c.onto ? 1 : 0) << c.victim;
        if (!c.onto) continue;
        GameObject* mark = pool->slots[kMark].items[static_cast<size_t>(before)].get();
        EXPECT_EQ(mark->transform().parent(), &GameObject::Find(c.onto)->transform());
        // The wall's near face is at z 29.5, so the mark sits on the surface behind and not on the
        // victim that was hit.
        EXPECT_NEAR(mark->transform().position().z, 29.5f, 0.02f);
    }
    EXPECT_EQ(effects->spattersShown, 1);
}

TEST_F(KitEffects, MarksGoBackAfterTheirLifetimeOrGoWithTheirSurface) {
    LoadRange();
    effects->BulletMarks(Shoot({0, 1, 20}, {0, 0, 1}), false);
    effects->BulletMarks(Shoot({-6, 1, 0}, {0, 0, 1}), false);
    // Held as Ref, which turns empty when the object is destroyed; a raw pointer to the plate's
    // mark would dangle after the next line's Destroy has taken effect.
    Ref<GameObject> onWall = pool->slots[kMark].items[0].get();
    Ref<GameObject> onPlate = pool->slots[kMark].items[1].get();
    Destroy(GameObject::Find("Plate"));
    // 240 frames are 4 s, one second short of the lifetime, so the mark on the wall must still be
    // showing.
    Frames(60 * 4);
    EXPECT_TRUE(onWall->activeSelf());
    EXPECT_FALSE(onPlate);  // gone with the plate; the pool forgets it
    Frames(60 + 2);         // markLifetime 5 s
    EXPECT_TRUE(Pooled(onWall.get()));
    EXPECT_NE(pool->Spawn(kMark, {}, Quaternion::identity()), nullptr);
    // The slot held two marks. The plate's entry was dropped and the spawn above reused the one
    // from the wall, which leaves a single entry.
    EXPECT_EQ(Copies(kMark), 1);
}

// ---- tracers -----------------------------------------------------------------------------------

TEST_F(KitEffects, TracerFliesToWhatItHitsUndrawnNearTheMuzzleAndIsReturned) {
    LoadRange();
    // From z = 0 toward the wall face at z = 29.5, at 100 m/s, the first 2 m not drawn.
    effects->BulletTracers({0, 0, 1}, {0, 1, 0}, 2, 0, true);
    ASSERT_EQ(effects->tracersFlying(), 1);
    GameObject* tracer = pool->slots[kTracer].items[0].get();
    auto* line = tracer->GetComponent<LineRenderer>();
    EXPECT_FALSE(line->enabled());  // still inside the hidden stretch
    Frames(1);                      // head at 1.67 m
    EXPECT_FALSE(line->enabled());
    // Six frames in all: 6 / 60 s * 100 m/s = 10 m for the head. Position 1 of the line is the
    // head and position 0 the tail, 4 m behind it.
    Frames(5);  // head at 10 m
    ASSERT_TRUE(line->enabled());
    EXPECT_NEAR(line->GetPosition(1).z, 10, 0.01f);
    EXPECT_NEAR(line->GetPosition(0).z, 6, 0.01f);  // tracerLength 4
    // Eighteen frames in all. The tail is then only at 26 m, so the tracer is still in flight
    // although its head has arrived.
    Frames(12);                                      // head at 30 m: held at the wall
    EXPECT_NEAR(line->GetPosition(1).z, 29.5f, 0.01f);
    Frames(4);  // tail at 32.7 m: past the wall
    EXPECT_TRUE(Pooled(tracer));
    EXPECT_EQ(effects->tracersFlying(), 0);
    EXPECT_EQ(effects->tracersShown, 1);
}

TEST_F(KitEffects, TracerEndingInsideItsHiddenStretchIsNeverSpawned) {
    LoadRange();
    effects->BulletTracers({0, 0, 1}, {0, 1, 28}, 2, 0, true);  // wall 1.5 m ahead
    // Both are checked: no flight is being tracked, and no copy was taken out of the pool for it.
    EXPECT_EQ(effects->tracersFlying(), 0);
    EXPECT_EQ(InUse(kTracer), 0);
}

// ---- shells --------------------------------------------------------------------------------------

class KitShells : public KitEffects {
protected:
    // The duration is in seconds. The object is switched off before the component is added, so the
    // weapon is at no time on an active object.
    game::WeaponBehavior* Weapon(int duration) {
        // Inactive: only its settings are read.
        GameObject* g = World::Get().CreateGameObject("Rifle");
        g->SetActive(false);
        auto* w = g->AddComponent<game::WeaponBehavior>();
        w->shellDuration = duration;
        return w;
    }
};

TEST_F(KitShells, ShellGoesBackToThePoolAfterTheWeaponsShellDuration) {
    LoadRange();
    game::WeaponBehavior* rifle = Weapon(2);
    GameObject* shell = pool->Spawn(kShell, {0, 1, 0}, Quaternion::identity());
    auto* ejected = shell->GetComponent<kit::EjectedShell>();
    // The test does the weapon's part here, filling in the shell's fields first and calling
    // InitializeShell last.
    ejected->weapon = rifle;
    ejected->rb = shell->GetComponent<Rigidbody>();
    ejected->poolIndex = kShell;
    ejected->InitializeShell();
    // 114 frames are 1.9 s, still within the 2 s; the 8 frames further on make it 2.03 s.
    Frames(60 * 2 - 6);
    EXPECT_TRUE(shell->activeSelf());
    EXPECT_GT(ejected->rb->angularVelocity().magnitude(), 0.0f);  // spun
    Frames(8);
    EXPECT_TRUE(Pooled(shell));
}

// poolIndex is deliberately not set here, unlike in the test above. With no slot to go back to,
// the shell is removed from the world, which shows as the Ref turning empty.
TEST_F(KitShells, ShellWithoutAPoolIndexIsDestroyed) {
    LoadRange();
    game::WeaponBehavior* rifle = Weapon(1);
    Ref<GameObject> shell = pool->Spawn(kShell, {0, 1, 0}, Quaternion::identity());
    auto* ejected = shell->GetComponent<kit::EjectedShell>();
    ejected->weapon = rifle;
    ejected->InitializeShell();
    Frames(62);
    EXPECT_FALSE(shell);
}

// ---- projectiles ----------------------------------------------------------------------------------

class KitProjectiles : public KitEffects {
protected:
    // Slot 1 holds the projectile in ProjectileRange; kPuff belongs to the other scene. The bolt
    // is turned to point along its velocity, and the speed is given last, once its state has been
    // set up.
    kit::Projectile* Launch(Vector3 from, Vector3 velocity, float damageAdd = 0) {
        GameObject* g = pool->Spawn(1, from, Quaternion::LookRotation(velocity));
        auto* p = g->GetComponent<kit::Projectile>();
        p->InitializeProjectile();
        p->damageAdd = damageAdd;
        p->objectPoolIndex = 1;
        g->GetComponent<Rigidbody>()->SetVelocity(velocity);
        return p;
    }
};

TEST_F(KitProjectiles, BoltStrikesAHitZoneSticksAndGoesBackAfterItsLifetime) {
    LoadRange("ProjectileRange");
    auto* health = Find<kit::CharacterHealth>("Npc");
    kit::Projectile* bolt = Launch({0, 1.2f, 0}, {0, 0, 40}, 5);
    // At 40 m/s the 9.8 m to the chest take about 15 frames, so the bolt has long struck when
    // these 30 are over.
    Frames(30);
    // The zone doubles the damage: (10 + 5) * 2 = 30 leaves 70 of the 100 hit points.
    EXPECT_FLOAT_EQ(health->hitPoints, 100 - (10 + 5) * 2);  // damage + damageAdd, through the zone
    EXPECT_TRUE(bolt->stuck);
    EXPECT_FALSE(bolt->flying);
    // The bolt hangs on the struck zone's own object and not on the character's root, so it
    // follows that part of the body.
    EXPECT_EQ(bolt->transform().parent(), &GameObject::Find("Npc/Chest")->transform());
    EXPECT_TRUE(bolt->GetComponent<Rigidbody>()->isKinematic);
    EXPECT_NEAR(bolt->transform().position().z, 9.8f, 0.05f);  // at the chest's front face
    Frames(30);
    EXPECT_FLOAT_EQ(health->hitPoints, 70);  // struck once
    // 30 + 30 + 122 frames are 3.03 s. The time counts from the launch, not from the moment the
    // bolt stuck.
    Frames(60 * 2 + 2);                      // lifetime 3 s from launch
    EXPECT_TRUE(Pooled(&bolt->gameObject()));
}

TEST_F(KitProjectiles, BoltStrikesACharacterBodyOrDropsFromOneItKills) {
    LoadRange("ProjectileRange");
    kit::Projectile* bolt = Launch({10, 1, 0}, {0, 0, 40});
    kit::Projectile* other = Launch({15, 1, 0}, {0, 0, 40});
    Frames(30);
    // Struck on the body itself there is no zone to multiply the damage, so the plain 10 are taken
    // from 100.
    EXPECT_FLOAT_EQ(Find<kit::CharacterHealth>("Dummy")->hitPoints, 90);
    EXPECT_TRUE(bolt->stuck);
    EXPECT_EQ(bolt->transform().parent(), &GameObject::Find("Dummy")->transform());

    // Without a ragdoll the dead body is deactivated; the bolt is not taken along with it.
    auto* weakling = GameObject::Find("Weakling");
    // The lookup by name comes back empty because the body has been deactivated, and that is how
    // the kill is recognised here.
    EXPECT_EQ(weakling, nullptr);
    EXPECT_FALSE(other->stuck);
    EXPECT_TRUE(other->falling);
    EXPECT_TRUE(other->gameObject().activeInHierarchy());
}

TEST_F(KitProjectiles, BoltBreaksAPropAndDropsInsteadOfSticking) {
    LoadRange("ProjectileRange");
    auto* crate = Find<kit::BreakableProp>("Crate");
    kit::Projectile* bolt = Launch({5, 1.2f, 0}, {0, 0, 40});
    Frames(30);
    EXPECT_TRUE(crate->broken);
    EXPECT_FALSE(bolt->stuck);
    EXPECT_TRUE(bolt->falling);
    EXPECT_EQ(bolt->transform().parent(), nullptr);
    // Taken after the strike, so the drop measured below belongs to the half second that follows.
    const float y = bolt->transform().position().y;
    Frames(30);
    EXPECT_LT(bolt->transform().position().y, y - 0.5f);  // dropping
}

TEST_F(KitProjectiles, BoltPassesThroughTriggerVolumes) {
    LoadRange("ProjectileRange");
    kit::Projectile* bolt = Launch({-5, 1.2f, 0}, {0, 0, 40});
    Frames(30);
    // Has to be an ASSERT: struckObject is read on the next line and is set only by a strike.
    ASSERT_TRUE(bolt->stuck);
    EXPECT_EQ(bolt->struckObject->name, "Board");
}

TEST_F(KitProjectiles, BoltIsHiddenForItsVisibleDelayAndResetWhenReused) {
    LoadRange("ProjectileRange");
    kit::Projectile* bolt = Launch({0, 20, 0}, {0, 0, 40});
    // Set after the launch, so the bolt has to look at it during flight. 0.2 s are 12 frames:
    // after 6 it is still hidden, after 14 it shows.
    bolt->visibleDelay = 0.2f;
    auto* look = bolt->GetComponent<Renderer>();
    Frames(6);
    EXPECT_FALSE(look->enabled());
    Frames(8);
    EXPECT_TRUE(look->enabled());

    // Released from a dead body, then reused: its flight state starts over.
    bolt->falling = true;
    bolt->gameObject().tag = "Usable";
    pool->Return(&bolt->gameObject());
    kit::Projectile* again = Launch({0, 20, 0}, {0, 0, 40});
    ASSERT_EQ(again, bolt);
    EXPECT_FALSE(again->falling);
    EXPECT_TRUE(again->flying);
    EXPECT_EQ(again->gameObject().tag, "Untagged");
    EXPECT_FLOAT_EQ(again->damageAdd, 0);
}

// ---- grenades ------------------------------------------------------------------------------------

class KitGrenades : public KitEffects {
protected:
    // The fuse runs from the spawn, so fuseTime can still be changed by the caller as long as no
    // frame has passed. In PropsYard slot 1 is the grenade.
    kit::TimedGrenade* Throw(Vector3 at) {
        GameObject* g = pool->Spawn(1, at, Quaternion::identity());
        auto* grenade = g->GetComponent<kit::TimedGrenade>();
        grenade->objectPoolIndex = 1;
        return grenade;
    }
};

TEST_F(KitGrenades, GrenadeGoesOffAtItsFuseAndHurtsOnlyWhatIsInItsRadius) {
    LoadRange("PropsYard");
    auto* near = Find<kit::CharacterHealth>("Guard");  // 2.5 m away
    auto* far = Find<kit::CharacterHealth>("Lookout");  // 14.5 m away
    auto* bottle = Find<kit::BreakableProp>("Bottle");   // 2 m away
    kit::TimedGrenade* grenade = Throw({-20, 1, -2.5f});
    grenade->fuseTime = 1.5f;  // the weapon sets it after the spawn
    // 84 frames are 1.4 s, just short of the 1.5 s fuse; the 8 frames further on make it 1.53 s.
    Frames(84);
    EXPECT_FLOAT_EQ(near->hitPoints, 100);
    EXPECT_FALSE(bottle->broken);
    EXPECT_TRUE(grenade->gameObject().activeSelf());
    Frames(8);
    EXPECT_FLOAT_EQ(near->hitPoints, 60);
    EXPECT_FLOAT_EQ(far->hitPoints, 100);
    EXPECT_TRUE(bottle->broken);
    EXPECT_TRUE(Pooled(&grenade->gameObject()));
    EXPECT_EQ(effects->explosionsShown, 1);
}

TEST_F(KitGrenades, ReusedGrenadeGetsAFreshFuse) {
    LoadRange("PropsYard");
    kit::TimedGrenade* grenade = Throw({100, 1, 100});
    grenade->objectPoolIndex = 0;  // as the weapon leaves it: it goes back to the slot it came from
    // 62 frames are just over a second, enough for the fuse the prefab comes with, as this test
    // sets none.
    Frames(62);
    ASSERT_TRUE(Pooled(&grenade->gameObject()));
    ASSERT_EQ(Throw({100, 1, 100}), grenade);
    // Time left over from the first flight would set the grenade off at once. Still being active
    // after 50 frames, it must have started counting anew.
    Frames(50);
    EXPECT_TRUE(grenade->gameObject().activeSelf());
    Frames(12);
    EXPECT_TRUE(Pooled(&grenade->gameObject()));
    EXPECT_EQ(effects->explosionsShown, 2);
}

} // namespace
