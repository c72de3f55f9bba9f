// Scene files, prefabs, references, scene changes and objects kept across loads.
#include <filesystem>
#include <fstream>

#include "EngineTestSupport.h"
#include "TestDataDir.h"
#include "platform/engine/render/Light.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Codecs.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Transform.h"

using namespace engine;
using enginetest::EngineTest;
using enginetest::Journal;
using enginetest::Plain;
using enginetest::Probe;

namespace {
const std::filesystem::path kFixtures = std::filesystem::path(LONGSHOT_SOURCE_DIR) / "tests/fixtures/engine";

// Loads scenes from the engine fixtures and keeps every console line, so tests can check what a
// failed load reported. The extra scene folders are cleared first, so one added by an earlier test
// can't supply a scene here.
class SceneTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Assets::SetRoot(kFixtures);
        Assets::ClearSceneFolders();
        sink_ = Debug::AddSink([this](LogLevel, const std::string& l) { log_.push_back(l); });
    }
    void TearDown() override {
        // The sink holds a pointer to this fixture, so it must be removed before the fixture
        // object goes away.
        Debug::RemoveSink(sink_);
        Assets::SetRoot({});
        EngineTest::TearDown();
    }
    // ASSERT_TRUE leaves only this helper, not the test that called it. After a failed load the
    // failure is recorded and the calling test carries on.
    void Load(const char* name) {
        std::string err;
        ASSERT_TRUE(SceneManager::LoadSceneNow(name, err)) << err;
    }
    std::vector<std::string> log_;
    int sink_ = 0;
};

// Gives null both when no object has that path and when the object has no T, so a test that needs
// to tell the two apart looks up the object itself.
template <class T>
T* Find(const char* path) {
    GameObject* g = GameObject::Find(path);
    return g ? g->GetComponent<T>() : nullptr;
}
} // namespace

TEST_F(SceneTest, LoadBuildsObjectsFieldsReferencesAndPrefabInstances) {
    Load("EngineA");
    Probe* root = Find<Probe>("Root");
    ASSERT_NE(root, nullptr);
    // The reference was given as text in the scene file and must have become a pointer to the
    // object that was built.
    EXPECT_EQ(root->other.get(), GameObject::Find("Root/Child"));

    GameObject* enemy = GameObject::Find("Enemy1");
    ASSERT_NE(enemy, nullptr);
    EXPECT_EQ(enemy->tag, "Enemy");
    EXPECT_EQ(enemy->transform().position(), Vector3(1, 2, 3));
    auto* ep = enemy->GetComponent<Probe>();
    EXPECT_EQ(ep->label, "enemy1");  // the instance's override
    GameObject* head = GameObject::Find("Enemy1/Body/Head");
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->layer, 13);
    EXPECT_EQ(head->GetComponent<Plain>()->speed, 7);
    // References inside the prefab point into this instance, not the template.
    EXPECT_EQ(ep->other.get(), head);
    ASSERT_EQ(ep->list.size(), 2u);
    EXPECT_EQ(ep->list[0].get(), enemy);
    EXPECT_EQ(ep->list[1].get(), GameObject::Find("Enemy1/Body"));
}

TEST_F(SceneTest, AwakeAndOnEnableRunDepthFirstAtLoadAndInactiveObjectsWait) {
    Load("EngineA");
    // Fields are set before Awake, so labels show.
    EXPECT_EQ(Entries("Awake"), (std::vector<std::string>{"root:Awake", "child:Awake", "keeper:Awake",
                                                          "enemy1:Awake", "button:Awake"}));
    // A frame is run as well, to show that the inactive object isn't merely late: none of its
    // calls arrive once the scene is running.
    Frames(1);
    EXPECT_EQ(Entries("hidden").size(), 0u);
}

TEST_F(SceneTest, InstantiateRemapsReferencesInsideTheCopy) {
    Load("EngineA");
    GameObject* enemy = GameObject::Find("Enemy1");
    GameObject* copy = Instantiate(*enemy, Vector3(5, 0, 0), Quaternion::identity());
    EXPECT_EQ(copy->name, "Enemy1(Clone)");
    auto* cp = copy->GetComponent<Probe>();
    // The copy is made from the object as it stands, so it carries the label that the scene gave
    // this instance.
    EXPECT_EQ(cp->label, "enemy1");
    // Find on the copy's own transform starts from the copy, so this compares with the copy's Head
    // and not the one under Enemy1.
    EXPECT_EQ(cp->other.get(), &copy->transform().Find("Body/Head")->gameObject());
    EXPECT_EQ(copy->transform().Find("Body/Head")->gameObject().layer, 13);
    // A reference to something outside the copied tree keeps its target.
    auto* rootProbe = Find<Probe>("Root");
    // Root refers to its own child, which lies inside the copied tree, so the reference moves to
    // the new child. Keeper, below, refers to another root and keeps pointing at it.
    GameObject* rootCopy = Instantiate(rootProbe->gameObject());
    EXPECT_EQ(rootCopy->GetComponent<Probe>()->other.get(), &rootCopy->transform().Find("Child")->gameObject());
    Probe* keeper = Find<Probe>("Keeper");
    keeper->other = GameObject::Find("Root");
    EXPECT_EQ(Instantiate(keeper->gameObject())->GetComponent<Probe>()->other.get(), GameObject::Find("Root"));
}

TEST_F(SceneTest, SceneChangeHappensAtEndOfFrameAndKeepsPersistentObjects) {
    Load("EngineA");
    Frames(1);
    GameObject* keeper = GameObject::Find("Keeper");
    DontDestroyOnLoad(keeper);
    // A Ref turns false once its object is destroyed, so it can still be asked after the scene
    // change, when a plain pointer to Root could not be used.
    Ref<GameObject> keeperRef = keeper;
    Ref<GameObject> rootRef = GameObject::Find("Root");
    // Emptied so that the counts below cover only what the scene change itself causes.
    Journal().clear();
    // LoadScene only asks for the change. The old scene is alive until the end of the frame that
    // follows, so code running in that frame can still use its objects.
    SceneManager::LoadScene("EngineB");
    EXPECT_TRUE(rootRef);
    Frames(1);
    EXPECT_FALSE(rootRef);
    EXPECT_TRUE(keeperRef);
    EXPECT_EQ(SceneManager::activeSceneName(), "EngineB");
    EXPECT_NE(GameObject::Find("Other"), nullptr);
    EXPECT_EQ(Entries("keeper:OnDestroy").size(), 0u);
    EXPECT_EQ(Entries("root:OnDestroy").size(), 1u);
    // The new scene's objects start on the next frame.
    EXPECT_EQ(Entries("b:Start").size(), 0u);
    Frames(1);
    EXPECT_EQ(Entries("b:Start").size(), 1u);
}

TEST_F(SceneTest, AsyncLoadHoldsAtNinetyPercentUntilActivationIsAllowed) {
    Load("EngineA");
    auto op = SceneManager::LoadSceneAsync("EngineB");
    op->allowSceneActivation = false;
    // Twenty frames give the load ample time, so what holds it at 0.9 is the flag. The old scene
    // remains the active one meanwhile.
    Frames(20);
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    EXPECT_FALSE(op->isDone);
    EXPECT_EQ(SceneManager::activeSceneName(), "EngineA");
    // Permission alone changes nothing at once: the switch, isDone and the full progress arrive
    // with the next frame.
    op->allowSceneActivation = true;
    Frames(1);
    EXPECT_TRUE(op->isDone);
    EXPECT_FLOAT_EQ(op->progress, 1.0f);
    EXPECT_EQ(SceneManager::activeSceneName(), "EngineB");
}

TEST_F(SceneTest, MissingOrBrokenSceneIsAConsoleErrorAndTheSceneStays) {
    Load("EngineA");
    SceneManager::LoadScene("NoSuchScene");
    Frames(1);
    SceneManager::LoadScene("EngineBroken");
    Frames(1);
    EXPECT_EQ(SceneManager::activeSceneName(), "EngineA");
    EXPECT_NE(GameObject::Find("Root"), nullptr);
    // One line for each failed load and nothing else. It is an ASSERT because the checks below
    // index into the list.
    ASSERT_EQ(log_.size(), 2u);
    EXPECT_NE(log_[0].find("NoSuchScene"), std::string::npos);
    // Names the file, the object path and the field.
    EXPECT_NE(log_[1].find("EngineBroken.json"), std::string::npos) << log_[1];
    EXPECT_NE(log_[1].find("Menu/Play"), std::string::npos) << log_[1];
    EXPECT_NE(log_[1].find("Plain.speed"), std::string::npos) << log_[1];
}

TEST_F(SceneTest, BadDataGivesAnErrorNamingWhereAndWhat) {
    struct Case {
        const char* text;
        const char* mentions;
    };
    // Each text holds one fault, paired with the part of the message that must point to it. In the
    // syntax case the stray comma stands on the second line of the text, so the message must
    // contain ":2:".
    const Case cases[] = {
        {R"({"objects": [{"name": "A", "components": [{"type": "Plain", "speed": "fast"}]}]})", "'A': field 'Plain.speed': expected a number"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Plain", "sped": 1}]}]})", "Plain has no field 'sped'"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})", "unknown component type 'Nope'"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "other": "B/C"}]}]})", "field 'Probe.other': no object 'B/C'"},
        {R"({"objects": [{"name": "A", "layer": 40}]})", "'layer'"},
        {R"({"objects": [{"name": "A", "colour": 1}]})", "unknown key 'colour'"},
        {R"({"objects": [{"prefab": "prefabs/none.json"}]})", "none.json: cannot be read"},
        {"{\"objects\": [\n  {\"name\": \"A\",}\n]}", ":2:"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "list": "x"}]}]})", "expected a list"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Light", "fields": 3}]}]})", "'fields' must be an object"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Light", "fields": {"type": "Sun"}}]}]})", "field 'Light.type'"},
    };
    const testdata::TestDataDir dir("scene-errors");
    Assets::AddSceneFolder(dir);
    for (const Case& c : cases) {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // it is loaded. Opening it again empties it, so each case replaces the one before.
        std::ofstream(dir / "Bad.json") << c.text;
        std::string err;
        EXPECT_FALSE(SceneManager::LoadSceneNow("Bad", err)) << c.text;
        EXPECT_NE(err.find("Bad.json"), std::string::npos) << err;
        EXPECT_NE(err.find(c.mentions), std::string::npos) << "got: " << err;
    }
    // Nothing from the failed builds is left behind.
    EXPECT_EQ(World::Get().objectCount(), 0u);
}

TEST_F(SceneTest, AFieldNamedTypeIsSetThroughFields) {
    const testdata::TestDataDir dir("scene-fields");
    Assets::AddSceneFolder(dir);
    // "type" next to the other keys already names the component class. Light has a field of that
    // name too, so it goes inside "fields", while intensity can stay outside because nothing
    // clashes with it.
    std::ofstream(dir / "Lit.json") << R"({"objects": [{"name": "Sun", "components": [
        {"type": "Light", "intensity": 2, "fields": {"type": "Directional"}}]}]})";
    std::string err;
    ASSERT_TRUE(SceneManager::LoadSceneNow("Lit", err)) << err;
    auto* sun = GameObject::Find("Sun")->GetComponent<Light>();
    EXPECT_EQ(sun->type, LightType::Directional);
    EXPECT_EQ(sun->intensity, 2);
}

TEST_F(SceneTest, BindingsInDataAreCheckedAtLoadAndCallTheOperation) {
    const testdata::TestDataDir dir("scene-bindings");
    Assets::AddSceneFolder(dir);
    std::ofstream(dir / "Bound.json") << R"({"objects": [
        {"name": "Target", "components": [{"type": "Probe", "label": "t"}]},
        {"name": "Source", "components": [{"type": "EventHolder",
            "onFire": [{"target": "Target", "component": "Probe", "operation": "Add", "arg": 4},
                       {"target": "Target", "component": "Probe", "operation": "Increment"}]}]}]})";
    std::string err;
    ASSERT_TRUE(SceneManager::LoadSceneNow("Bound", err)) << err;
    // Fire calls the two bindings: Add brings 4 and Increment 1, so the target's counter goes from
    // 0 to 5.
    GameObject::Find("Source")->SendMessage("Fire");
    EXPECT_EQ(Find<Probe>("Target")->counter, 5);

    // The argument's kind is checked while loading, so "four" for an int stops the scene instead
    // of failing when the event is fired.
    std::ofstream(dir / "Bound.json", std::ios::trunc) << R"({"objects": [
        {"name": "Target", "components": [{"type": "Probe"}]},
        {"name": "Source", "components": [{"type": "EventHolder",
            "onFire": [{"target": "Target", "component": "Probe", "operation": "Add", "arg": "four"}]}]}]})";
    EXPECT_FALSE(SceneManager::LoadSceneNow("Bound", err));
    EXPECT_NE(err.find("Probe.Add: expected an argument of kind int"), std::string::npos) << err;

    // Here the target object exists but lacks the component that the binding names, which also has
    // to stop the load.
    std::ofstream(dir / "Bound.json", std::ios::trunc) << R"({"objects": [
        {"name": "Target"},
        {"name": "Source", "components": [{"type": "EventHolder",
            "onFire": [{"target": "Target", "component": "Probe", "operation": "Increment"}]}]}]})";
    EXPECT_FALSE(SceneManager::LoadSceneNow("Bound", err));
    EXPECT_NE(err.find("object Target has no Probe"), std::string::npos) << err;
}

namespace {
// The test above refers to this class only by name, in scene text and through SendMessage, so it
// can stand below that test.
class EventHolder : public Behaviour {
    ENGINE_COMPONENT(EventHolder, Behaviour)
public:
    Event onFire;
    void Fire() { onFire.Invoke(); }
};
// These strings are the names that the scene data and SendMessage use, so they have to match the
// text in the bindings test.
ENGINE_REGISTER(EventHolder) { c.field("onFire", &EventHolder::onFire).op("Fire", &EventHolder::Fire); }
} // namespace

TEST_F(SceneTest, FieldsReadAndWriteAsTextThroughTheRegistry) {
    Load("EngineA");
    // Looked up by class name, this gives a plain Component, so everything below goes through the
    // field table and needs no knowledge of Probe.
    Component* p = GameObject::Find("Keeper")->GetComponent("Probe");
    const FieldInfo* counter = p->classInfo().FindField("counter");
    const FieldInfo* other = p->classInfo().FindField("other");
    const FieldInfo* enabled = p->classInfo().FindField("enabled");
    ASSERT_TRUE(counter && other && enabled);
    std::string err;
    EXPECT_TRUE(counter->setText(*p, "12", err));
    EXPECT_EQ(counter->getText(*p), "12");
    // The field is an int, so a fraction is refused rather than cut down to 12.
    EXPECT_FALSE(counter->setText(*p, "12.5", err));
    // An empty reference reads as "null", and a set one reads as the scene path that can be
    // written back.
    EXPECT_EQ(other->getText(*p), "null");
    EXPECT_TRUE(other->setText(*p, "Root/Child", err)) << err;
    EXPECT_EQ(other->getText(*p), "Root/Child");
    // Writing the text must reach the component's real state, which is why the check asks
    // enabled() and not getText.
    EXPECT_TRUE(enabled->setText(*p, "false", err));
    EXPECT_FALSE(p->enabled());
}
