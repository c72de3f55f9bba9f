#pragma once
// The level screen of the main menu. For now only its catalogue operations, which use no field of
// the component: the next-level button of a gameplay scene calls the Desert one after the screen
// has gone, so they are static.
#include "platform/engine/Component.h"

namespace game {

class LevelSelectionController : public engine::Behaviour {
    ENGINE_COMPONENT(LevelSelectionController, engine::Behaviour)
public:
    /// Writes the screen's total for Constants::mountainLevelSelected to Constants::totalEnemies;
    /// indices without one leave it as it was.
    static void NumberOfEnemiesMountainsLevel();
    /// Maps Constants::levelSelected from a Desert level value to its scene configuration, then
    /// writes the screen's total for that configuration (none from 11 on).
    static void NumberOfEnemiesDesertLevel();
    /// Writes the screen's total for Constants::levelSelected (none from 11 on).
    static void NumberOfEnemiesZombieLevel();
};

} // namespace game
