// Materials (files, properties, copies), renderers' shared and own materials, mesh renderers in
// scene data, the scene-wide render settings, and which camera is the main one.
#include <filesystem>

#include "EngineTestSupport.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/render/RenderSettings.h"

using engine::Color;
using engine::GameObject;
using engine::Material;
using engine::MeshRenderer;
using engine::Renderer;

namespace {

const std::filesystem::path kFixtures = std::filesystem::path(LONGSHOT_SOURCE_DIR) / "tests/fixtures/render";

// Points asset loading at the render fixtures and empties the material cache before and after each
// test. Materials loaded by path are shared objects, so a colour one test writes into skin1.json's
// material would otherwise still be there for the next test that loads it.
class RenderData : public enginetest::EngineTest {
protected:
    // The engine's own set-up comes first and log capture last, so lines written while the engine
    // and the assets are prepared don't count in LogLines.
    void SetUp() override {
        EngineTest::SetUp();
        Material::ClearCache();
        engine::Assets::SetRoot(kFixtures);
        engine::Assets::ClearSceneFolders();
        log_.Start();
    }
    // Undoes SetUp in reverse: capture ends before the asset root is cleared, and the base class
    // closes the engine last.
    void TearDown() override {
        log_.Stop();
        engine::Assets::SetRoot({});
        Material::ClearCache();
        EngineTest::TearDown();
    }
    // A failed load is recorded together with the loader's own message, but EXPECT doesn't end the
    // test, so the caller still receives the null.
    std::shared_ptr<Material> Load(const std::string& path) {
        std::string err;
        auto m = Material::LoadAsset(path, err);
        EXPECT_NE(m, nullptr) << err;
        return m;
    }
    // Counts the captured lines that hold both fragments, in either order. A line adds one however
    // often a fragment occurs in it, so a result of 1 means the message was logged exactly once.
    int LogLines(std::string_view a, std::string_view b) const {
        int n = 0;
        for (auto& l : log_.lines) n += l.find(a) != std::string::npos && l.find(b) != std::string::npos;
        return n;
    }
    enginetest::LogCapture log_;
};

TEST_F(RenderData, MaterialFileGivesShaderColoursFloatsAndIsShared) {
    auto m = Load("materials/skin1.json");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->name, "skin1");  // from the file name
    EXPECT_EQ(m->shader, "Standard");
    EXPECT_EQ(m->color, Color(0.5f, 0.25f, 1, 1));
    EXPECT_EQ(m->GetColor("_Color"), m->color);
    // 128 / 255 is about 0.502, so writing 0.5 here would name a different alpha.
    EXPECT_EQ(m->GetColor("_TintColor"), Color(1, 0, 0, 128 / 255.0f));
    EXPECT_FLOAT_EQ(m->GetFloat("_Glossiness"), 0.2f);
    EXPECT_EQ(m->mainTexture, "textures/skin1.png");
    EXPECT_TRUE(m->HasProperty("_MainTex"));
    EXPECT_FALSE(m->HasProperty("_EmissionColor"));
    // Compares pointers, not contents: a second load of the same path must hand back the same
    // object, which is what makes a material shared.
    EXPECT_EQ(Load("materials/skin1.json"), m);
    // A name given inside the file wins over the file name, or this would read "flash".
    EXPECT_EQ(Load("materials/flash.json")->name, "MuzzleFlash");
}

TEST_F(RenderData, MaterialFileErrorsNameTheFileAndTheFault) {
    struct Case {
        const char* path;
        const char* fault;
    };
    const std::vector<Case> cases = {
        {"materials/missing.json", "missing.json"},
        {"materials/broken_syntax.json", "broken_syntax.json:3:"},  // line of the missing comma
        {"materials/unknown_key.json", "unknown key 'colour'"},
        {"materials/bad_color.json", "'_TintColor'"},
        {"materials/bad_float.json", "'_Glossiness': expected a number"},
    };
    // Each failure must reach the caller through err and the console through one log line. For
    // missing.json the fault is itself part of the path, so that case only proves that the file is
    // named.
    for (const Case& c : cases) {
        std::string err;
        EXPECT_EQ(Material::LoadAsset(c.path, err), nullptr) << c.path;
        EXPECT_NE(err.find(std::string("Material ") + c.path), std::string::npos) << err;
        EXPECT_NE(err.find(c.fault), std::string::npos) << err;
        EXPECT_EQ(LogLines(c.path, c.fault), 1) << c.path;
    }
}

TEST_F(RenderData, MissingPropertyReadsClearAndWarnsOnce) {
    auto m = Material::Create("Glass", "Transparent");
    // The property is read twice so that the count below can tell one warning per material and
    // property from one warning per read. The answer is the clear colour both times, not a
    // failure.
    EXPECT_EQ(m->GetColor("_TintColor"), Color::clear());
    EXPECT_EQ(m->GetColor("_TintColor"), Color::clear());
    EXPECT_EQ(LogLines("Glass", "'_TintColor'"), 1);
    m->SetColor("_TintColor", Color::red());
    EXPECT_TRUE(m->HasProperty("_TintColor"));
    EXPECT_EQ(m->GetColor("_TintColor"), Color::red());
    // "_Color" and the color member are two ways to the same value, so a write through the
    // property name must show in the member.
    m->SetColor("_Color", Color::blue());
    EXPECT_EQ(m->color, Color::blue());
}

TEST_F(RenderData, MaterialGivesAnOwnCopyOnFirstUseAndSharedMaterialChangesEveryone) {
    auto skin = Load("materials/skin1.json");
    auto* a = engine::CreateGameObject("A")->AddComponent<MeshRenderer>();
    auto* b = engine::CreateGameObject("B")->AddComponent<MeshRenderer>();
    a->SetSharedMaterial(skin);
    b->SetSharedMaterial(skin);

    // The first call to material() copies the shared material and puts the copy in its place,
    // which is why sharedMaterial() on the same renderer returns the copy afterwards.
    auto own = a->material();
    EXPECT_NE(own, skin);
    EXPECT_EQ(own->name, "skin1 (Instance)");
    EXPECT_EQ(a->material(), own);  // copied once
    EXPECT_EQ(a->sharedMaterial(), own);
    own->SetColor("_TintColor", Color::green());
    EXPECT_EQ(skin->GetColor("_TintColor"), Color(1, 0, 0, 128 / 255.0f));
    EXPECT_EQ(b->sharedMaterial()->GetColor("_TintColor"), Color(1, 0, 0, 128 / 255.0f));

    // B never asked for its own copy, so it still holds the file's material and this write reaches
    // skin. A's copy keeps the colours it had when it was made.
    b->sharedMaterial()->SetColor("_Color", Color::black());
    EXPECT_EQ(skin->color, Color::black());
    EXPECT_EQ(a->material()->color, Color(0.5f, 0.25f, 1, 1));
}

TEST_F(RenderData, SetMaterialIsKeptAsOwnAndSetSharedMaterialIsCopiedOnUse) {
    auto outline = Material::Create("Outline", "Outline");
    auto* r = engine::CreateGameObject("Target")->AddComponent<MeshRenderer>();
    EXPECT_EQ(r->material(), nullptr);  // nothing to copy

    // SetMaterial hands over the object as the renderer's own, so the next material() call returns
    // that same pointer and makes no "(Instance)" copy.
    r->SetMaterial(outline);
    EXPECT_EQ(r->material(), outline);
    r->SetSharedMaterial(outline);  // already this renderer's own
    EXPECT_EQ(r->material(), outline);

    auto normal = Material::Create("Normal");
    // A shared material that isn't yet this renderer's own replaces the old one and clears its
    // claim to ownership, so the next material() call copies again.
    r->SetSharedMaterial(normal);
    EXPECT_NE(r->material(), normal);
    EXPECT_EQ(r->sharedMaterial()->name, "Normal (Instance)");
}

TEST_F(RenderData, ACloneMakesItsOwnCopyNotTheOriginals) {
    auto* r = engine::CreateGameObject("Flash")->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(Load("materials/flash.json"));
    // The original takes its own copy before the cloning, so the clone starts out holding a
    // material that already belongs to another renderer. It must copy once more instead of
    // treating that one as its own.
    auto original = r->material();
    GameObject* copy = engine::Instantiate(r->gameObject());
    auto* cr = copy->GetComponent<MeshRenderer>();
    auto cloneOwn = cr->material();
    EXPECT_NE(cloneOwn, original);
    cloneOwn->SetColor("_TintColor", Color::white());
    // The flash file's tint has alpha 0 and white has alpha 1, so a material shared between the
    // two would show here.
    EXPECT_EQ(original->GetColor("_TintColor"), Color(1, 1, 1, 0));
}

TEST_F(RenderData, MeshRenderersComeFromSceneData) {
    std::string err;
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("RenderYard", err)) << err;
    auto* body = GameObject::Find("Rifle/Body")->GetComponent<Renderer>();
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(body->materials.size(), 2u);
    EXPECT_EQ(body->materials[0]->assetPath, "materials/skin1.json");
    EXPECT_EQ(body->materials[1]->shader, "Transparent");
    auto* scope = GameObject::Find("Rifle/Scope")->GetComponent<MeshRenderer>();
    EXPECT_EQ(scope->mesh, "meshes/scope.obj");
    // Two renderers that name the same file end up with the same pointer, because scene loading
    // goes through the shared materials too.
    EXPECT_EQ(scope->sharedMaterial(), body->materials[0]);
    // Every instance a renderer's own copy; the shared file is untouched.
    const auto& own = body->MaterialInstances();
    EXPECT_NE(own[0], scope->sharedMaterial());
    EXPECT_NE(own[1]->name.find("(Instance)"), std::string::npos);

    // An unknown primitive is only logged: the load above has already succeeded. A bad material
    // file, by contrast, makes the whole load fail, as the next test shows.
    EXPECT_EQ(LogLines("Crate", "unknown primitive 'Cubee'"), 1);
    EXPECT_EQ(LogLines("Rifle", "primitive"), 0);

    // The scene's own sky, ambient light and fog.
    ASSERT_NE(engine::RenderSettings::skybox, nullptr);
    EXPECT_EQ(engine::RenderSettings::skybox->assetPath, "materials/flash.json");
    EXPECT_TRUE(engine::RenderSettings::fog);
    EXPECT_FLOAT_EQ(engine::RenderSettings::fogDensity, 0.02f);
    EXPECT_EQ(engine::RenderSettings::ambientLight, Color(0.3f, 0.3f, 0.4f, 1));
}

TEST_F(RenderData, ABadMaterialFileStopsTheSceneWithItsName) {
    std::string err;
    EXPECT_FALSE(engine::SceneManager::LoadSceneNow("RenderBroken", err));
    // The message has to lead to both places: the object in the scene that uses the material, and
    // the material file that holds the fault.
    EXPECT_NE(err.find("Wall"), std::string::npos) << err;
    EXPECT_NE(err.find("materials/unknown_key.json"), std::string::npos) << err;
}

TEST_F(RenderData, RenderSettingsResetForAFreshRun) {
    // Every value set here differs from its default, so a field that Reset passed over would fail
    // its check below.
    engine::RenderSettings::skybox = Material::Create("Night", "Skybox");
    engine::RenderSettings::fog = true;
    engine::RenderSettings::fogDensity = 0.5f;
    engine::RenderSettings::ambientLight = Color::red();
    engine::RenderSettings::Reset();
    EXPECT_EQ(engine::RenderSettings::skybox, nullptr);
    EXPECT_FALSE(engine::RenderSettings::fog);
    EXPECT_FLOAT_EQ(engine::RenderSettings::fogDensity, 0.01f);
    EXPECT_EQ(engine::RenderSettings::ambientLight, Color(0.2f, 0.2f, 0.2f, 1));
}

// The main camera is the first active, enabled camera tagged "MainCamera" in scene order, whatever
// the order the cameras were made or woke in; its answer follows tags, activation and destruction.
TEST_F(RenderData, MainCameraIsTheFirstTaggedActiveCameraInSceneOrder) {
    using engine::Camera;
    // Makes a tagged object without a camera. The cameras are added later, in an order of the
    // test's own choosing.
    auto make = [](const char* name, engine::Transform* parent) {
        GameObject* g = engine::CreateGameObject(name);
        if (parent) g->transform().SetParent(parent, false);
        g->tag = "MainCamera";
        return g;
    };
    GameObject* rig = make("Rig", nullptr);
    GameObject* later = make("Later", nullptr);
    GameObject* inner = make("Inner", &rig->transform());
    // Later gets its camera first, so picking by creation order would give laterCam. Scene order
    // is Rig, Inner, Later, which makes Inner the right answer.
    Camera* laterCam = later->AddComponent<Camera>();
    Camera* innerCam = inner->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), innerCam) << "Rig's child walks before the later root";
    Camera* rigCam = rig->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), rigCam) << "a parent before its children";
    // Only the tag of the camera's own object counts: Rig drops out, while its child Inner stays a
    // candidate.
    rig->tag = "Untagged";
    EXPECT_EQ(Camera::main(), innerCam);
    // The roots now stand as Later, Rig, so Later's camera comes before everything under Rig.
    rig->transform().SetSiblingIndex(1);
    EXPECT_EQ(Camera::main(), laterCam) << "roots reordered";
    rig->SetActive(false);
    EXPECT_EQ(Camera::main(), laterCam);
    later->GetComponent<Camera>()->SetEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr) << "Inner is under an inactive parent; Later is disabled";
    // Rig is still untagged and Later still disabled, so switching Rig on again leaves Inner as
    // the only candidate.
    rig->SetActive(true);
    EXPECT_EQ(Camera::main(), innerCam);
    // Destroying Rig takes Inner with it. Later's camera still exists but is disabled, so the
    // answer is null and not the last camera left.
    engine::World::Get().DestroyImmediate(rig);
    EXPECT_EQ(Camera::main(), nullptr);
    // Two cameras on one object: the first of its components.
    GameObject* both = make("Both", nullptr);
    Camera* first = both->AddComponent<Camera>();
    both->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), first);
}

} // namespace
