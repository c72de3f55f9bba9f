// The glTF loader and the posing of skinned models: the committed soldier against hand-computed
// bone positions, and small hand-made files for the accessor and handedness rules.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "EngineTestSupport.h"
#include "TestDataDir.h"
#include "platform/engine/Animation.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Physics.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Collider.h"
#include "platform/engine/render/FoliageScatter.h"
#include "platform/engine/render/Model.h"
#include "platform/engine/render/SkinnedMeshRenderer.h"

// As the engine builds the loader: no image codecs of its own.
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>

namespace fs = std::filesystem;
using namespace engine;

namespace {

const fs::path kAssets = fs::path(LONGSHOT_SOURCE_DIR) / "assets";

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps) << a << " vs " << b;
    EXPECT_NEAR(a.y, b.y, eps) << a << " vs " << b;
    EXPECT_NEAR(a.z, b.z, eps) << a << " vs " << b;
}

TEST(Model, SoldierKneeSwingsForwardAQuarterIntoTheWalk) {
    std::string err;
    auto m = Model::LoadFile((kAssets / "models/soldier.glb").string(), err);
    ASSERT_TRUE(m) << err;
    ASSERT_EQ(m->skins.size(), 1u);
    EXPECT_LE(m->skins[0].joints.size(), 40u);
    for (const char* clip : {"idle", "walk", "run", "aim", "shoot", "fire", "reload", "hit", "death_forward", "death_back"})
        EXPECT_GE(m->FindClip(clip), 0) << clip;
    const int walk = m->FindClip("walk");
    EXPECT_FLOAT_EQ(m->clips[static_cast<size_t>(walk)].length, 1.0f);
    std::vector<NodePose> pose;
    std::vector<Matrix4x4> world;
    m->RestPose(pose);
    m->WorldMatrices(pose, world);
    const int knee = m->FindNode("LeftLowerLeg"), head = m->FindNode("Head");
    ASSERT_GE(knee, 0);
    ExpectNear(world[static_cast<size_t>(knee)].GetPosition(), {-0.1f, 0.5f, 0});  // the left leg is on -x
    ExpectNear(world[static_cast<size_t>(head)].GetPosition(), {0, 1.6f, 0});
    // At 0.3 s (a key) the thigh is 24 sin(0.6 pi) degrees forward and the hips 3 cm |cos(0.6 pi)| down:
    // the knee 0.42 m below the hip, turned toward +z.
    m->SampleClip(walk, 0.3f, pose);
    m->WorldMatrices(pose, world);
    const float a = 24 * std::sin(0.6f * Mathf::PI) * Mathf::Deg2Rad;
    const float hip = 0.92f - 0.03f * std::fabs(std::cos(0.6f * Mathf::PI));
    ExpectNear(world[static_cast<size_t>(knee)].GetPosition(), {-0.1f, hip - 0.42f * std::cos(a), 0.42f * std::sin(a)});
    // Skinning matrices of the rest pose are the identity.
    m->RestPose(pose);
    m->WorldMatrices(pose, world);
    std::vector<Matrix4x4> skin;
    m->SkinMatrices(0, m->FindNode("SoldierMesh"), world, skin);
    for (const Matrix4x4& s : skin)
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(s.m[i], Matrix4x4::identity().m[i], 1e-4f);
    for (const ModelPrimitive& p : m->meshes[0].primitives)
        for (const Vector4& w : p.weights) EXPECT_NEAR(w.x + w.y + w.z + w.w, 1.0f, 1e-5f);
}

class ModelPosing : public enginetest::EngineTest {};

TEST_F(ModelPosing, ClipsOfTheAnimationPoseTheModelAndMoveTheHeadZone) {
    Assets::SetRoot(kAssets);
    GameObject* soldier = CreateGameObject("Soldier");
    auto* anim = soldier->AddComponent<Animation>();
    anim->playAutomatically = false;
    for (auto [name, length] : {std::pair{"walk", 1.0f}, std::pair{"death_forward", 1.2f}}) {
        AnimationClip c;
        c.name = name;
        c.length = length;
        c.wrapMode = WrapMode::Loop;
        anim->AddClip(c);
    }
    GameObject* model = CreateGameObject("Model");
    model->transform().SetParent(&soldier->transform(), false);
    auto* skin = model->AddComponent<SkinnedMeshRenderer>();
    skin->model = "models/soldier.glb";
    GameObject* headZone = CreateGameObject("Head");
    headZone->transform().SetParent(&soldier->transform(), false);
    auto* follower = headZone->AddComponent<BoneFollower>();
    follower->bone = "Head";
    follower->offset = {0, 0.08f, 0};
    soldier->transform().SetPosition({10, 0, 5});
    Engine::Frame(1.0 / 60);
    const Vector3 standing = headZone->transform().position();
    EXPECT_NEAR(standing.y, 1.68f, 0.03f);
    EXPECT_NEAR(standing.x, 10, 0.05f);
    // Falling forward: the head ends low and ahead of where it stood.
    anim->Play("death_forward");
    if (AnimationState* s = anim->GetState("death_forward")) s->wrapMode = WrapMode::ClampForever;
    for (int i = 0; i < 90; ++i) Engine::Frame(1.0 / 60);
    const Vector3 fallen = headZone->transform().position();
    EXPECT_LT(fallen.y, 0.6f);
    EXPECT_GT(fallen.z, standing.z + 0.8f);
    // A cross-fade back to the walk lands between the two poses half way through.
    anim->CrossFade("walk", 0.5f);
    for (int i = 0; i < 15; ++i) Engine::Frame(1.0 / 60);
    const float mid = headZone->transform().position().y;
    EXPECT_GT(mid, fallen.y + 0.1f);
    EXPECT_LT(mid, standing.y - 0.1f);
}

// A hand-made file: one node moved and turned in glTF's axes, a CUBICSPLINE translation, a sparse
// accessor and normalised weights, written by tinygltf itself.
struct Fixture {
    tinygltf::Model g;
    std::vector<unsigned char>& bytes() { return g.buffers[0].data; }
    int View(const std::vector<float>& values) {
        const size_t at = bytes().size();
        const auto* p = reinterpret_cast<const unsigned char*>(values.data());
        bytes().insert(bytes().end(), p, p + values.size() * sizeof(float));
        tinygltf::BufferView v;
        v.buffer = 0;
        v.byteOffset = at;
        v.byteLength = values.size() * sizeof(float);
        g.bufferViews.push_back(v);
        return static_cast<int>(g.bufferViews.size() - 1);
    }
    int Accessor(int view, int type, size_t count, int comp = TINYGLTF_COMPONENT_TYPE_FLOAT) {
        tinygltf::Accessor a;
        a.bufferView = view;
        a.componentType = comp;
        a.count = count;
        a.type = type;
        g.accessors.push_back(a);
        return static_cast<int>(g.accessors.size() - 1);
    }
};

TEST(Model, HandednessCubicSplineAndSparseAccessorsFollowTheFormat) {
    Fixture f;
    f.g.buffers.resize(1);
    f.g.asset.version = "2.0";
    tinygltf::Node n;
    n.name = "Turned";
    n.translation = {1, 2, 3};
    const float s = std::sqrt(0.5f);
    n.rotation = {0, s, 0, s};  // 90 degrees about +y, right-handed
    f.g.nodes.push_back(n);
    f.g.scenes.push_back({});
    f.g.scenes[0].nodes = {0};
    // Translation keys at 0 and 2 s: value 0 then 4 along x, zero tangents; at t = 1 the Hermite
    // curve is half way; times from a sparse accessor over zeros (index 1 patched to 2).
    const int times = f.Accessor(-1, TINYGLTF_TYPE_SCALAR, 2);
    tinygltf::Accessor& ta = f.g.accessors[static_cast<size_t>(times)];
    ta.sparse.isSparse = true;
    ta.sparse.count = 1;
    uint32_t one = 1;
    float bits;
    std::memcpy(&bits, &one, 4);
    ta.sparse.indices.bufferView = f.View({bits});
    ta.sparse.indices.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
    ta.sparse.indices.byteOffset = 0;  // tinygltf leaves these unset
    ta.sparse.values.byteOffset = 0;
    ta.sparse.values.bufferView = f.View({2.0f});
    const int values = f.Accessor(f.View({0, 0, 0, 0, 0, 0, 0, 0, 0,  /* in, value, out at key 0 */
                                          0, 0, 0, 4, 0, 0, 0, 0, 0}), TINYGLTF_TYPE_VEC3, 6);
    tinygltf::Animation anim;
    anim.name = "Slide";
    tinygltf::AnimationSampler sampler;
    sampler.input = times;
    sampler.output = values;
    sampler.interpolation = "CUBICSPLINE";
    anim.samplers.push_back(sampler);
    tinygltf::AnimationChannel ch;
    ch.sampler = 0;
    ch.target_node = 0;
    ch.target_path = "translation";
    anim.channels.push_back(ch);
    f.g.animations.push_back(anim);

    const testdata::TestDataDir dir("model");
    const std::string file = (dir / "fixture.glb").string();
    tinygltf::TinyGLTF writer;
    ASSERT_TRUE(writer.WriteGltfSceneToFile(&f.g, file, false, true, false, true));
    std::string err;
    auto m = Model::LoadFile(file, err);
    ASSERT_TRUE(m) << err;
    const ModelNode& node = m->nodes[0];
    ExpectNear(node.translation, {-1, 2, 3});
    // Mirrored in x, a turn about +y runs the other way: +z goes to -x.
    ExpectNear(node.rotation * Vector3::forward(), {-1, 0, 0});
    ASSERT_EQ(m->clips.size(), 1u);
    EXPECT_FLOAT_EQ(m->clips[0].length, 2.0f);
    std::vector<NodePose> pose;
    m->SampleClip(0, 1.0f, pose);
    ExpectNear(pose[0].t, {-2, 0, 0});
    m->SampleClip(0, 5.0f, pose);  // clamped past the last key
    ExpectNear(pose[0].t, {-4, 0, 0});

    // A file that is no glTF is refused with a reason.
    const std::string junk = dir.Write("junk.glb", "not a model").string();
    EXPECT_FALSE(Model::LoadFile(junk, err));
    EXPECT_FALSE(err.empty());
}

} // namespace

namespace {

// Every generated model loads, within the art guide's budgets, and the campaigns' visual prefabs
// build from them: characters posed by their own clips.
TEST_F(ModelPosing, AMeshColliderTakesTheModelsTrianglesSoRoundsPassBetweenTheTowersLegs) {
    Assets::SetRoot(kAssets);
    GameObject* tower = CreateGameObject("Tower");
    tower->transform().SetPosition({10, 0, 0});
    tower->AddComponent<MeshCollider>()->mesh = "models/watchtower.glb";
    Physics::SyncTransforms();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({10, 20, 0}, Vector3::down(), hit, 50)) << "from above: the roof";
    EXPECT_NEAR(hit.point.y, 8.8f, 0.1f);
    ASSERT_TRUE(Physics::Raycast({10, 6.5f, 0}, Vector3::up(), hit, 50)) << "from the platform: the roof's underside";
    EXPECT_NEAR(hit.point.y, 8.7f, 0.1f);
    EXPECT_FALSE(Physics::Raycast({0, 0.5f, 0}, Vector3::right(), hit, 20)) << "between the legs, under the braces";
    ASSERT_TRUE(Physics::Raycast({0, 0.5f, 1.4f}, Vector3::right(), hit, 20)) << "into a leg";
    EXPECT_NEAR(hit.point.x, 10 - 1.4f - 0.1f, 0.05f);

    // One node of a file: the carbine's arms alone, not its rifle.
    GameObject* arm = CreateGameObject("Arm");
    auto* part = arm->AddComponent<MeshCollider>();
    part->mesh = "models/arms.glb#LeftArm";
    Physics::SyncTransforms();
    EXPECT_FALSE(part->vertices.empty());
    const size_t leftOnly = part->vertices.size();
    part->mesh = "models/arms.glb";
    Physics::SyncTransforms();
    EXPECT_GT(part->vertices.size(), leftOnly) << "a new file's triangles replace the node's";
}

TEST_F(ModelPosing, AMeshColliderWithABadModelIsOneErrorNamingTheObjectAndTheFile) {
    Assets::SetRoot(kAssets);
    struct Case {
        const char* mesh;
        const char* says;
    } cases[] = {{"models/no_such.glb", "models/no_such.glb"}, {"models/watchtower.glb#NoSuchNode", "no node 'NoSuchNode'"}};
    for (const Case& c : cases) {
        enginetest::LogCapture log;
        log.Start();
        GameObject* g = CreateGameObject("Broken");
        g->AddComponent<MeshCollider>()->mesh = c.mesh;
        Physics::SyncTransforms();
        Physics::SyncTransforms();
        int errors = 0;
        for (const std::string& l : log.lines)
            if (l.find("MeshCollider on 'Broken'") != std::string::npos) {
                ++errors;
                EXPECT_NE(l.find(c.says), std::string::npos) << l;
            }
        EXPECT_EQ(errors, 1) << c.mesh;
        Destroy(g);
    }
}

TEST_F(ModelPosing, EveryModelLoadsWithinItsBudgetAndEveryVisualPrefabBuilds) {
    Assets::SetRoot(kAssets);
    int models = 0;
    for (const auto& e : fs::directory_iterator(kAssets / "models")) {
        if (e.path().extension() != ".glb") continue;
        SCOPED_TRACE(e.path().filename().string());
        std::string err;
        auto m = Model::LoadFile(e.path().string(), err);
        ASSERT_TRUE(m) << err;
        size_t triangles = 0;
        for (const ModelMesh& mesh : m->meshes)
            for (const ModelPrimitive& p : mesh.primitives) triangles += p.indices.size() / 3;
        EXPECT_GT(triangles, 0u);
        EXPECT_LE(triangles, 8000u);
        for (const ModelSkin& s : m->skins) EXPECT_LE(s.joints.size(), 40u);
        EXPECT_LE(fs::file_size(e.path()), 200u * 1024u) << "small files";
        ++models;
    }
    EXPECT_GE(models, 30);
    int prefabs = 0;
    for (const auto& e : fs::directory_iterator(kAssets / "prefabs/visuals")) {
        SCOPED_TRACE(e.path().filename().string());
        std::string err;
        GameObject* g = SceneLoader::LoadPrefab("prefabs/visuals/" + e.path().filename().string(), err);
        ASSERT_NE(g, nullptr) << err;
        GameObject* copy = Instantiate(*g, {0, 0, 0}, Quaternion::identity());
        ASSERT_NE(copy, nullptr);
        ++prefabs;
    }
    Engine::Frame(1.0 / 60);
    for (SkinnedMeshRenderer* s : FindObjectsOfType<SkinnedMeshRenderer>()) {
        SCOPED_TRACE(s->model);
        EXPECT_NE(s->loadedModel(), nullptr);
        EXPECT_FALSE(s->nodeMatrices().empty()) << "posed";
    }
    EXPECT_GE(prefabs, 18);
}

} // namespace

namespace {

// Ground cover: on the ground, off steep slopes and the bare rectangle, the same every time.
TEST_F(ModelPosing, GroundCoverKeepsOffSteepGroundAndTheLanesAndRepeatsItself) {
    GameObject* g = CreateGameObject("Ground");
    g->SetActive(false);
    auto* t = g->AddComponent<TerrainCollider>();
    t->resolution = 9;
    t->size = {80, 40, 80};
    for (int z = 0; z < 9; ++z)
        for (int x = 0; x < 9; ++x) t->heights.push_back(x <= 4 ? 0.0f : static_cast<float>(x - 4) / 4);  // flat, then a 45-degree climb
    auto* f = g->AddComponent<FoliageScatter>();
    f->mesh = "models/grass.glb";
    f->count = 400;
    f->minUp = 0.9f;
    f->maxHeight = 1;
    f->exclude = {0, 0, 20, 80};  // the left quarter left bare
    g->SetActive(true);
    auto positions = [&] {
        std::vector<Vector3> out;
        for (const auto& cell : f->cells())
            for (const Matrix4x4& m : cell.instances) out.push_back(m.GetPosition());
        return out;
    };
    const std::vector<Vector3> first = positions();
    ASSERT_GT(first.size(), 50u);
    for (const Vector3& p : first) {
        EXPECT_LE(p.x, 40.5f) << "none on the slope";
        EXPECT_GE(p.x, 20.0f) << "none in the bare rectangle";
        EXPECT_NEAR(p.y, -0.05f, 0.01f) << "sits on the ground";
    }
    f->seed = 2;
    const std::vector<Vector3> other = positions();
    f->seed = 1;
    const std::vector<Vector3> again = positions();
    ASSERT_EQ(again.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(again[i], first[i]);
    EXPECT_FALSE(other.size() == first.size() && other[0] == first[0]) << "another seed, another field";
}

} // namespace
