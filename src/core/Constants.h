#pragma once
// The process-wide game state: the menu's selections carried into a gameplay scene, the counters of
// the running mission, flags several components exchange, and the preference key names. It survives
// scene loads and is never saved; the mission handlers reset the counters when a scene starts.
//
// Main thread only: nothing here locks.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/PrefKeys.h"

namespace game {

class Constants {
public:
    Constants() = delete;

    // Declaration order is the order the automation driver lists them in.
    static inline bool fired = false;      // the player has fired since the weapon was set up in this scene
    static inline bool gamePause = false;  // the pause dialogue is open
    static inline const std::string lastLevelUnlock{PrefKeys::lastLevelUnlock};
    static inline const std::string DesertlastLevelUnlock{PrefKeys::DesertlastLevelUnlock};
    static inline const std::string ZombielastLevelUnlock{PrefKeys::ZombielastLevelUnlock};
    static inline int32_t mountainLevelSelected = 0;  // Mountain level index, from 0
    static inline int32_t desertLevelSelected = 0;    // Desert level value: list position + 2
    static inline int32_t zombieLevelSelected = 0;    // Zombie level index, from 0
    static inline int32_t levelSelected = 0;          // scene configuration the gameplay scene builds
    static inline int32_t gunSelected = 0;            // rifle index within its shop panel
    static inline int32_t totalEnemies = 0;           // objective total killCounter must reach
    static inline int32_t killCounter = 0;            // kills, freed prisoners and objective props
    static inline int32_t headShotCounter = 0;
    static inline int32_t totalPrisoners = 0;          // recorded only; never reset
    static inline int32_t prisonerRescuedCounter = 0;  // recorded only; never reset
    static inline int32_t nextClick = 0;  // 1 from "Next" in Desert until the next scene has mapped the level
    static inline int32_t zombiesInCover = 0;
    static inline int32_t totalCovers = 0;
    static inline int32_t coverIndex = 0;
    static inline int32_t tempKillCounter = 0;
    static inline const std::string totalCoins{PrefKeys::totalCoins};
    static inline const std::string musicPref{PrefKeys::musicPref};
    static inline const std::string soundPref{PrefKeys::soundPref};
    static inline const std::string gun2{PrefKeys::gun2};
    static inline const std::string gun1{PrefKeys::gun1};
    static inline const std::string gun3{PrefKeys::gun3};
    static inline const std::string gun0{PrefKeys::gun0};
    static inline const std::string Rifles2{PrefKeys::Rifles2};
    static inline const std::string Rifles1{PrefKeys::Rifles1};
    static inline const std::string Rifles3{PrefKeys::Rifles3};
    static inline const std::string Rifles0{PrefKeys::Rifles0};
    static inline bool transparent = false;     // see-through view of outlined objects
    static inline bool headShotDetect = false;  // a final-kill bullet is under way in this scene
    static inline bool haveChip = false;        // access card picked up; never reset
    static inline bool computerHack = false;    // nothing sets it
    static inline std::string modeSelected = "Mountain";  // "Mountain", "Desert" or "Zombie", compared exactly

    /// Back to the values of a fresh process (tests, a fresh run). Key names never change.
    static void ResetToInitialValues();
};

/// Every field of Constants by name, in declaration order.
const std::vector<std::string_view>& ConstantsFieldNames();
/// The field's value as text (numbers in shortest form, bools as true/false). False if no such field.
bool ConstantsGet(std::string_view field, std::string& out);
/// Parses text into the field. False with err set for an unknown field, text of the wrong type, a
/// number outside 32 bits, or a key-name field (those never change).
bool ConstantsSet(std::string_view field, std::string_view text, std::string& err);

} // namespace game
