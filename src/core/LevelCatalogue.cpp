/*
 * Holds the fixed level tables of the three modes and the rules that turn a menu selection into a
 * configuration, a scene name, a screen total, a score or an unlock count. It is all constant data
 * and pure functions, so calls have no effect on each other. Table lookups answer null or nullopt
 * for an unknown level, whereas the two configuration mappings pass unknown values through. For
 * Desert the menu value and the configuration are different numbers, so DesertConfiguration has to
 * be applied before anything that takes a configuration.
 */
#include "core/LevelCatalogue.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/PrefKeys.h"

namespace game {

namespace {

using SceneNames::GamePlayDesert;
using SceneNames::GamePlayMilitary;

// MountainLevelOfIndex uses the index as an array position, so the first column must equal the
// row's place. The second column must agree with MountainConfiguration: rows 18 and 19 use 5 and 6
// again.
constexpr MountainLevelInfo kMountain[] = {
    {0, 0, 4, 4},
    {1, 1, 7, 6},
    {2, 2, 10, std::nullopt},
    {3, 3, 13, std::nullopt},
    {4, 4, 15, std::nullopt},
    {5, 5, 11, std::nullopt},
    {6, 6, 5, std::nullopt},
    {7, 7, 10, std::nullopt},
    {8, 8, 12, std::nullopt},
    {9, 9, 15, std::nullopt},
    {10, 10, 7, 7},
    {11, 11, 12, 12},
    {12, 12, 14, 14},
    {13, 13, 15, 15},
    {14, 14, 20, 20},
    {15, 15, std::nullopt, 7},
    {16, 16, std::nullopt, 8},
    {17, 17, std::nullopt, 10},
    {18, 5, 11, 11},
    {19, 6, 5, 5},
};

// The texts are the game's own, spelling included.
constexpr DesertLevelInfo kDesert[] = {
    {0, 2, 2, GamePlayDesert, 3, std::nullopt, "Eliminate Enemies to clear the Second Entrance!"},
    {1, 3, 3, GamePlayDesert, 5, std::nullopt, "Eliminate Enemies and Rescue the Prisoner!"},
    {2, 4, 10, GamePlayMilitary, 4, std::nullopt, "Clear the Entrance and Find the Access Card into the building!"},
    {3, 5, 11, GamePlayMilitary, 5, std::nullopt, "Eliminate all enemies and exit the building!"},
    {4, 6, 4, GamePlayDesert, 8, std::nullopt, "Eliminate Enemies and Destroy Enemies Third Cargo!"},
    {5, 7, 5, GamePlayDesert, 5, std::nullopt, "Clear the Pathway and Rescue the Prisoner!"},
    {6, 8, 12, GamePlayMilitary, 8, 2, "Rescue the Prisoners and eliminate all enemies!"},
    {7, 9, 13, GamePlayMilitary, 7, 2,
     "Carefully Disable the mines and rescue the prisoners, Leave no man alive!"},
    {8, 10, 6, GamePlayDesert, 8, std::nullopt, "Eliminate all Enemies and Destroy Gas Pump!"},
    {9, 11, 7, GamePlayDesert, 5, std::nullopt, "Eliminate all Enemies and Destroy Fourth Cargo!"},
    {10, 12, 14, GamePlayMilitary, 10, 2,
     "Infiltrate the area and rescue the prisoners. Becarefull, Place is heavily Guarded!"},
    {11, 13, 15, GamePlayMilitary, 6, std::nullopt, "Kill all the sucide Bombers"},
    {12, 14, 8, GamePlayDesert, 11, std::nullopt,
     "Eliminate all Enemies and Destroy the Cargo and Resuce the Prisoner!"},
    {13, 15, 9, GamePlayDesert, 15, std::nullopt,
     "Eliminate all Enemies and Destroy All Cargo Supplies and rescue the Prisoner"},
    {14, 16, 16, GamePlayMilitary, 8, std::nullopt,
     "Helicopter has been called for Backup! Destroy it and eliminate all Enemies!"},
    {15, 17, 17, GamePlayMilitary, 11, std::nullopt, "Rescue all the prisoners and eliminate all enemies"},
    {16, 18, 18, GamePlayMilitary, 12, std::nullopt, "Escape the Prison and leave no one Alive!"},
    {17, 19, 19, GamePlayMilitary, 20, std::nullopt,
     "Time to leave! Eliminate All Enemies, Leave no one Alive and Reach the Escape Point!"},
};

// Also read by position through ZombieLevelOfIndex, so rows must stay in index order.
constexpr ZombieLevelInfo kZombie[] = {
    {0, "Level1_2_Env", 6, "Eliminate Zombies and clear the Path!", true},
    {1, "Level1_2_Env", 6, "Eliminate all Enemies and Destroy Enemy Cargo!", false},
    {2, "Level3_4_Env", 9, "Eliminate Enemies to clear the Second Entrance!", false},
    {3, "Level3_4_Env", 16, "Eliminate Enemies and Rescue the Prisoner!", false},
    {4, "Level5", 14, "Eliminate Enemies and Destroy Enemies Third Cargo!", false},
};

// The index lookups check against these constants and then index the arrays, so a row added or
// removed without changing its constant must stop the build.
static_assert(std::size(kMountain) == kMountainLevelCount);
static_assert(std::size(kDesert) == kDesertLevelCount);
static_assert(std::size(kZombie) == kZombieConfiguredLevels);

// Desert and Zombie screens share one table, by configuration or index.
constexpr int kSharedScreenTotals[] = {6, 10, 13, 15, 17, 20, 23, 25, 30, 32, 35};

// 0 gives 6 and 10 gives 35; 11 and above, or a negative number, give nullopt.
std::optional<int> SharedScreenTotal(int n) {
    if (n < 0 || n >= static_cast<int>(std::size(kSharedScreenTotals))) return std::nullopt;
    return kSharedScreenTotals[n];
}

// Clamps where a bare cast would change the number: 3000000000 becomes 2147483647.
int Saturate(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                std::numeric_limits<int32_t>::max()));
}

} // namespace

// The match is exact, case included. An unknown name has no fallback mode, and GameplaySceneOf
// turns it into an empty scene name.
std::optional<Mode> ModeFromName(std::string_view name) {
    if (name == ModeNames::Mountain) return Mode::Mountain;
    if (name == ModeNames::Desert) return Mode::Desert;
    if (name == ModeNames::Zombie) return Mode::Zombie;
    return std::nullopt;
}

std::string_view ModeName(Mode mode) {
    // There is no default case, so a compiler that warns about unhandled enumerators can point
    // here when a mode is added.
    switch (mode) {
    case Mode::Mountain: return ModeNames::Mountain;
    case Mode::Desert: return ModeNames::Desert;
    case Mode::Zombie: return ModeNames::Zombie;
    }
    return {};
}

// Other indices are their own configuration, with no range check: 25 gives 25.
int MountainConfiguration(int index) {
    if (index == 18) return 5;
    if (index == 19) return 6;
    return index;
}

// Takes the menu value, which is the list position plus 2, and must agree with the second and
// third columns of kDesert. Values 2, 3 and 16 to 19 map to themselves through the default, as
// does anything out of range. Apply it once only: 4 gives 10, but 10 gives 6.
int DesertConfiguration(int value) {
    switch (value) {
    case 4: return 10;
    case 5: return 11;
    case 6: return 4;
    case 7: return 5;
    case 8: return 12;
    case 9: return 13;
    case 10: return 6;
    case 11: return 7;
    case 12: return 14;
    case 13: return 15;
    case 14: return 8;
    case 15: return 9;
    default: return value;
    }
}

// Must agree with the scene column of kDesert, where configurations 2 to 9 are in GamePlayDesert
// and 10 to 19 in GamePlayMilitary.
std::string_view DesertSceneOf(int configuration) {
    return configuration >= kFirstMilitaryConfiguration ? GamePlayMilitary : GamePlayDesert;
}

std::string_view GameplaySceneOf(std::string_view modeSelected, int levelSelected) {
    std::optional<Mode> mode = ModeFromName(modeSelected);
    if (!mode) return {};
    switch (*mode) {
    case Mode::Mountain: return SceneNames::GamePlay;
    // Only Desert uses levelSelected, and it must already be a configuration: menu value 4 stands
    // for configuration 10, which is in the other scene.
    case Mode::Desert: return DesertSceneOf(levelSelected);
    case Mode::Zombie: return SceneNames::GamePlayZombie;
    }
    return {};
}

std::string_view UnlockKeyOf(Mode mode) {
    switch (mode) {
    case Mode::Mountain: return PrefKeys::lastLevelUnlock;
    case Mode::Desert: return PrefKeys::DesertlastLevelUnlock;
    case Mode::Zombie: return PrefKeys::ZombielastLevelUnlock;
    }
    return {};
}

std::span<const MountainLevelInfo> MountainLevels() { return kMountain; }
std::span<const DesertLevelInfo> DesertLevels() { return kDesert; }
std::span<const ZombieLevelInfo> ZombieLevels() { return kZombie; }

const MountainLevelInfo* MountainLevelOfIndex(int index) {
    if (index < 0 || index >= kMountainLevelCount) return nullptr;
    // Points into a static table, so the result stays valid for the life of the process and must
    // not be freed.
    return &kMountain[index];
}

// Searches instead of indexing because the rows are in list order: configuration 10 is the third
// row. Configurations do not repeat in the table, so the first match is the only one.
const DesertLevelInfo* DesertLevelOfConfiguration(int configuration) {
    for (const DesertLevelInfo& l : kDesert)
        if (l.configuration == configuration) return &l;
    return nullptr;
}

const ZombieLevelInfo* ZombieLevelOfIndex(int index) {
    if (index < 0 || index >= kZombieConfiguredLevels) return nullptr;
    return &kZombie[index];
}

std::optional<int> MountainScreenTotal(int mountainLevelSelected) {
    const MountainLevelInfo* l = MountainLevelOfIndex(mountainLevelSelected);
    // Nullopt can mean an index outside the table or a row that has no total of its own.
    return l ? l->screenTotal : std::nullopt;
}

// Configuration 4 gives 17. The shared table ends at 10, so Desert configurations 11 to 19 give
// nullopt.
std::optional<int> DesertScreenTotal(int configuration) { return SharedScreenTotal(configuration); }

std::optional<int> ZombieScreenTotal(int levelSelected) { return SharedScreenTotal(levelSelected); }

// These are configurations, not menu values: in Desert, 14 is reached from menu value 12.
std::optional<int> PlayerHealthOverride(int configuration) {
    if (configuration == 12 || configuration == 13) return 350;
    if (configuration == 14) return 400;
    return std::nullopt;
}

// 3 head shots and 5 kills give 300 + 1500 = 1800.
int LevelScore(int headShots, int kills) {
    // The driver can set the counters to anything; keep the sum defined.
    return Saturate(int64_t{headShots} * 100 + int64_t{kills} * 300);
}

// 5 enemies give 2000; from 5368710 enemies up the result stays at 2147483647.
int LevelRewardShown(int totalEnemies) { return Saturate(int64_t{totalEnemies} * 400); }

// The count grows by one only when the level just won is the last open one, so replaying an
// earlier level opens nothing. levelValue is an index from 0 for Mountain and Zombie, but the list
// position plus 2 for Desert. With 3 Mountain levels open, winning index 2 gives 4, while winning
// index 1 leaves 3.
int UnlockCountAfterWin(Mode mode, int openCount, int levelValue) {
    // 64-bit so that a count or selection at the 32-bit limit cannot overflow the comparison.
    const int64_t count = openCount;
    const int64_t value = levelValue;
    bool lastOpenWon = false;
    switch (mode) {
    case Mode::Mountain: lastOpenWon = count == value + 1; break;
    // The Zombie count stops with the levels the scene sets up: the level screen lists no more.
    case Mode::Zombie: lastOpenWon = count < kZombieConfiguredLevels && count == value + 1; break;
    // List position p has value p + 2 and is the last open one when count is p + 1, hence count +
    // 1 == value. With 3 open, winning value 4 gives 4; once all the levels are open the count
    // stays put.
    case Mode::Desert: lastOpenWon = count < kDesertLevelCount && count + 1 == value; break;
    }
    // At the limit, count + 1 would be 2147483648, which Saturate holds at 2147483647.
    return lastOpenWon ? Saturate(count + 1) : openCount;
}

} // namespace game
