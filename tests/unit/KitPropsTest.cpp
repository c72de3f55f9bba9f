// The kit's prop receivers (breakable, falling, mine charge), dead bodies, and the NPC's brain and
// navigation agent.
#include <filesystem>
#include <string>
#include <vector>

#include "KitTestSupport.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Rigidbody.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Value.h"
#include "platform/kit/BreakableProp.h"
#include "platform/kit/CharacterHealth.h"
#include "platform/kit/DeadBody.h"
#include "platform/kit/FallingProp.h"
#include "platform/kit/ImpactEffects.h"
#include "platform/kit/MineCharge.h"
#include "platform/kit/NavAgent.h"
#include "platform/kit/NpcBrain.h"

using namespace engine;
using kittest::Find;

namespace {

// Each test loads the PropsYard scene anew and finds its props by name, so hit points and
// distances in the checks below have to match that scene.
class KitProps : public kittest::KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        Assets::SetRoot(std::filesystem::path(LONGSHOT_SOURCE_DIR) / "tests/fixtures/effects");
        Load("PropsYard");
    }
    /// Damage the way a data binding or message delivers it.
    static void Hit(const char* object, float damage) {
        // SendMessage returns false when nothing on the object takes the message, so a misspelt
        // handler fails here instead of passing as no damage. The ASSERT leaves only this helper;
        // the test goes on.
        ASSERT_TRUE(GameObject::Find(object)->SendMessage("ApplyDamage", Value(damage))) << object;
    }
    static int Named(const std::string& name) {
        int n = 0;
        // The true counts inactive objects too, so a second copy cannot hide by being switched
        // off.
        World::Get().ForEachObject([&](GameObject& g) { n += g.name == name; }, true);
        return n;
    }
};

TEST_F(KitProps, BreakablePropBreaksOnceIntoItsBrokenTemplate) {
    auto* jar = Find<kit::BreakableProp>("Jar");
    Ref<GameObject> jarObj = &jar->gameObject();
    // The jar has 20 hit points: the first 15 leave 5, and the second 15 take it past zero.
    Hit("Jar", 15);
    EXPECT_FALSE(jar->broken);
    Hit("Jar", 15);
    EXPECT_TRUE(jar->broken);
    EXPECT_FALSE(jarObj->activeSelf());
    ASSERT_TRUE(jar->brokenCopy);
    EXPECT_TRUE(jar->brokenCopy->activeSelf());
    EXPECT_EQ(jar->brokenCopy->transform().position(), (Vector3{0, 1, 0}));
    // Called on the component, because the jar is inactive by now and Hit could not find it by
    // name.
    jar->ApplyDamage(50);  // after the break: nothing more
    Frames(1);
    EXPECT_EQ(Named("Shards(Clone)"), 1);
}

TEST_F(KitProps, FallingPropDropsOnceItsHitPointsRunOut) {
    auto* lamp = Find<kit::FallingProp>("Lamp");
    auto* rb = lamp->GetComponent<Rigidbody>();
    // Of the lamp's 5 hit points 2 are taken, and it must hang still. The later 3 bring it to
    // exactly 0, which already counts as run out.
    Hit("Lamp", 2);
    Frames(30);
    EXPECT_FALSE(lamp->fallen);
    EXPECT_FLOAT_EQ(lamp->transform().position().y, 5);
    Hit("Lamp", 3);
    EXPECT_TRUE(lamp->fallen);
    EXPECT_FALSE(rb->isKinematic);
    EXPECT_TRUE(rb->useGravity);
    // Half a second of free fall is about 1.2 m, enough to go from height 5 to below 4.
    Frames(30);
    EXPECT_LT(lamp->transform().position().y, 4);
}

TEST_F(KitProps, DamageThatIsNotPositiveIsIgnoredByEveryProp) {
    // NaN compares false with everything, so a test for damage <= 0 would let it through, and
    // subtracting it would turn the hit points into NaN. All the bad hits land before the checks,
    // so any change would add up and show.
    for (float bad : {0.0f, -10.0f, std::numeric_limits<float>::quiet_NaN()}) {
        for (const char* prop : {"Jar", "Lamp", "MineA"}) Hit(prop, bad);
    }
    EXPECT_FLOAT_EQ(Find<kit::BreakableProp>("Jar")->hitPoints, 20);
    EXPECT_FLOAT_EQ(Find<kit::FallingProp>("Lamp")->hitPoints, 5);
    EXPECT_FALSE(Find<kit::MineCharge>("MineA")->detonated);
}

TEST_F(KitProps, MineDetonatesOnceHurtsItsRadiusAndSetsOffItsNeighbour) {
    auto* near = Find<kit::CharacterHealth>("Near");  // 2.5 m from A
    auto* far = Find<kit::CharacterHealth>("Far");
    auto* a = Find<kit::MineCharge>("MineA");
    auto* b = Find<kit::MineCharge>("MineB");  // 3 m from A; its blast reaches A and Near too
    // The whole chain runs inside this call: A's blast sets off B before any frame passes, so both
    // can be checked at once.
    Hit("MineA", 1);
    EXPECT_TRUE(a->detonated);
    EXPECT_TRUE(b->detonated);
    // Each blast once: A's, then B's (Near is 3.9 m from B); A is not set off again by B.
    EXPECT_FLOAT_EQ(near->hitPoints, 100 - 30 - 30);
    EXPECT_FLOAT_EQ(far->hitPoints, 100);
    EXPECT_EQ(Find<kit::ImpactEffects>("Effects")->explosionsShown, 2);
    // The mine's object is gone only after a frame, so the pointers to it are read before this and
    // not after.
    Frames(1);
    EXPECT_EQ(GameObject::Find("MineA"), nullptr);
}

TEST_F(KitProps, MineCanBeSetOffByABinding) {
    // Starting from B shows that the chain works in this direction as well, and that the message
    // needs no damage value.
    ASSERT_TRUE(GameObject::Find("MineB")->SendMessage("Detonate"));
    EXPECT_TRUE(Find<kit::MineCharge>("MineB")->detonated);
    EXPECT_TRUE(Find<kit::MineCharge>("MineA")->detonated);
}

// ---- the NPC's brain and agent -------------------------------------------------------------------

TEST_F(KitProps, BrainFindsTheAgentOnItsObject) {
    auto* brain = Find<kit::NpcBrain>("Walker");
    EXPECT_EQ(brain->Agent(), Find<kit::NavAgent>("Walker"));
    EXPECT_FALSE(kit::NpcBrain::HoldingFire());
    const auto installed = kit::GameSlots::holdNpcFire;
    kit::GameSlots::holdNpcFire = [] { return true; };
    EXPECT_TRUE(kit::NpcBrain::HoldingFire());
    // An empty slot means that fire is not held, so the brain works without a game filling it in.
    // The slot is shared by all tests, hence the restore below.
    kit::GameSlots::holdNpcFire = nullptr;
    EXPECT_FALSE(kit::NpcBrain::HoldingFire());
    kit::GameSlots::holdNpcFire = installed;
}

// A dead body that has come to rest but keeps twitching is put to sleep at the first look; one still
// drifting is put to sleep when its time is up. Either way all its bodies sleep at once, and it stays
// where it lies until something wakes it.
TEST_F(KitProps, DeadBodyIsPutToSleepOnceAtRestOrWhenItsTimeIsUp) {
    // The two frame numbers bracket the moment of sleep with 3 frames either side. checkAfter 0.5
    // s is frame 30, between 27 and 33; settleAfter 1.5 s is frame 90, between 87 and 93.
    struct Case {
        const char* what;
        Vector3 velocity, spin;
        int awakeAt, asleepAt;  // frames
    };
    const std::vector<Case> cases = {
        {"twitching in place", {0, 0, 0}, {0, 5, 0}, 27, 33},
        {"drifting", {0, 0, 1}, {0, 0, 0}, 87, 93},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetAll();
        GameObject* corpse = CreateGameObject("Corpse");
        // Kept inactive while it is put together, so the body comes to life with its limbs and
        // times already in place.
        corpse->SetActive(false);
        auto* dead = corpse->AddComponent<kit::DeadBody>();
        dead->checkAfter = 0.5f;
        dead->settleAfter = 1.5f;
        Rigidbody* limbs[2];
        for (int i = 0; i < 2; ++i) {
            GameObject* limb = CreateGameObject(i ? "Arm" : "Leg");
            limb->transform().SetParent(&corpse->transform(), false);
            limb->transform().SetLocalPosition({3.0f * static_cast<float>(i), 50, 0});
            limb->AddComponent<BoxCollider>();
            limbs[i] = limb->AddComponent<Rigidbody>();
            // With no gravity and no drag, and the limbs 3 m apart in mid-air, neither a fall nor
            // friction slows them, so it is the dead body that stops them.
            limbs[i]->useGravity = false;
            limbs[i]->drag = limbs[i]->angularDrag = 0;
        }
        corpse->SetActive(true);
        for (Rigidbody* rb : limbs) {
            // Twitching is spin without travel: 5 rad/s on the spot still counts as at rest, while
            // 1 m/s of drift does not.
            rb->SetVelocity(c.velocity);
            rb->SetAngularVelocity(c.spin);
        }
        Frames(c.awakeAt);
        for (Rigidbody* rb : limbs) EXPECT_FALSE(rb->IsSleeping());
        Frames(c.asleepAt - c.awakeAt);
        for (Rigidbody* rb : limbs) EXPECT_TRUE(rb->IsSleeping());
        EXPECT_TRUE(dead->settled);
        const Vector3 lying = limbs[0]->transform().position();
        const Quaternion turned = limbs[0]->transform().rotation();
        Frames(30);
        EXPECT_EQ(limbs[0]->transform().position(), lying);
        EXPECT_EQ(limbs[0]->transform().rotation(), turned);
        // Only one limb is pushed. It has to stay awake and move, so a body that has settled is
        // not put back to sleep straight away.
        limbs[0]->AddForce({0, 1, 0}, ForceMode::VelocityChange);
        Frames(2);
        EXPECT_FALSE(limbs[0]->IsSleeping());
        EXPECT_GT(limbs[0]->transform().position().y, lying.y);
    }
}

TEST_F(KitProps, AgentWalksOnTheGroundToItsDestinationAndStopHoldsIt) {
    auto* agent = Find<kit::NavAgent>("Walker");
    agent->SetDestination({40, 3, 10});  // a point above the ground: it walks on the ground
    Frames(60);
    Vector3 at = agent->transform().position();
    // Sixty frames are one second, so at 2 m/s the agent has gone from z 0 to z 2 of the 10 m.
    EXPECT_NEAR(at.z, 2, 0.05f);  // 2 m/s
    EXPECT_NEAR(at.x, 40, 1e-3f);
    EXPECT_NEAR(at.y, 0, 1e-3f);
    EXPECT_NEAR(agent->transform().forward().z, 1, 1e-3f);

    // Stop holds the agent but keeps its destination; no new one is set before it walks on below.
    agent->Stop();
    Frames(60);
    EXPECT_EQ(agent->transform().position(), at);
    agent->SetEnabled(false);
    // Resume on a disabled agent moves nothing yet, but it is remembered: enabling the agent is
    // then enough to send it on.
    agent->Resume();
    Frames(60);
    EXPECT_EQ(agent->transform().position(), at);
    agent->SetEnabled(true);
    // At 2 m/s the 8 m still to go take at most 4 s, so 5 s are plenty. The agent halts its
    // stopping distance short of z 10, and remainingDistance reads that same gap, not 0.
    Frames(60 * 5);
    EXPECT_NEAR(agent->remainingDistance(), agent->stoppingDistance, 1e-3f);
    EXPECT_NEAR(agent->transform().position().z, 10 - agent->stoppingDistance, 1e-3f);
}

} // namespace
