// The real Mountain scene "GamePlay" from assets/, loaded in every level the way the level screen
// starts it, and the generators that write it: they must reproduce the committed files exactly.
#include <gtest/gtest.h>

#include <cstdlib>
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
#include "platform/engine/render/Camera.h"
#include "platform/engine/ui/RawImage.h"
#include "platform/engine/ui/Slider.h"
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

} // namespace
