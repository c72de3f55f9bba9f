#include "frontend/LevelSelectionController.h"

#include "core/Constants.h"
#include "core/LevelCatalogue.h"

namespace game {

ENGINE_REGISTER(LevelSelectionController) {}

void LevelSelectionController::NumberOfEnemiesMountainsLevel() {
    if (auto total = MountainScreenTotal(Constants::mountainLevelSelected)) Constants::totalEnemies = *total;
}

void LevelSelectionController::NumberOfEnemiesDesertLevel() {
    Constants::levelSelected = DesertConfiguration(Constants::levelSelected);
    if (auto total = DesertScreenTotal(Constants::levelSelected)) Constants::totalEnemies = *total;
}

void LevelSelectionController::NumberOfEnemiesZombieLevel() {
    if (auto total = ZombieScreenTotal(Constants::levelSelected)) Constants::totalEnemies = *total;
}

} // namespace game
