// Callback order, activation, destruction and per-kind dispatch of the frame loop.
#include <functional>

#include "EngineTestSupport.h"
#include "platform/engine/Codecs.h"
#include "platform/engine/Transform.h"

using namespace engine;
using enginetest::EngineTest;
using enginetest::Journal;
using enginetest::Probe;

namespace {
// Runs a hook in Update, so tests can change the world in the middle of a pass.
class Hook : public Behaviour {
    ENGINE_COMPONENT(Hook, Behaviour)
public:
    std::function<void(Hook&)> onUpdate;
    void Update() override {
        if (onUpdate) onUpdate(*this);
    }
};
ENGINE_REGISTER(Hook) {}

// Destroys another object from its own OnDestroy, as a pool does with what it lent out.
class TakesOtherDown : public Behaviour {
    ENGINE_COMPONENT(TakesOtherDown, Behaviour)
public:
    Ref<GameObject> other;
    void OnDestroy() override {
        if (other) World::Get().DestroyImmediate(other.get());
    }
};
ENGINE_REGISTER(TakesOtherDown) {}

Probe* AddProbe(GameObject* g, const std::string& label) {
    auto* p = g->AddComponent<Probe>();
    p->label = label;
    return p;
}
} // namespace

TEST_F(EngineTest, CallbackOrderAcrossTheFirstFrames) {
    GameObject* g = CreateGameObject("a");
    Journal().clear();
    AddProbe(g, "a");  // label is set after Awake/OnEnable, so they log as "probe"
    Frames(1);         // 1/60 s: no fixed step yet
    Frames(1);         // 2/60 s passes 0.02: one fixed step, before Update
    EXPECT_EQ(Entries(), (std::vector<std::string>{"probe:Awake", "probe:OnEnable", "a:Start", "a:Update",
                                                   "a:LateUpdate", "a:FixedUpdate", "a:Update", "a:LateUpdate"}));
}

TEST_F(EngineTest, ObjectsInAFrameRunInSceneOrder) {
    GameObject* first = CreateGameObject("first");
    GameObject* second = CreateGameObject("second");
    AddProbe(second, "s");
    AddProbe(first, "f");
    Journal().clear();
    Frames(1);
    // Order is scene order: the component added later to an earlier object still follows its
    // creation, so "s" (created first) leads.
    EXPECT_EQ(Entries("Update"), (std::vector<std::string>{"s:Update", "f:Update", "s:LateUpdate", "f:LateUpdate"}));
}

TEST_F(EngineTest, InactiveObjectAwakesOnFirstActivation) {
    GameObject* g = CreateGameObject("g");
    g->SetActive(false);
    Journal().clear();
    AddProbe(g, "g");
    Frames(2);
    EXPECT_TRUE(Entries().empty());
    g->SetActive(true);
    Frames(1);
    EXPECT_EQ(Entries("g:").front(), "g:Awake");
    EXPECT_EQ(Entries("Start").size(), 1u);
    g->SetActive(false);
    g->SetActive(true);
    Frames(1);
    EXPECT_EQ(Entries("Awake").size(), 1u);
    EXPECT_EQ(Entries("Start").size(), 1u);
    EXPECT_EQ(Entries("g:OnEnable").size(), 2u);
    EXPECT_EQ(Entries("g:OnDisable").size(), 1u);
}

TEST_F(EngineTest, DisabledBehaviourGetsNoUpdateButWasAwoken) {
    GameObject* g = CreateGameObject("g");
    Probe* p = AddProbe(g, "g");
    p->SetEnabled(false);
    Journal().clear();
    Frames(3);
    EXPECT_TRUE(Entries("Update").empty());
    p->SetEnabled(true);
    Frames(1);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"g:OnEnable", "g:Start", "g:Update", "g:LateUpdate"}));
}

TEST_F(EngineTest, ComponentEnabledDuringUpdateStartsNextFrame) {
    GameObject* host = CreateGameObject("host");
    Probe* late = nullptr;
    auto* hook = host->AddComponent<Hook>();
    hook->onUpdate = [&](Hook& h) {
        if (!late) late = AddProbe(&h.gameObject(), "late");
    };
    Frames(1);
    Journal().clear();
    Frames(1);
    EXPECT_EQ(Entries("late:"), (std::vector<std::string>{"late:Start", "late:Update", "late:LateUpdate"}));
    (void)late;
}

TEST_F(EngineTest, ObjectDisabledMidPassIsSkippedThatFrame) {
    GameObject* a = CreateGameObject("a");
    GameObject* b = CreateGameObject("b");
    auto* hook = a->AddComponent<Hook>();
    AddProbe(b, "b");
    Frames(1);
    hook->onUpdate = [&](Hook&) { b->SetActive(false); };
    Journal().clear();
    Frames(1);
    // Frame 2 holds the first fixed step, before Update.
    EXPECT_EQ(Entries(), (std::vector<std::string>{"b:FixedUpdate", "b:OnDisable"}));
}

TEST_F(EngineTest, DestroyTakesEffectAtEndOfFrameAndRefsReadNull) {
    GameObject* g = CreateGameObject("g");
    GameObject* child = CreateGameObject("child");
    child->transform().SetParent(&g->transform());
    AddProbe(g, "g");
    AddProbe(child, "c");
    Ref<GameObject> ref = g;
    Ref<Probe> childProbe = child->GetComponent<Probe>();
    Frames(1);
    Journal().clear();
    auto* hook = CreateGameObject("killer")->AddComponent<Hook>();
    hook->onUpdate = [&](Hook& h) {
        if (ref) Destroy(ref.get());
        h.onUpdate = nullptr;
        EXPECT_TRUE(ref);  // still there for the rest of the frame
    };
    Frames(1);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(childProbe);
    // The frame ran on (LateUpdate), then every OnDisable before any OnDestroy.
    EXPECT_EQ(Entries(), (std::vector<std::string>{"g:FixedUpdate", "c:FixedUpdate", "g:Update", "c:Update", "g:LateUpdate", "c:LateUpdate", "g:OnDisable",
                                                   "c:OnDisable", "g:OnDestroy", "c:OnDestroy"}));
}

TEST_F(EngineTest, TimedDestroyWaitsScaledTime) {
    GameObject* g = CreateGameObject("g");
    Ref<GameObject> ref = g;
    Destroy(g, 0.5f);
    Frames(29);
    EXPECT_TRUE(ref);
    Time::timeScale = 0;
    Frames(60);
    EXPECT_TRUE(ref);
    Time::timeScale = 1;
    Frames(2);
    EXPECT_FALSE(ref);
}

TEST_F(EngineTest, NoFixedStepWhileTimeIsStopped) {
    GameObject* g = CreateGameObject("g");
    AddProbe(g, "g");
    Frames(1);
    Time::timeScale = 0;
    Journal().clear();
    Frames(30);
    EXPECT_TRUE(Entries("FixedUpdate").empty());
    EXPECT_EQ(Entries("g:Update").size(), 30u);
    Time::timeScale = 1;
    Frames(60);
    EXPECT_EQ(Entries("FixedUpdate").size(), 50u);  // one second at 0.02 s per step
}

// However long the frame or large the time scale, a frame runs a bounded number of physics steps
// and advances game time by at most the maximum delta.
TEST_F(EngineTest, AFrameAdvancesGameTimeByAtMostTheMaximumDelta) {
    struct Case {
        double realDelta;
        float timeScale;
        double gameDelta;
        size_t fixedSteps;
    };
    const std::vector<Case> cases = {
        {1.0 / 60, 1, 1.0 / 60, 0},  // an ordinary frame: the first step is due at 0.02 s
        {1.0 / 60, 2, 2.0 / 60, 1},
        {1.0 / 60, 100000, 1.0 / 3, 16},
        {10000, 1, 1.0 / 3, 16},
        {1, 0.5f, 1.0 / 6, 8},
    };
    GameObject* g = CreateGameObject("g");
    AddProbe(g, "g");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timeScale);
        Engine::ResetClocks();
        Time::timeScale = c.timeScale;
        Journal().clear();
        Engine::Frame(c.realDelta);
        EXPECT_NEAR(Time::time, c.gameDelta, 1e-6);
        EXPECT_EQ(Entries("FixedUpdate").size(), c.fixedSteps);
    }
    Time::timeScale = 1;
}

TEST_F(EngineTest, TriggerAndBehaviourFindingByTagAndPath) {
    GameObject* canvas = CreateGameObject("Canvas");
    GameObject* pause = CreateGameObject("Pause");
    pause->transform().SetParent(&canvas->transform());
    pause->tag = "Menu";
    EXPECT_EQ(GameObject::Find("Canvas/Pause"), pause);
    EXPECT_EQ(GameObject::Find("Pause"), pause);
    EXPECT_EQ(GameObject::Find("Other/Pause"), nullptr);
    EXPECT_EQ(GameObject::FindWithTag("Menu"), pause);
    canvas->SetActive(false);
    EXPECT_EQ(GameObject::Find("Pause"), nullptr);  // active objects only
    EXPECT_EQ(GameObject::FindWithTag("Menu"), nullptr);
}

TEST_F(EngineTest, SendMessageUpwardsReachesAncestorsAndToleratesNoReceiver) {
    GameObject* root = CreateGameObject("root");
    GameObject* leaf = CreateGameObject("leaf");
    leaf->transform().SetParent(&root->transform());
    auto* rp = AddProbe(root, "r");
    EXPECT_TRUE(leaf->SendMessageUpwards("Add", 5));
    EXPECT_EQ(rp->counter, 5);
    EXPECT_FALSE(leaf->SendMessageUpwards("NoSuchOperation"));
}

TEST_F(EngineTest, SetParentKeepsWorldPose) {
    GameObject* p = CreateGameObject("p");
    p->transform().SetPosition({10, 0, 0});
    p->transform().SetRotation(Quaternion::Euler(0, 90, 0));
    GameObject* c = CreateGameObject("c");
    c->transform().SetPosition({10, 0, 5});
    c->transform().SetParent(&p->transform(), true);
    EXPECT_NEAR(c->transform().position().z, 5, 1e-4);
    EXPECT_NEAR(c->transform().localPosition().x, -5, 1e-4);  // +z in world is -x in the turned parent
    p->transform().SetPosition({0, 0, 0});
    EXPECT_NEAR(c->transform().position().x, 0, 1e-4);
    EXPECT_NEAR(c->transform().position().z, 5, 1e-4);
}

TEST_F(EngineTest, ResetSurvivesARootThatDestroysALaterRoot) {
    GameObject* first = World::Get().CreateGameObject("First");
    GameObject* second = World::Get().CreateGameObject("Second");
    first->AddComponent<TakesOtherDown>()->other = second;
    Engine::Frame(0.02);
    World::Get().Reset();  // must not destroy Second twice
    EXPECT_EQ(GameObject::Find("Second"), nullptr);
}
