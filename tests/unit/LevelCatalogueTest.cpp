/*
 * Checks the rules that lead from a level button to a scene, its enemy total and objective, and
 * after a win to the score and the next open level. A Desert level value first becomes a
 * configuration, and the configuration then picks the scene and the catalogue row. The level
 * screen's controller writes configuration and total to the static Constants, from which
 * GameplaySceneOf takes its input, so the controller tests reset that state on both sides. The
 * last test compares the game's tables with the JSON copy used by the scene generator's lint.
 */
#include "core/LevelCatalogue.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "core/Constants.h"
#include "frontend/LevelSelectionController.h"

using namespace game;

namespace {

// The ends of the int range, for the cases where adding or multiplying would overflow and the
// result has to stop at the limit.
constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();

TEST(Catalogue, ModesAreWholeCaseSensitiveNames) {
    struct Case {
        std::string_view name;
        std::optional<Mode> mode;
    };
    // A name must match in full: other letter case, a trailing space, a mere beginning such as
    // "Mount" and the empty string all give no mode, not a default one.
    const std::vector<Case> cases = {
        {"Mountain", Mode::Mountain}, {"Desert", Mode::Desert}, {"Zombie", Mode::Zombie},
        {"mountain", std::nullopt},   {"ZOMBIE", std::nullopt}, {"Mountain ", std::nullopt},
        {"Mount", std::nullopt},      {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ModeFromName(c.name), c.mode) << "'" << c.name << "'";
        // Where a mode was found, turning it back into a name must give the same text.
        if (c.mode) {
            EXPECT_EQ(ModeName(*c.mode), c.name);
        }
    }
}

TEST(Catalogue, FreshStateIsMountainLevelZero) {
    Constants::ResetToInitialValues();
    EXPECT_EQ(ModeFromName(Constants::modeSelected), Mode::Mountain);
    EXPECT_EQ(GameplaySceneOf(Constants::modeSelected, Constants::levelSelected), "GamePlay");
}

TEST(Catalogue, DesertValueMapsToConfigurationAndScene) {
    struct Case {
        int value;
        int configuration;
        std::string_view scene;
    };
    // Values 4 to 15 alternate in pairs between the scenes: 4 and 5 become 10 and 11 in Military,
    // 6 and 7 become 4 and 5 in Desert, and so on. Values up to 3 and from 16 on stay as they are.
    const std::vector<Case> cases = {
        {-1, -1, "GamePlayDesert"},  {0, 0, "GamePlayDesert"},     {1, 1, "GamePlayDesert"},
        {2, 2, "GamePlayDesert"},    {3, 3, "GamePlayDesert"},     {4, 10, "GamePlayMilitary"},
        {5, 11, "GamePlayMilitary"}, {6, 4, "GamePlayDesert"},     {7, 5, "GamePlayDesert"},
        {8, 12, "GamePlayMilitary"}, {9, 13, "GamePlayMilitary"},  {10, 6, "GamePlayDesert"},
        {11, 7, "GamePlayDesert"},   {12, 14, "GamePlayMilitary"}, {13, 15, "GamePlayMilitary"},
        {14, 8, "GamePlayDesert"},   {15, 9, "GamePlayDesert"},    {16, 16, "GamePlayMilitary"},
        {17, 17, "GamePlayMilitary"}, {18, 18, "GamePlayMilitary"}, {19, 19, "GamePlayMilitary"},
        {20, 20, "GamePlayMilitary"},
    };
    for (const Case& c : cases) {
        const int configuration = DesertConfiguration(c.value);
        EXPECT_EQ(configuration, c.configuration) << "value " << c.value;
        // The scene goes by the configuration, not the value: up to 9 is Desert, from 10 on is
        // Military. Mixing them up shows at value 9, which is configuration 13 and so Military,
        // while configuration 9 comes from value 15 and is Desert.
        EXPECT_EQ(DesertSceneOf(configuration), c.scene) << "value " << c.value;
    }
}

TEST(Catalogue, DesertLevelsFollowTheirValues) {
    std::set<int> configurations;
    for (const DesertLevelInfo& l : DesertLevels()) {
        SCOPED_TRACE(testing::Message() << "position " << l.position);
        EXPECT_EQ(l.value, DesertValueOfPosition(l.position));
        EXPECT_EQ(l.configuration, DesertConfiguration(l.value));
        EXPECT_EQ(l.scene, DesertSceneOf(l.configuration));
        // Compares addresses: the lookup returns a pointer into the table itself, not to a copy.
        EXPECT_EQ(DesertLevelOfConfiguration(l.configuration), &l);
        EXPECT_FALSE(l.objective.empty());
        // Only configurations 12, 13 and 14 carry a prisoner count, and it is 2 each time;
        // everywhere else the optional must be empty, not zero.
        const bool twoPrisoners = l.configuration >= 12 && l.configuration <= 14;
        EXPECT_EQ(l.totalPrisoners, twoPrisoners ? std::optional<int>(2) : std::nullopt);
        configurations.insert(l.configuration);
    }
    // The 18 levels use configurations 2 to 19, each once.
    EXPECT_EQ(configurations.size(), 18u);
    // 18 different numbers with 2 as the smallest and 19 as the largest leave no room for a gap.
    EXPECT_EQ(*configurations.begin(), 2);
    EXPECT_EQ(*configurations.rbegin(), 19);
    // DesertConfiguration can return these numbers, but no level row has them, so callers of the
    // lookup must be ready for null.
    for (int unused : {-1, 0, 1, 20}) EXPECT_EQ(DesertLevelOfConfiguration(unused), nullptr) << unused;
}

TEST(Catalogue, GameplayTotalsAndObjectivesAtSceneStart) {
    const DesertLevelInfo* first = DesertLevelOfConfiguration(2);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->total, 3);
    // Desert level n has value n + 1, so level 5 is value 6, which maps to configuration 4.
    const DesertLevelInfo* fifth = DesertLevelOfConfiguration(4);
    ASSERT_NE(fifth, nullptr);
    EXPECT_EQ(fifth->total, 8);
    EXPECT_EQ(fifth->objective, "Eliminate Enemies and Destroy Enemies Third Cargo!");

    const ZombieLevelInfo* tutorial = ZombieLevelOfIndex(0);
    ASSERT_NE(tutorial, nullptr);
    EXPECT_TRUE(tutorial->tutorial);
    EXPECT_EQ(tutorial->environment, "Level1_2_Env");
    // Skips the first row, the tutorial checked just above; no other zombie level may be marked as
    // one.
    for (const ZombieLevelInfo& z : ZombieLevels().subspan(1)) EXPECT_FALSE(z.tutorial) << z.index;
    EXPECT_EQ(ZombieLevelOfIndex(5), nullptr);  // keeps the level screen's total
    EXPECT_EQ(ZombieLevelOfIndex(-1), nullptr);

    for (int index : {15, 16, 17}) {
        const MountainLevelInfo* l = MountainLevelOfIndex(index);
        ASSERT_NE(l, nullptr);
        // An empty gameplayTotal means the scene start has no number of its own, which is
        // different from a total of zero.
        EXPECT_FALSE(l->gameplayTotal) << "index " << index << " keeps the screen's total";
    }
    // MountainConfiguration passes 20 through unchanged, but there is no row for it.
    EXPECT_EQ(MountainLevelOfIndex(20), nullptr);
}

TEST(Catalogue, MountainFoldsTheLastTwoLevels) {
    // 18 and 19 reuse 5 and 6. The fold covers just these two: 20 comes back as 20.
    const std::vector<std::pair<int, int>> cases = {{0, 0}, {5, 5}, {6, 6}, {17, 17}, {18, 5}, {19, 6}, {20, 20}};
    for (auto [index, configuration] : cases) EXPECT_EQ(MountainConfiguration(index), configuration) << index;
    for (const MountainLevelInfo& l : MountainLevels()) {
        EXPECT_EQ(l.configuration, MountainConfiguration(l.index));
        EXPECT_EQ(MountainLevelOfIndex(l.index), &l);
    }
    // A folded level plays like the configuration it reuses.
    EXPECT_EQ(MountainLevelOfIndex(18)->gameplayTotal, MountainLevelOfIndex(5)->gameplayTotal);
    EXPECT_EQ(MountainLevelOfIndex(19)->gameplayTotal, MountainLevelOfIndex(6)->gameplayTotal);
}

TEST(Catalogue, GameplaySceneOfEachMode) {
    struct Case {
        std::string_view mode;
        int levelSelected;
        std::string_view scene;
    };
    // For Desert the number is already a configuration, hence the change of scene between 9 and
    // 10. Mountain and Zombie have one scene for any number, even Zombie 12, which has no
    // catalogue row. An unknown mode gives an empty name.
    const std::vector<Case> cases = {
        {"Mountain", 0, "GamePlay"},         {"Mountain", 19, "GamePlay"},
        {"Desert", 9, "GamePlayDesert"},     {"Desert", 10, "GamePlayMilitary"},
        {"Desert", 2, "GamePlayDesert"},     {"Zombie", 3, "GamePlayZombie"},
        {"Zombie", 12, "GamePlayZombie"},    {"mountain", 0, ""},
        {"", 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GameplaySceneOf(c.mode, c.levelSelected), c.scene) << c.mode << " " << c.levelSelected;
}

TEST(Catalogue, PlayerHealthGoesByConfiguration) {
    // An empty result means the configuration does not override the player's health.
    // Configurations 12 to 14 do, and they are the same three that have prisoners.
    const std::vector<std::pair<int, std::optional<int>>> cases = {
        {0, std::nullopt}, {11, std::nullopt}, {12, 350}, {13, 350}, {14, 400}, {15, std::nullopt},
    };
    for (auto [configuration, health] : cases) EXPECT_EQ(PlayerHealthOverride(configuration), health) << configuration;
}

TEST(Catalogue, ScoreAndShownReward) {
    struct Case {
        int headShots, kills, score;
    };
    // A head shot is worth 100 and a kill 300: 3 and 8 make 300 + 2400 = 2700. Sums outside the
    // int range stop at its ends instead of wrapping round.
    const std::vector<Case> cases = {
        {0, 0, 0}, {3, 8, 2700}, {1, 0, 100}, {0, 1, 300}, {kMax, kMax, kMax}, {kMin, 0, kMin},
    };
    for (const Case& c : cases) EXPECT_EQ(LevelScore(c.headShots, c.kills), c.score) << c.headShots << " " << c.kills;

    // The reward shown is 400 for each unit of the total, so 13 gives 5200; it too stops at the
    // largest int.
    const std::vector<std::pair<int, int>> rewards = {{0, 0}, {13, 5200}, {35, 14000}, {kMax, kMax}};
    for (auto [total, reward] : rewards) EXPECT_EQ(LevelRewardShown(total), reward) << total;
}

TEST(Catalogue, WinningTheLastOpenLevelOpensTheNext) {
    struct Case {
        Mode mode;
        int count;
        int levelValue;
        int after;
    };
    // The count rises by one only if the level won is the last open one. Mountain and Zombie
    // values start at 0, so that is count - 1: count 4 and level 3 give 5. Desert level 1 is value
    // 2, so there it is count + 1: count 1 and value 2 give 2. The rows with kMin and kMax make
    // sure that neither sum overflows.
    const std::vector<Case> cases = {
        {Mode::Mountain, 1, 0, 2},
        {Mode::Mountain, 4, 3, 5},   // Mountain level 4 won as the last open one
        {Mode::Mountain, 5, 3, 5},   // replay opens nothing
        {Mode::Mountain, 0, 0, 0},   // count not created yet
        {Mode::Desert, 1, 2, 2},     // Desert level 1 is value 2
        {Mode::Desert, 17, 18, 18},
        {Mode::Desert, 18, 19, 18},  // the Desert count stops at 18
        {Mode::Desert, 5, 3, 5},
        {Mode::Desert, 1, 1, 1},
        {Mode::Zombie, 1, 0, 2},
        {Mode::Zombie, 3, 1, 3},
        {Mode::Zombie, 4, 3, 5},
        {Mode::Zombie, 5, 4, 5},  // the count stops with the five levels of the scene and the list
        {Mode::Zombie, kMax, kMax - 1, kMax},  // no overflow past the last 32-bit count
        {Mode::Mountain, kMin, kMax, kMin},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UnlockCountAfterWin(c.mode, c.count, c.levelValue), c.after)
            << ModeName(c.mode) << " count " << c.count << " level " << c.levelValue;
}

TEST(Catalogue, OpenLevelsAndModeButtons) {
    // Positions start at 0, so a level is open when its position is not negative and below the
    // count: with 5 open, position 4 is the last.
    const std::vector<std::tuple<int, int, bool>> open = {{1, 0, true}, {1, 1, false}, {0, 0, false}, {5, -1, false}, {5, 4, true}};
    for (auto [count, position, isOpen] : open) EXPECT_EQ(IsLevelOpen(count, position), isOpen) << count << " " << position;

    // Each button depends on progress in another mode: Zombie opens at a Desert count of 10, and
    // Sniper at a Zombie count of 4.
    const std::vector<std::pair<int, bool>> zombieButton = {{0, false}, {9, false}, {10, true}, {18, true}};
    for (auto [desertCount, on] : zombieButton) EXPECT_EQ(ButtonZombieOpen(desertCount), on) << desertCount;
    const std::vector<std::pair<int, bool>> sniperButton = {{0, false}, {3, false}, {4, true}};
    for (auto [zombieCount, on] : sniperButton) EXPECT_EQ(ButtonSniperOpen(zombieCount), on) << zombieCount;

    // The keys are compared letter for letter, the lower-case "last" after the mode name included.
    EXPECT_EQ(UnlockKeyOf(Mode::Mountain), "lastLevelUnlock");
    EXPECT_EQ(UnlockKeyOf(Mode::Desert), "DesertlastLevelUnlock");
    EXPECT_EQ(UnlockKeyOf(Mode::Zombie), "ZombielastLevelUnlock");
}

// ---- the level screen's catalogue operations ---------------------------------------------------

class LevelSelectionControllerTest : public testing::Test {
protected:
    // Constants is static, so one test's selection would otherwise still be there for the next.
    void SetUp() override { Constants::ResetToInitialValues(); }
    void TearDown() override { Constants::ResetToInitialValues(); }

    // What the level screen does with a pressed level button before the catalogue operation.
    static void Select(Mode mode, int level) {
        // Written before the controller call, which reads the selection. For Desert the call then
        // replaces levelSelected by the configuration, so pressing 4 leaves 10 there, while
        // desertLevelSelected keeps the 4.
        Constants::levelSelected = level;
        switch (mode) {
        case Mode::Mountain:
            Constants::mountainLevelSelected = level;
            LevelSelectionController::NumberOfEnemiesMountainsLevel();
            break;
        case Mode::Desert:
            Constants::desertLevelSelected = level;
            LevelSelectionController::NumberOfEnemiesDesertLevel();
            break;
        case Mode::Zombie:
            Constants::zombieLevelSelected = level;
            LevelSelectionController::NumberOfEnemiesZombieLevel();
            break;
        }
    }
};

TEST_F(LevelSelectionControllerTest, SelectionWritesScreenTotalAndConfiguration) {
    constexpr int kStale = 99;  // the total some earlier screen left behind
    struct Case {
        Mode mode;
        std::vector<int> presses;  // level values, last one counts
        int levelSelected;
        int totalEnemies;
    };
    // A level without a screen total leaves totalEnemies alone, which is what kStale shows. In the
    // row {2, 12} the first press writes 13 and the second writes nothing, so 13 is still there at
    // the end.
    const std::vector<Case> cases = {
        {Mode::Desert, {4}, 10, 35},       // Desert level 3 -> Military scene
        {Mode::Desert, {6}, 4, 17},        // Desert level 5 -> Desert scene
        {Mode::Desert, {2}, 2, 13},        // screen shows 13; the scene then sets 3
        {Mode::Desert, {12}, 14, kStale},  // Desert level 11: no screen total
        {Mode::Desert, {19}, 19, kStale},
        {Mode::Desert, {2, 12}, 14, 13},   // the previous selection's total stands
        {Mode::Mountain, {0}, 0, 4},
        {Mode::Mountain, {0, 4}, 4, 4},    // Mountain level 5 after level 1 keeps 4
        {Mode::Mountain, {2}, 2, kStale},
        {Mode::Mountain, {15}, 15, 7},
        {Mode::Mountain, {18}, 18, 11},    // screen does not fold; the spawner does
        {Mode::Mountain, {19}, 19, 5},
        {Mode::Mountain, {20}, 20, kStale},
        {Mode::Mountain, {-1}, -1, kStale},
        {Mode::Zombie, {0}, 0, 6},
        {Mode::Zombie, {4}, 4, 17},
        {Mode::Zombie, {10}, 10, 35},
        {Mode::Zombie, {11}, 11, kStale},
        {Mode::Zombie, {-1}, -1, kStale},
    };
    for (const Case& c : cases) {
        Constants::ResetToInitialValues();
        // Must come after the reset, which would otherwise wipe the marker out again.
        Constants::totalEnemies = kStale;
        for (int level : c.presses) Select(c.mode, level);
        SCOPED_TRACE(testing::Message() << ModeName(c.mode) << " last press " << c.presses.back());
        EXPECT_EQ(Constants::levelSelected, c.levelSelected);
        EXPECT_EQ(Constants::totalEnemies, c.totalEnemies);
    }
}

TEST_F(LevelSelectionControllerTest, DesertSelectionPicksTheScene) {
    const std::vector<std::pair<int, std::string_view>> cases = {
        {2, "GamePlayDesert"}, {4, "GamePlayMilitary"}, {6, "GamePlayDesert"}, {9, "GamePlayMilitary"},
        {15, "GamePlayDesert"}, {16, "GamePlayMilitary"},
    };
    // Select does not set modeSelected, and GameplaySceneOf needs it to read levelSelected as a
    // Desert configuration.
    Constants::modeSelected = "Desert";
    for (auto [value, scene] : cases) {
        Select(Mode::Desert, value);
        EXPECT_EQ(GameplaySceneOf(Constants::modeSelected, Constants::levelSelected), scene) << "value " << value;
        EXPECT_EQ(Constants::desertLevelSelected, value) << "the level value itself is kept";
    }
}

TEST_F(LevelSelectionControllerTest, IsAComponentTheScenesCanName) {
    // Scenes refer to components by class name, so the name must be registered, lead to a
    // Behaviour and have a factory that can create one.
    const engine::ClassInfo* info = engine::Registry::Find("LevelSelectionController");
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->IsA(engine::Behaviour::StaticClass()));
    EXPECT_NE(info->factory, nullptr);
}

// The scene generator's lint checks level files against its own copy of the catalogue.
TEST(Catalogue, TheGeneratorsCopyMatchesTheGame) {
    std::ifstream in(std::string(LONGSHOT_SOURCE_DIR) + "/tools/levels/catalogue.json");
    ASSERT_TRUE(in) << "tools/levels/catalogue.json";
    const nlohmann::json doc = nlohmann::json::parse(in);
    const auto& desert = doc.at("desert");
    // Equal sizes, together with a row found for each configuration below, rule out extra rows in
    // the JSON, as the configurations are all different.
    ASSERT_EQ(desert.size(), DesertLevels().size());
    for (const DesertLevelInfo& level : DesertLevels()) {
        const nlohmann::json* row = nullptr;
        // Rows are found by configuration, so the Desert list may stand in any order; the zombie
        // list below is compared position by position.
        for (const auto& r : desert)
            if (r.at("configuration") == level.configuration) row = &r;
        ASSERT_NE(row, nullptr) << "configuration " << level.configuration;
        EXPECT_EQ(row->at("total"), level.total) << level.configuration;
        EXPECT_EQ(row->at("scene").get<std::string>(), level.scene) << level.configuration;
        EXPECT_EQ(row->at("objective").get<std::string>(), level.objective) << level.configuration;
        // Only the presence of the prisoner count is compared here, not its number.
        EXPECT_EQ(row->contains("totalPrisoners"), level.totalPrisoners.has_value()) << level.configuration;
    }
    const auto& zombie = doc.at("zombie");
    ASSERT_EQ(zombie.size(), ZombieLevels().size());
    for (size_t i = 0; i < zombie.size(); ++i) {
        const ZombieLevelInfo& level = ZombieLevels()[i];
        EXPECT_EQ(zombie[i].at("index"), level.index);
        EXPECT_EQ(zombie[i].at("total"), level.total);
        EXPECT_EQ(zombie[i].at("environment").get<std::string>(), level.environment);
        EXPECT_EQ(zombie[i].at("objective").get<std::string>(), level.objective);
        EXPECT_EQ(zombie[i].at("tutorial").get<bool>(), level.tutorial);
    }
    const auto& screen = doc.at("zombieScreenTotals");
    for (int i = 0; i < 12; ++i) {
        const std::optional<int> total = ZombieScreenTotal(i);
        // Runs past the end of the list on purpose: a total must exist for exactly the indices the
        // JSON has. Being fatal, the check also stops the test before the array is read out of
        // range.
        ASSERT_EQ(total.has_value(), static_cast<size_t>(i) < screen.size()) << i;
        if (total) {
            EXPECT_EQ(screen[static_cast<size_t>(i)], *total) << i;
        }
    }
    // The Desert configurations without a catalogue level (0, 1) are linted against these.
    const auto& desertScreen = doc.at("desertScreenTotals");
    for (int i = 0; i < 12; ++i) {
        const std::optional<int> total = DesertScreenTotal(i);
        ASSERT_EQ(total.has_value(), static_cast<size_t>(i) < desertScreen.size()) << i;
        if (total) {
            EXPECT_EQ(desertScreen[static_cast<size_t>(i)], *total) << i;
        }
    }
}

} // namespace
