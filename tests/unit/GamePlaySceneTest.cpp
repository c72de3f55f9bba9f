// The real Mountain scene "GamePlay" from assets/, loaded in every level the way the level screen
// starts it, and the generators that write it: they must reproduce the committed files exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sys/wait.h>
#include <fstream>
#include <iterator>
#include <sstream>

#include "MissionTestSupport.h"
#include "TestDataDir.h"
#include "core/LevelCatalogue.h"
#include "enemies/EnemiesHandler.h"
#include "enemies/EnemyAi.h"
#include "frontend/LevelSelectionController.h"
#include "input/ZoomSliderManager.h"
#include "mission/LevelHandler.h"
#include "platform/engine/Physics.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/render/Model.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/ui/RawImage.h"
#include "platform/engine/ui/Slider.h"
#include "platform/kit/CharacterHealth.h"
#include "platform/kit/HitZone.h"
#include "platform/kit/NavAgent.h"
#include "platform/kit/NpcBrain.h"
#include "platform/kit/WeaponInventory.h"
#include "platform/packages/PathMover.h"
#include "weapon/WeaponBehavior.h"

namespace {

namespace fs = std::filesystem;
using engine::GameObject;

const fs::path kSourceDir = LONGSHOT_SOURCE_DIR;

class GamePlayScene : public missiontest::MissionTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        MissionTest::SetUp();
        // The real scene, not the mission fixture of the same name.
        engine::Assets::ClearSceneFolders();
        engine::Assets::SetRoot(kSourceDir / "assets");
        engine::Physics::Reset();
        warnSink_ = engine::Debug::AddSink([this](engine::LogLevel level, const std::string& line) {
            if (level == engine::LogLevel::Warning) warnings_.push_back(line);
        });
    }
    void TearDown() override {
        engine::Debug::RemoveSink(warnSink_);
        MissionTest::TearDown();
        engine::Physics::Reset();
    }

    /// What the level screen does for a Mountain level, then the scene and a few frames.
    void StartMountainLevel(int index) {
        game::Constants::modeSelected = "Mountain";
        game::Constants::mountainLevelSelected = index;
        game::Constants::levelSelected = index;
        game::LevelSelectionController::NumberOfEnemiesMountainsLevel();
        Load("GamePlay");
        Frames(10);
    }

    static std::string Lines(const std::vector<std::string>& lines) {
        std::string out;
        for (auto& l : lines) out += "\n  " + l;
        return out;
    }

    std::vector<std::string> warnings_;
    int warnSink_ = 0;
};

/// Waypoint events of the path that call EnemyAi.Attack on `enemy` itself.
int AttackBindings(const packages::PathMover& path, const GameObject& enemy) {
    int n = 0;
    for (const auto& e : path.events)
        for (const auto& b : e.event.bindings)
            if (b.component == "EnemyAi" && b.operation == "Attack" && b.target.get() == &enemy) ++n;
    return n;
}

// Every Mountain level: configurations 0 to 17, and levels 19 and 20 folded onto 5 and 6.
TEST_P(GamePlayScene, MountainLevelStartsWithItsGroupPathsPlayerAndRifle) {
    const int index = GetParam();
    const game::MountainLevelInfo& level = game::MountainLevels()[static_cast<size_t>(index)];
    const int cfg = level.configuration;
    StartMountainLevel(index);

    EXPECT_TRUE(errors_.empty()) << "console errors:" << Lines(errors_);
    EXPECT_TRUE(warnings_.empty()) << "console warnings:" << Lines(warnings_);
    EXPECT_EQ(game::Constants::levelSelected, cfg);
    const int total = level.gameplayTotal ? *level.gameplayTotal : level.screenTotal.value_or(0);
    EXPECT_EQ(game::Constants::totalEnemies, total);

    // The configuration's group alone is shown, with a spawn point for every enemy of the total.
    game::EnemiesHandler* spawner = game::EnemiesHandler::instance.get();
    ASSERT_NE(spawner, nullptr);
    ASSERT_EQ(spawner->enemiesLevelPositions.size(), 18u);
    for (int c = 0; c < 18; ++c)
        EXPECT_EQ(Active(spawner->enemiesLevelPositions[static_cast<size_t>(c)]), c == cfg) << "group " << c;
    GameObject& group = *spawner->enemiesLevelPositions[static_cast<size_t>(cfg)];
    EXPECT_GE(static_cast<int>(group.children().size()), total);
    // Enemies present from the start stand under their own spawn point and are all that live.
    const int present = spawner->enemiesAlreadyCreated[static_cast<size_t>(cfg)];
    EXPECT_EQ(spawner->totalEnemiesCreated, present);
    EXPECT_LE(present, spawner->enemieslength) << "more enemies at the start than the spawner replaces";
    EXPECT_EQ(static_cast<int>(GameObject::FindGameObjectsWithTag("Flesh").size()), present);

    // Each walks a path whose waypoints call EnemyAi.Attack on that enemy.
    const auto enemies = group.GetComponentsInChildren<game::EnemyAi>(false);
    ASSERT_EQ(static_cast<int>(enemies.size()), present);
    for (game::EnemyAi* enemy : enemies) {
        auto* path = enemy->GetComponent<packages::PathMover>();
        ASSERT_NE(path, nullptr) << enemy->gameObject().path();
        ASSERT_TRUE(path->pathContainer) << enemy->gameObject().path();
        EXPECT_GE(path->pathContainer->children().size(), 2u);
        EXPECT_GE(AttackBindings(*path, enemy->gameObject()), 1) << enemy->gameObject().path();
        EXPECT_EQ(enemy->gameObject().layer, 13);
    }
    // So do the replacements: the spawner's template walks the reinforcement path.
    ASSERT_TRUE(spawner->enemiesModel);
    EXPECT_FALSE(spawner->enemiesModel->activeInHierarchy());
    auto* reinforcement = spawner->enemiesModel->GetComponent<packages::PathMover>();
    ASSERT_NE(reinforcement, nullptr);
    EXPECT_TRUE(reinforcement->pathContainer);
    EXPECT_GE(AttackBindings(*reinforcement, *spawner->enemiesModel), 1);

    // Every spawn point is in sight of the post: only enemies stand between the eye and a chest there.
    ASSERT_NE(engine::Camera::main(), nullptr);
    const engine::Vector3 eye = engine::Camera::main()->transform().position();
    const int mask = engine::Physics::DefaultRaycastLayers & ~(1 << 13);
    for (GameObject* point : group.children()) {
        const engine::Vector3 chest = point->transform().position() + engine::Vector3{0, 1.0f, 0};
        engine::RaycastHit hit;
        const bool blocked = engine::Physics::Linecast(eye, chest, hit, mask);
        EXPECT_FALSE(blocked) << point->path() << " is hidden behind "
                              << (blocked && hit.collider ? hit.collider->gameObject().path() : "");
    }

    // The player stands at the configuration's start point.
    GameObject* player = Obj("FPS Player");
    GameObject* start = Obj("PlayerStarts/Start" + std::to_string(cfg));
    ASSERT_NE(player, nullptr);
    ASSERT_NE(start, nullptr);
    EXPECT_LT(engine::Vector3::Distance(player->transform().position(), start->transform().position()), 0.1f);

    // Wiring: the published managers, the sniper rifle chosen, the zoom slider and the crosshair.
    EXPECT_NE(game::SceneUIManager::instance.get(), nullptr);
    EXPECT_NE(game::LevelHandler::instance.get(), nullptr);
    GameObject* holder = Obj("FPS Player/View/Main Camera/Weapons");
    ASSERT_NE(holder, nullptr);
    auto* inventory = holder->GetComponent<kit::WeaponInventory>();
    ASSERT_NE(inventory, nullptr);
    auto* rifle = dynamic_cast<game::WeaponBehavior*>(inventory->CurrentWeapon());
    ASSERT_NE(rifle, nullptr);
    EXPECT_EQ(rifle->weaponNumber, 1);
    engine::Transform* sniper = rifle->transform().Find("Sniper");
    ASSERT_NE(sniper, nullptr);
    EXPECT_NE(sniper->Find("ArmMeshes"), nullptr);
    EXPECT_NE(sniper->Find("All"), nullptr);
    EXPECT_TRUE(rifle->canZoom);

    game::SceneUIManager& ui = *game::SceneUIManager::instance;
    ASSERT_TRUE(ui.zoomSlider);
    EXPECT_NE(ui.zoomSlider->GetComponent<engine::Slider>(), nullptr);
    EXPECT_NE(ui.zoomSlider->GetComponent<game::ZoomSliderManager>(), nullptr);
    EXPECT_FALSE(Active(ui.zoomSlider));
    EXPECT_EQ(ui.sniperMat.size(), 4u);
    GameObject* crosshair = GameObject::Find("Crosshair(Clone)");
    ASSERT_NE(crosshair, nullptr);
    EXPECT_NE(crosshair->GetComponent<engine::RawImage>(), nullptr);
    EXPECT_EQ(rifle->crossHair.get(), crosshair);
}

INSTANTIATE_TEST_SUITE_P(EveryMountainLevel, GamePlayScene, ::testing::Range(0, 20),
                         [](const ::testing::TestParamInfo<int>& p) { return "Level" + std::to_string(p.param + 1); });

// The Desert and Military player holds the rifle panel's four rifles in the shop's order, each
// drawn with its own model; the flash, its light and the smoke start at that model's muzzle, and
// the widest zoom of each looks past the muzzle (there is no scope picture to hide the rifle).
TEST_F(GamePlayScene, EachPanelRifleHoldsItsOwnModelWithFlashAndSmokeAtItsMuzzle) {
    std::string err;
    GameObject* player = engine::SceneLoader::LoadPrefab("prefabs/FPS Player Desert.json", err);
    ASSERT_NE(player, nullptr) << err;
    engine::Transform* camera = player->transform().Find("View/Main Camera");
    ASSERT_NE(camera, nullptr);
    const char* kinds[] = {"carbine", "sniper", "marksman", "heavy"};  // the shop's cards 0..3
    int seen = 0;
    for (GameObject* weapon : camera->Find("Weapons")->gameObject().children()) {
        auto* w = weapon->GetComponent<game::WeaponBehavior>();
        ASSERT_NE(w, nullptr) << weapon->path();
        ASSERT_TRUE(w->weaponNumber >= 0 && w->weaponNumber < 4) << weapon->path();
        SCOPED_TRACE(weapon->name);
        ++seen;
        engine::Transform* model = weapon->transform().Find("Model");
        ASSERT_NE(model, nullptr);
        const std::string file = std::string("models/rifle_") + kinds[w->weaponNumber] + ".glb";
        for (const char* part : {"Stock", "Barrel", "Scope"}) {
            engine::Transform* t = model->Find(std::string("All/") + part);
            ASSERT_NE(t, nullptr) << part;
            EXPECT_EQ(t->GetComponent<engine::MeshRenderer>()->mesh, file + "#" + part);
        }
        EXPECT_NE(model->Find("ArmMeshes"), nullptr);
        auto glb = engine::Model::LoadAsset(file, err);
        ASSERT_TRUE(glb) << err;
        const int node = glb->FindNode("Muzzle");
        ASSERT_GE(node, 0);
        const engine::Vector3 muzzle = model->TransformPoint(glb->nodes[static_cast<size_t>(node)].translation);
        auto near = [&](engine::Transform* t, float metres) {
            return t && engine::Vector3::Distance(t->position(), muzzle) < metres;
        };
        EXPECT_TRUE(near(model->Find("Frame/MuzzleFlash"), 0.06f));
        EXPECT_TRUE(near(weapon->transform().Find("FlashLight"), 0.06f));
        EXPECT_TRUE(near(weapon->transform().Find("MuzzleSmoke"), 0.06f));
        // Where a shot puts the smoke: from the camera, forward by smokeForward, then the offsets.
        const engine::Vector3 o = w->muzzleSmokeOffset;
        const engine::Vector3 puff = camera->TransformPoint({o.x, o.y, w->smokeForward + o.z});
        EXPECT_LT(engine::Vector3::Distance(puff, muzzle), 0.06f);
        const engine::Vector3 seenFrom = camera->InverseTransformPoint(muzzle);
        const float below = std::atan2(-seenFrom.y, seenFrom.z) * 57.29578f;
        EXPECT_GT(below, w->startZoomFOV * 0.5f) << "the muzzle in the zoomed view";
        EXPECT_LT(below, 30.0f) << "the muzzle below the unzoomed view";
    }
    EXPECT_EQ(seen, 4);
}

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(GamePlayGenerators, ReproduceTheCommittedFilesByteForByte) {
    if (std::system("python3 --version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 is not installed: the generated scene and sounds are not compared";
    const testdata::TestDataDir tmp("gen");
    const fs::path out = tmp / "assets";  // not there yet: the generators make it
    for (const char* tool : {"gen_gameplay.py", "gen_sounds.py", "gen_frontend.py", "gen_models.py", "gen_textures.py"}) {
        const std::string cmd =
            "python3 \"" + (kSourceDir / "tools" / tool).string() + "\" \"" + out.string() + "\" > /dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    int compared = 0;
    for (const auto& entry : fs::recursive_directory_iterator(out)) {
        if (!entry.is_regular_file()) continue;
        const fs::path rel = fs::relative(entry.path(), out);
        const fs::path committed = kSourceDir / "assets" / rel;
        ASSERT_TRUE(fs::exists(committed)) << rel << " is generated but not committed";
        EXPECT_TRUE(ReadAll(entry.path()) == ReadAll(committed)) << rel << " differs from what the generator writes";
        ++compared;
    }
    EXPECT_GT(compared, 30);
}

/// Runs a command and returns its exit status, with its standard error in `err`.
int RunTool(const std::string& cmd, const fs::path& errFile, std::string& err) {
    const int status = std::system((cmd + " 2> \"" + errFile.string() + "\"").c_str());
    err = ReadAll(errFile);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string MissionTool() { return "python3 \"" + (kSourceDir / "tools/gen_missions.py").string() + "\""; }

TEST(GamePlayGenerators, TheMissionFixtureScenesReproduceFromTheirLevelFiles) {
    if (std::system("python3 --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
    const testdata::TestDataDir tmp("missions");
    const fs::path levels = kSourceDir / "tests/fixtures/triggers/levels";
    const fs::path committed = kSourceDir / "tests/fixtures/triggers/scenes";
    std::string err;
    ASSERT_EQ(RunTool(MissionTool() + " \"" + levels.string() + "\" \"" + (tmp / "scenes").string() + "\"",
                      tmp / "err.txt", err),
              0)
        << err;
    int compared = 0;
    for (const auto& entry : fs::directory_iterator(tmp / "scenes")) {
        const fs::path mine = committed / entry.path().filename();
        ASSERT_TRUE(fs::exists(mine)) << entry.path().filename() << " is generated but not committed";
        EXPECT_TRUE(ReadAll(entry.path()) == ReadAll(mine)) << entry.path().filename() << " differs from what the generator writes";
        ++compared;
    }
    EXPECT_EQ(compared, 2);
}

// The campaign's mission scenes under assets/scenes are what their level files under tools/levels make.
TEST(GamePlayGenerators, TheMissionScenesReproduceFromTheLevelFiles) {
    if (std::system("python3 --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
    const testdata::TestDataDir tmp("campaign");
    std::string err;
    ASSERT_EQ(RunTool(MissionTool() + " \"" + (kSourceDir / "tools/levels").string() + "\" \"" +
                          (tmp / "scenes").string() + "\"",
                      tmp / "err.txt", err),
              0)
        << err;
    int compared = 0;
    for (const auto& entry : fs::directory_iterator(tmp / "scenes")) {
        const fs::path mine = kSourceDir / "assets/scenes" / entry.path().filename();
        ASSERT_TRUE(fs::exists(mine)) << entry.path().filename() << " is generated but not committed";
        EXPECT_TRUE(ReadAll(entry.path()) == ReadAll(mine)) << entry.path().filename() << " differs from what the generator writes";
        ++compared;
    }
    EXPECT_GE(compared, 1);
}

// A level whose objective sources do not add up (and one breaking each other rule): the generator
// names the file and the item of every problem and writes nothing.
TEST(GamePlayGenerators, TheLintRefusesLevelsThatBreakTheRulesAndWritesNothing) {
    if (std::system("python3 --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
    const testdata::TestDataDir tmp("lint");
    const fs::path bad = kSourceDir / "tests/fixtures/triggers/bad";
    std::string err;
    EXPECT_EQ(RunTool(MissionTool() + " \"" + bad.string() + "\" \"" + (tmp / "scenes").string() + "\"",
                      tmp / "err.txt", err),
              1);
    EXPECT_FALSE(fs::exists(tmp / "scenes")) << "a refused scene set writes nothing";
    const std::vector<std::string> expected = {
        "BadMilitary/3.json: objective sources: 3 enemies + 1 prisoners + 0 objective props (\"Car\", \"Helicopter\") "
        "= 4, but the level's total is 5",
        "BadMilitary/3.json: coverGroups[1] \"Tower\": inactive",
        "BadMilitary/3.json: volumes[0]: tag \"FinnishPoint\" is not a volume tag the rules know; did you mean "
        "\"FinishPoint\"?",
        "BadMilitary/3.json: prisoners[0] \"Pilot\": on the enemy layer 13",
        "BadMilitary/3.json: coverGroups[0] \"Yard\": enemies[1]: point [20, 0, 40] is inside environment: "
        "blocks[0] \"Hut\"",
        "BadMilitary/3.json: patrols \"Hill\"[1]: point [-40, 9, 60] stands on a 65 degree slope",
        "BadMilitary/3.json: environment: lamps[0] \"HutLamp\": point [20, 0, 40] is inside environment: "
        "blocks[0] \"Hut\"",
        "BadMilitary/12.json: doors[0]: a second fence in scene BadMilitary",
        "8 problems; no scene written",
    };
    for (const std::string& line : expected) EXPECT_NE(err.find(line), std::string::npos) << line << "\nin:\n" << err;
}

// The Zombie scene in each of its five levels as the level screen starts it: no console error or
// warning, only the level's zombies awake and every one of them on the navigation mesh, and a head
// hit, however light, kills a zombie.
TEST_F(GamePlayScene, EveryZombieLevelStartsCleanlyWithItsZombiesOnTheMeshAndAHeadHitKills) {
    for (int index = 0; index < game::kZombieConfiguredLevels; ++index) {
        SCOPED_TRACE("Zombie level " + std::to_string(index + 1));
        game::Constants::modeSelected = "Zombie";
        game::Constants::zombieLevelSelected = index;
        game::Constants::levelSelected = index;
        game::LevelSelectionController::NumberOfEnemiesZombieLevel();
        Load("GamePlayZombie");
        Frames(10);
        EXPECT_TRUE(errors_.empty()) << Lines(errors_);
        EXPECT_TRUE(warnings_.empty()) << Lines(warnings_);
        errors_.clear();
        warnings_.clear();
        const game::ZombieLevelInfo& level = *game::ZombieLevelOfIndex(index);
        EXPECT_EQ(game::Constants::totalEnemies, level.total);
        std::vector<kit::NpcBrain*> zombies = engine::FindObjectsOfType<kit::NpcBrain>();
        ASSERT_FALSE(zombies.empty());
        for (kit::NpcBrain* z : zombies) {
            EXPECT_EQ(z->kind, kit::NpcKind::Zombie) << z->gameObject().path();
            EXPECT_TRUE(z->transform().IsChildOf(GameObject::Find("EnemyGroups/Level" + std::to_string(index))->transform()))
                << z->gameObject().path();
            ASSERT_NE(z->Agent(), nullptr);
            EXPECT_TRUE(z->Agent()->onMesh) << z->gameObject().path();
        }
        engine::Transform* head = zombies.front()->transform().Find("Body/Head");
        ASSERT_NE(head, nullptr);
        auto* zone = head->GetComponent<kit::HitZone>();
        ASSERT_NE(zone, nullptr);
        zone->TakeDamage(kit::Damage::From(1, {0, 0, 1}, {0, 1.6f, 0}, nullptr, kit::DamageKind::Bullet, true));
        EXPECT_TRUE(zombies.front()->GetComponent<kit::CharacterHealth>()->dead);
        EXPECT_EQ(game::Constants::killCounter, 1);
    }
}

// Every prefab the generators write loads, with no console error.
TEST_F(GamePlayScene, EveryPrefabLoadsCleanly) {
    int loaded = 0;
    const fs::path root = kSourceDir / "assets";
    for (const auto& entry : fs::recursive_directory_iterator(root / "prefabs")) {
        if (!entry.is_regular_file()) continue;
        const std::string asset = fs::relative(entry.path(), root).generic_string();
        std::string err;
        EXPECT_NE(engine::SceneLoader::LoadPrefab(asset, err), nullptr) << asset << ": " << err;
        ++loaded;
    }
    EXPECT_TRUE(errors_.empty()) << errors_.front();
    EXPECT_GT(loaded, 25);
}
} // namespace
