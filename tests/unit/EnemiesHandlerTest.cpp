// The Mountain spawner: the level table, scene start, and the spawns that deaths give, on a small
// scene (tests/fixtures/enemies) whose groups stand for configurations 0, 5, 6, 8, 10 and 11. Each
// group child Sn is a spawn point; the enemies present from the start stand under theirs.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "core/Constants.h"
#include "enemies/EnemiesHandler.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Debug.h"
#include "platform/engine/StaticFields.h"
#include "platform/engine/Transform.h"

using engine::GameObject;
using engine::Vector3;
using game::Constants;
using game::EnemiesHandler;

namespace {
const std::filesystem::path kFixtures = std::filesystem::path(LONGSHOT_SOURCE_DIR) / "tests/fixtures/enemies";

TEST(EnemiesHandlerSetup, FoldsLevelsAndWritesTotalsByTable) {
    struct Case {
        int level;
        int configuration;
        std::optional<int> total;
        std::optional<int> limit;
    };
    const std::vector<Case> cases = {
        {0, 0, 4, {}},    {1, 1, 7, {}},    {2, 2, 10, {}},   {3, 3, 13, {}},   {4, 4, 15, {}},
        {5, 5, 11, {}},   {6, 6, 5, {}},    {7, 7, 10, {}},   {8, 8, 12, {}},   {9, 9, 15, {}},
        {10, 10, 7, {}},  {11, 11, 12, 5},  {12, 12, 14, {}}, {13, 13, 15, {}}, {14, 14, 20, {}},
        {15, 15, {}, {}}, {16, 16, {}, {}}, {17, 17, {}, {}}, {18, 5, 11, {}},  {19, 6, 5, {}},
        // Not a Mountain level: left alone rather than guessed at.
        {-1, -1, {}, {}}, {20, 20, {}, {}},
    };
    for (const Case& c : cases) {
        game::MountainSetup s = game::MountainLevelSetup(c.level);
        EXPECT_EQ(s.configuration, c.configuration) << "level " << c.level;
        EXPECT_EQ(s.total, c.total) << "level " << c.level;
        EXPECT_EQ(s.limit, c.limit) << "level " << c.level;
    }
}

class EnemiesHandlerTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Constants::ResetToInitialValues();
        engine::Assets::SetRoot(kFixtures);
        engine::Assets::ClearSceneFolders();
        log_.Start();
    }
    void TearDown() override {
        log_.Stop();
        engine::Assets::SetRoot({});
        Constants::ResetToInitialValues();
        EngineTest::TearDown();
    }

    /// Loads the scene for a Mountain level and runs the frame in which the spawner starts.
    EnemiesHandler& StartLevel(int levelSelected) {
        Constants::levelSelected = levelSelected;
        std::string err;
        EXPECT_TRUE(engine::SceneManager::LoadSceneNow("MountainSpawns", err)) << err;
        Frames(1);
        EXPECT_TRUE(EnemiesHandler::instance);
        return *EnemiesHandler::instance;
    }
    /// What EnemyAi::Die does for the spawner: ask, then go at the end of the frame.
    static void Kill(GameObject* enemy) {
        ASSERT_NE(enemy, nullptr);
        EnemiesHandler::instance->InstantiateEnemy();
        engine::Destroy(enemy);
        Frames(1);
    }
    static GameObject* Active(const char* path) { return GameObject::Find(path); }
    static Vector3 PositionOf(const char* path) {
        GameObject* g = GameObject::Find(path);
        return g ? g->transform().position() : Vector3(-1, -1, -1);
    }
    /// Spawned enemies are roots; the ones placed in the scene sit inside their group.
    static std::vector<GameObject*> Spawned() {
        std::vector<GameObject*> out;
        for (GameObject* g : GameObject::FindGameObjectsWithTag("Enemy"))
            if (!g->parent()) out.push_back(g);
        return out;
    }
    bool Logged(const std::string& a, const std::string& b) const {
        for (const std::string& l : log_.lines)
            if (l.find(a) != std::string::npos && l.find(b) != std::string::npos) return true;
        return false;
    }

    enginetest::LogCapture log_;
};

TEST_F(EnemiesHandlerTest, StartFoldsTheLevelResetsCountersAndShowsOnlyItsGroup) {
    struct Case {
        int level;
        int configuration;
        int total;                 // Constants::totalEnemies after start (preset 7)
        int created;               // totalEnemiesCreated after start
        const char* group;         // the one group shown, or null
        const char* firstSpawnAt;  // where the next spawn goes, or null for none
    };
    const std::vector<Case> cases = {
        {0, 0, 4, 2, "Level0", "Level0/S2"},
        {18, 5, 11, 1, "Level5", "Level5/S1"},
        {19, 6, 5, 0, "Level6", "Level6/S0"},
        // The level screen's total stands; this scene has no group for 15.
        {15, 15, 7, 0, nullptr, nullptr},
    };
    const char* groups[] = {"Level0", "Level5", "Level6", "Level8", "Level10", "Level11"};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        ResetAll();
        Constants::ResetToInitialValues();
        Constants::totalEnemies = 7;
        Constants::killCounter = 3;
        Constants::headShotCounter = 2;

        EnemiesHandler& h = StartLevel(c.level);
        EXPECT_EQ(Constants::levelSelected, c.configuration);
        EXPECT_EQ(Constants::totalEnemies, c.total);
        EXPECT_EQ(Constants::killCounter, 0);
        EXPECT_EQ(Constants::headShotCounter, 0);
        EXPECT_EQ(h.totalEnemiesCreated, c.created);
        EXPECT_EQ(h.enemieslength, 3);
        for (const char* g : groups)
            EXPECT_EQ(Active(g) != nullptr, c.group && std::string(g) == c.group) << g;

        h.InstantiateEnemy();
        if (c.firstSpawnAt) {
            ASSERT_EQ(Spawned().size(), 1u);
            EXPECT_EQ(Spawned()[0]->transform().position(), PositionOf(c.firstSpawnAt));
            EXPECT_EQ(h.totalEnemiesCreated, c.created + 1);
        } else {
            EXPECT_TRUE(Spawned().empty());
            EXPECT_TRUE(Logged("enemiesLevelPositions", "configuration 15"));
        }
    }
}

TEST_F(EnemiesHandlerTest, EachDeathSpawnsAtTheNextChildUntilTheTotal) {
    EnemiesHandler& h = StartLevel(0);  // two present from the start, total 4
    // Published where EnemyAi and the automation driver reach it.
    EXPECT_EQ(engine::StaticFields::Find("EnemiesHandler.instance")->get(), h.gameObject().path());
    const Vector3 p2 = PositionOf("Level0/S2"), p3 = PositionOf("Level0/S3");
    ASSERT_EQ(p2, Vector3(102, 0, 5));  // the group's offset is part of the spawn position

    Kill(Active("Level0/S0/Soldier"));
    ASSERT_EQ(Spawned().size(), 1u);
    EXPECT_EQ(Spawned()[0]->transform().position(), p2);
    // Placed upright, whatever the spawn point's own rotation.
    EXPECT_EQ(Spawned()[0]->transform().eulerAngles(), Vector3(0, 0, 0));

    Kill(Active("Level0/S1/Soldier"));
    ASSERT_EQ(Spawned().size(), 2u);
    EXPECT_EQ(Spawned()[1]->transform().position(), p3);
    EXPECT_EQ(h.totalEnemiesCreated, 4);

    // The total is reached: the spawned enemies' deaths replace nobody.
    Kill(Spawned()[0]);
    Kill(Spawned()[0]);
    EXPECT_TRUE(Spawned().empty());
    EXPECT_EQ(h.totalEnemiesCreated, 4);
}

TEST_F(EnemiesHandlerTest, LivingLimitCountsTheDyingEnemyAndRefusalsAreNotMadeUp) {
    struct Case {
        int level;
        int extraFlesh;  // "Flesh" objects besides the group's five enemies
        size_t spawns;
    };
    const std::vector<Case> cases = {
        {11, 0, 1},  // five alive, dying one included: level 11 allows five
        {11, 1, 0},  // six is over even there
        {10, 0, 0},  // the usual limit of three
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + ", extra " + std::to_string(c.extraFlesh));
        ResetAll();
        Constants::ResetToInitialValues();
        EnemiesHandler& h = StartLevel(c.level);
        for (int i = 0; i < c.extraFlesh; ++i) engine::World::Get().CreateGameObject("Extra")->tag = "Flesh";
        const std::string group = "Level" + std::to_string(c.level);

        Kill(Active((group + "/S0/Soldier").c_str()));
        Frames(240);  // past any delay: a refused spawn must not turn up later
        ASSERT_EQ(Spawned().size(), c.spawns);
        EXPECT_EQ(h.totalEnemiesCreated, 5 + static_cast<int>(c.spawns));
        if (c.spawns) {
            EXPECT_EQ(Spawned()[0]->transform().position(), PositionOf((group + "/S5").c_str()));
        }
    }
}

TEST_F(EnemiesHandlerTest, Configuration8SpawnsThreeSecondsLaterCountingWithoutTheDead) {
    // Four alive at the death is over the limit of three; three seconds later the dead one is gone.
    EnemiesHandler& h = StartLevel(8);
    Kill(Active("Level8/S0/Soldier"));
    Frames(170);  // 2.85 s after the death
    EXPECT_TRUE(Spawned().empty());
    EXPECT_EQ(h.totalEnemiesCreated, 4);

    Frames(20);  // 3.18 s
    ASSERT_EQ(Spawned().size(), 1u);
    EXPECT_EQ(Spawned()[0]->transform().position(), PositionOf("Level8/S4"));
    EXPECT_EQ(h.totalEnemiesCreated, 5);
}

TEST_F(EnemiesHandlerTest, MissingSpawnPointOrModelIsLoggedAndSkipped) {
    EnemiesHandler& h = StartLevel(19);  // configuration 6: one spawn point, total 5
    h.InstantiateEnemy();
    ASSERT_EQ(Spawned().size(), 1u);

    h.InstantiateEnemy();
    EXPECT_EQ(Spawned().size(), 1u);
    EXPECT_EQ(h.totalEnemiesCreated, 1);
    EXPECT_TRUE(Logged("Level6", "has no child 1"));

    h.enemiesModel = nullptr;
    h.totalEnemiesCreated = 0;
    h.InstantiateEnemy();
    EXPECT_EQ(Spawned().size(), 1u);
    EXPECT_EQ(h.totalEnemiesCreated, 0);
    EXPECT_TRUE(Logged("EnemiesHandler", "enemiesModel is not set"));
}

} // namespace
