/*
 * Checks when trigger callbacks arrive, and for which pairs, by stepping small scenes and
 * comparing the recorded calls. A TriggerProbe sits on the object that holds the collider and logs
 * what it is told; the tests move, disable, destroy or filter objects, run Step, then read the
 * log. Events come out of a step, never straight from a move or a disable call, so a check is
 * placed after the step that should deliver it. The number of steps matters, because an overlap
 * that lasts adds one Stay per step.
 */
#include <gtest/gtest.h>

#include "PhysicsTestSupport.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/engine/Collider.h"
#include "platform/engine/Codecs.h"
#include "platform/engine/LayerCollisions.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Rigidbody.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"

using namespace engine;

namespace {

/// Records its object's trigger callbacks as "Enter:other".
class TriggerProbe : public Behaviour {
    ENGINE_COMPONENT(TriggerProbe, Behaviour)
public:
    // Kept in order of arrival and never cleared by the probe, so a test that wants a fresh window
    // clears it itself.
    std::vector<std::string> calls;
    void OnTriggerEnter(Collider& other) override { calls.push_back("Enter:" + other.gameObject().name); }
    void OnTriggerStay(Collider& other) override { calls.push_back("Stay:" + other.gameObject().name); }
    void OnTriggerExit(Collider& other) override { calls.push_back("Exit:" + other.gameObject().name); }
};
ENGINE_REGISTER(TriggerProbe) {}

using Calls = std::vector<std::string>;

class PhysicsTrigger : public PhysicsFixture {
protected:

    /// A static trigger zone at the origin with a probe.
    static TriggerProbe* Zone(float size = 4) {
        GameObject* g = World::Get().CreateGameObject("zone");
        auto* box = g->AddComponent<BoxCollider>();
        // An edge of 4 covers -2 to 2 on each axis. Without a Rigidbody the zone is static.
        box->size = {size, size, size};
        box->isTrigger = true;
        return g->AddComponent<TriggerProbe>();
    }
    /// A small kinematic box far from the zone; the probe sits on the collider's object.
    static TriggerProbe* Mover(bool colliderOnChild) {
        GameObject* body = World::Get().CreateGameObject("mover");
        // At x = 20 the box is far outside the zone, so an overlap begins when a test moves it in.
        body->transform().SetPosition({20, 0, 0});
        body->AddComponent<Rigidbody>()->isKinematic = true;
        GameObject* holder = body;
        if (colliderOnChild) {
            holder = World::Get().CreateGameObject("part");
            holder->transform().SetParent(&body->transform(), false);
        }
        holder->AddComponent<BoxCollider>()->size = {0.2f, 0.2f, 0.2f};  // fits inside the zone: no contact
        // The probe goes where the collider is: with a child collider the other side is told
        // "part", not "mover".
        return holder->AddComponent<TriggerProbe>();
    }
    // Climbs to the topmost parent, so a test can move the whole mover whether its probe sits on
    // the body or on the child.
    static Transform& Root(TriggerProbe* p) {
        Transform* t = &p->transform();
        while (t->parent()) t = t->parent();
        return *t;
    }
};

TEST_F(PhysicsTrigger, EnterOnceStayEachStepExitOnSeparationOnBothSides) {
    for (bool onChild : {false, true}) {
        ResetAll();
        SCOPED_TRACE(onChild ? "collider on a child of the body" : "collider on the body");
        TriggerProbe* zone = Zone();
        TriggerProbe* mover = Mover(onChild);
        const std::string name = onChild ? "part" : "mover";
        Step();
        EXPECT_TRUE(zone->calls.empty());
        Root(mover).SetPosition({0, 0, 0});  // a teleport is picked up at the next step
        Step(3);
        Root(mover).SetPosition({20, 0, 0});
        Step(2);
        // Three steps inside give Enter, Stay, Stay, as the step that enters sends no Stay of its
        // own. Of the two steps outside, the first gives Exit and the second nothing.
        EXPECT_EQ(zone->calls, (Calls{"Enter:" + name, "Stay:" + name, "Stay:" + name, "Exit:" + name}));
        EXPECT_EQ(mover->calls, (Calls{"Enter:zone", "Stay:zone", "Stay:zone", "Exit:zone"}));
    }
}

TEST_F(PhysicsTrigger, FallingBodyPassesThroughAZone) {
    // The zone covers y from -1 to 1, so the ball starting at y = 3 is clear of it at first.
    TriggerProbe* zone = Zone(2);
    GameObject* ball = World::Get().CreateGameObject("ball");
    ball->transform().SetPosition({0, 3, 0});
    ball->AddComponent<Rigidbody>();
    ball->AddComponent<SphereCollider>()->radius = 0.25f;
    // 100 steps of 0.02 s are 2 s of falling; the last call being an Exit shows that this is long
    // enough to leave the zone.
    Step(100);
    // Enter, one Stay and Exit are the least that counts as passing through. The assert also
    // guards front() and back() against an empty list.
    ASSERT_GE(zone->calls.size(), 3u);
    EXPECT_EQ(zone->calls.front(), "Enter:ball");
    EXPECT_EQ(zone->calls.back(), "Exit:ball");
    // Writing the bound as i + 1 < size leaves out the last entry without subtracting from an
    // unsigned size.
    for (size_t i = 1; i + 1 < zone->calls.size(); ++i) EXPECT_EQ(zone->calls[i], "Stay:ball");
}

// Four ways an overlap can end without the bodies moving apart. The first two take effect in
// place, the other two go through the destroy queue.
enum class End { DisableCollider, DeactivateObject, DestroyCollider, DestroyObject };

TEST_F(PhysicsTrigger, EndingAColliderEndsItsOverlapsWithOneExit) {
    for (End end : {End::DisableCollider, End::DeactivateObject, End::DestroyCollider, End::DestroyObject}) {
        ResetAll();
        SCOPED_TRACE(int(end));
        TriggerProbe* zone = Zone();
        TriggerProbe* mover = Mover(false);
        mover->transform().SetPosition({0, 0, 0});
        Step();
        ASSERT_EQ(zone->calls, (Calls{"Enter:mover"}));
        auto* box = mover->GetComponent<BoxCollider>();
        switch (end) {
        case End::DisableCollider: box->SetEnabled(false); break;
        case End::DeactivateObject: mover->gameObject().SetActive(false); break;
        case End::DestroyCollider: Destroy(box); break;
        case End::DestroyObject: Destroy(&mover->gameObject()); break;
        }
        if (end == End::DisableCollider || end == End::DeactivateObject) {
            // The Exit must wait for the next step, so game code is not called back while it is
            // still inside its own disable call.
            EXPECT_EQ(zone->calls.size(), 1u) << "not from inside the disable call";
        }
        // Carries out the queued destroys; the two disable cases have nothing queued. After this
        // the test reads the zone's probe alone, since the mover may be gone.
        World::Get().FlushDestroyQueue();
        // The second step would show an Exit that was sent twice.
        Step(2);
        EXPECT_EQ(zone->calls, (Calls{"Enter:mover", "Exit:mover"}));
    }
}

TEST_F(PhysicsTrigger, StaticCollidersRaiseNoEventsAndIgnoredPairsNone) {
    TriggerProbe* zone = Zone();
    // The wall overlaps the zone, but both are static and so raise nothing. It stays in place to
    // the end, so the last check also shows that it was never reported.
    GameObject* wall = World::Get().CreateGameObject("wall");
    wall->AddComponent<BoxCollider>();
    TriggerProbe* mover = Mover(false);
    mover->transform().SetPosition({0, 0, 0});
    // Set before the first step, so the pair never gets to start an overlap.
    Physics::IgnoreCollision(*zone->GetComponent<BoxCollider>(), *mover->GetComponent<BoxCollider>());
    Step(3);
    EXPECT_TRUE(zone->calls.empty());
    EXPECT_TRUE(mover->calls.empty());
    // Passing false lifts the ignore. The overlap that was there all along then arrives as a
    // normal Enter, although nothing moved.
    Physics::IgnoreCollision(*zone->GetComponent<BoxCollider>(), *mover->GetComponent<BoxCollider>(), false);
    Step();
    EXPECT_EQ(zone->calls, (Calls{"Enter:mover"}));
}


// The player's mission trigger: a kinematic body on its own layer whose row meets only the level's
// volumes. Shells and ragdoll parts falling through it reach no one; the volume sees the player.
TEST_F(PhysicsTrigger, ALayerRowKeepsSmallBodiesAwayFromThePlayersTrigger) {
    constexpr int kSensor = 10, kVolume = 11, kShell = 2, kRagdoll = 9;
    GameObject* rows = World::Get().CreateGameObject("physics");
    auto* sensorRow = rows->AddComponent<LayerCollisions>();
    sensorRow->layer = kSensor;
    // The row lists the layers that its own layer meets; with kVolume alone in it, kSensor ignores
    // the rest.
    sensorRow->collidesWith = {kVolume};
    // Called by hand so that the row is in force for the checks right below, before any step has
    // run.
    sensorRow->Awake();
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(kSensor, kShell));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(kSensor, kVolume));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(kShell, kVolume)) << "only the row's own layer changes";

    // The player has neither body nor collider; the kinematic body is on its child, so moving the
    // player has to carry that body along.
    GameObject* player = World::Get().CreateGameObject("player");
    player->transform().SetPosition({20, 0, 0});
    GameObject* sensor = World::Get().CreateGameObject("sensor");
    sensor->layer = kSensor;
    sensor->transform().SetParent(&player->transform(), false);
    sensor->AddComponent<Rigidbody>()->isKinematic = true;
    auto* capsule = sensor->AddComponent<CapsuleCollider>();
    capsule->isTrigger = true;
    auto* seen = sensor->AddComponent<TriggerProbe>();
    TriggerProbe* zone = Zone();
    zone->gameObject().layer = kVolume;

    player->transform().SetPosition({0, 0, 0});  // the body under the moving player follows it
    Step(2);
    EXPECT_EQ(seen->calls, (Calls{"Enter:zone", "Stay:zone"}));

    // Drops a tiny sphere from y = 3 straight through the sensor at the origin. Its layer is set
    // before body and collider are added.
    auto drop = [](const char* name, int layer) {
        GameObject* g = World::Get().CreateGameObject(name);
        g->layer = layer;
        g->transform().SetPosition({0, 3, 0});
        g->AddComponent<Rigidbody>();
        g->AddComponent<SphereCollider>()->radius = 0.05f;
    };
    drop("shell", kShell);
    drop("hand", kRagdoll);
    seen->calls.clear();
    Step(60);
    // A shell or hand that reached the sensor would leave an Enter with its own name here; the
    // zone's Stay calls go on as before.
    for (const std::string& c : seen->calls) EXPECT_EQ(c, "Stay:zone");

    Destroy(rows);  // the scene that set the row unloads: the layer meets everything again
    World::Get().FlushDestroyQueue();
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(kSensor, kShell));
    drop("shell2", kShell);
    seen->calls.clear();
    Step(60);
    // Searched for rather than compared as a whole list, because the zone's Stay calls are mixed
    // in.
    EXPECT_NE(std::find(seen->calls.begin(), seen->calls.end(), "Enter:shell2"), seen->calls.end());
}

} // namespace
