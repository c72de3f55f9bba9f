#pragma once
// The level catalogue: modes, their gameplay scenes, how a level is numbered in each mode, which scene
// configuration it builds, the enemy totals and objective texts, the rewards and the unlock rule.
// A level is no file of its own: each gameplay scene holds all its levels as numbered configurations,
// and Constants::levelSelected names the one to build.
//
// Level numbers: a level shown as n is Mountain/Zombie index n - 1, Desert list position n - 1 and
// Desert level value n + 1 (the value is what the Desert level buttons store).
#include <optional>
#include <span>
#include <string_view>

namespace game {

// ---- modes and scenes --------------------------------------------------------------------------

enum class Mode { Mountain, Desert, Zombie };

namespace ModeNames {
inline constexpr std::string_view Mountain = "Mountain";
inline constexpr std::string_view Desert = "Desert";
inline constexpr std::string_view Zombie = "Zombie";
} // namespace ModeNames

/// Whole-string, case-sensitive: "mountain" is no mode.
std::optional<Mode> ModeFromName(std::string_view name);
std::string_view ModeName(Mode mode);

namespace SceneNames {
inline constexpr std::string_view MainMenu = "MainMenu";
inline constexpr std::string_view GamePlay = "GamePlay";  // Mountain
inline constexpr std::string_view GamePlayDesert = "GamePlayDesert";
inline constexpr std::string_view GamePlayMilitary = "GamePlayMilitary";
inline constexpr std::string_view GamePlayZombie = "GamePlayZombie";
} // namespace SceneNames

inline constexpr int kMountainLevelCount = 20;       // indices 0 to 19
inline constexpr int kDesertLevelCount = 18;         // positions 0 to 17, values 2 to 19
inline constexpr int kDesertFirstValue = 2;          // value of position 0
inline constexpr int kZombieConfiguredLevels = 5;    // the Zombie scene sets up indices 0 to 4; the list holds them
inline constexpr int kFirstMilitaryConfiguration = 10;

/// The Desert level value a button stores for a list position (position + 2).
constexpr int DesertValueOfPosition(int position) { return position + kDesertFirstValue; }

/// Mountain index -> configuration: the spawner folds 18 and 19 onto 5 and 6.
int MountainConfiguration(int index);
/// Desert level value -> configuration; values outside the mapping keep their number.
/// Not idempotent (4 -> 10 -> 6 -> 4): apply it exactly once per selection.
int DesertConfiguration(int value);
/// "GamePlayMilitary" from configuration 10 on, else "GamePlayDesert".
std::string_view DesertSceneOf(int configuration);
/// The gameplay scene that builds levelSelected in a mode (Desert: levelSelected already mapped).
/// Empty for a string that is no mode.
std::string_view GameplaySceneOf(std::string_view modeSelected, int levelSelected);

/// Open-level count preference key of a mode.
std::string_view UnlockKeyOf(Mode mode);

// ---- levels ------------------------------------------------------------------------------------

struct MountainLevelInfo {
    int index;
    int configuration;
    std::optional<int> gameplayTotal;  // written by the spawner at scene start; none: left as it was
    std::optional<int> screenTotal;    // written by the level screen; none: left as it was
};

struct DesertLevelInfo {
    int position;  // in the level list, from 0
    int value;     // position + 2
    int configuration;
    std::string_view scene;
    int total;  // written by the Desert mission handler at scene start
    std::optional<int> totalPrisoners;  // written too where set; otherwise left as it was
    std::string_view objective;
};

struct ZombieLevelInfo {
    int index;
    std::string_view environment;  // scene object activated for the level
    int total;
    std::string_view objective;
    bool tutorial;  // the tutorial panel is shown as well
};

/// Indices 0 to 19 in order.
std::span<const MountainLevelInfo> MountainLevels();
/// List positions 0 to 17 in order.
std::span<const DesertLevelInfo> DesertLevels();
/// Indices 0 to 4 in order; later Zombie levels are scene data and get nothing from the handler.
std::span<const ZombieLevelInfo> ZombieLevels();

const MountainLevelInfo* MountainLevelOfIndex(int index);
/// Null for configurations no Desert level builds (0, 1, 20 and above, negatives).
const DesertLevelInfo* DesertLevelOfConfiguration(int configuration);
/// Null from index 5 on: the handler writes no total and shows no objective.
const ZombieLevelInfo* ZombieLevelOfIndex(int index);

// ---- totals the level screen shows (not the gameplay totals, which decide completion) ----------

std::optional<int> MountainScreenTotal(int mountainLevelSelected);
/// By the mapped configuration; 11 and above show none.
std::optional<int> DesertScreenTotal(int configuration);
std::optional<int> ZombieScreenTotal(int levelSelected);

// ---- rules -------------------------------------------------------------------------------------

/// Hit points the player starts with in a scene configuration, where it differs from the
/// character's own (350 for 12 and 13, 400 for 14), in every mode.
std::optional<int> PlayerHealthOverride(int configuration);

/// Coins a won level pays: head shots x 100 + kills x 300 (saturated to 32 bits).
int LevelScore(int headShots, int kills);
/// Reward the level screen shows for an enemy total: total x 400 (saturated to 32 bits).
int LevelRewardShown(int totalEnemies);

/// Level position (index) k of a mode is open when it is below the mode's open-level count.
constexpr bool IsLevelOpen(int openCount, int position) { return position >= 0 && position < openCount; }

/// The mode's open-level count after winning a level: one more when the level won was the last
/// open one, else unchanged (a replay opens nothing). levelValue is the mode's selection:
/// mountainLevelSelected, desertLevelSelected (position + 2) or zombieLevelSelected.
/// The Desert count stops at 18, the Zombie count at 5 (the levels its scene sets up).
int UnlockCountAfterWin(Mode mode, int openCount, int levelValue);

/// The main menu's mode button buttonZombie opens at a Desert count of 10 or more.
constexpr bool ButtonZombieOpen(int desertOpenCount) { return desertOpenCount >= 10; }
/// Its mode button buttonSniper opens at a Zombie count of 4 or more.
constexpr bool ButtonSniperOpen(int zombieOpenCount) { return zombieOpenCount >= 4; }

} // namespace game
