#pragma once
// What a kill means to the mission: the objective count, the completion of the level and the cover
// step. Path-walking enemies, kit characters and objective props all count through CountKill; the
// decisions themselves are plain functions of their inputs.
#include <string_view>

#include "core/LevelCatalogue.h"

namespace kit {
class ExplosiveProp;
}

namespace game {

enum class KillSource {
    PathEnemy,      // a Mountain soldier's EnemyAi
    KitCharacter,   // a kit NPC's CharacterHealth
    ObjectiveProp,  // a "Car" or "Helicopter" prop
    Prisoner,       // a freed prisoner (LevelHandler.PrisonerEscape)
};

/// Whether a kit character's death completes the level, given killCounter after its increment.
/// Only equality completes; Desert configurations from 10 also need the card (haveChip), 11 the
/// computer hack instead, and 12 and above neither.
bool KitDeathCompletes(Mode mode, int configuration, int killCounter, int totalEnemies, bool haveChip,
                       bool computerHack);
/// Whether the death that raised tempKillCounter to this value calls ActiveNextCover.
bool CoverStepAdvances(std::string_view modeSelected, int tempKillCounter, int zombiesInCover, int coverIndex,
                       int totalCovers);

/// killCounter + 1, then GameComplete() when the kill completes the level: for path enemies,
/// prisoners and objective props when the count now equals totalEnemies; for kit characters by the mode's rule
/// (an unknown mode counts nothing), and in Mountain the wave spawner of LevelHandler::instance
/// stops first. True when it completed the level.
bool CountKill(KillSource source);
/// After a kit character's death handling, in every mode: tempKillCounter + 1 and the cover
/// advance. True when it called ZombiesHandler::instance->ActiveNextCover().
bool ApplyCoverStep();
/// An explosive prop took a hit (exploding false) or exploded: a "Car" counts at its first hit, a
/// "Helicopter" when it explodes; either is retagged "Untagged" so it counts once.
void ObjectivePropHit(kit::ExplosiveProp& prop, bool exploding);

} // namespace game
