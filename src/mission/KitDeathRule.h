#pragma once
// What the death of a character of the kit (an NPC enemy's CharacterHealth) and the kit's
// objective props mean to the mission: the kill count, the completion of the level and the cover
// step. The kit calls these; the decisions themselves are plain functions of their inputs.
#include <string_view>

#include "core/LevelCatalogue.h"

namespace game {

/// Whether a kit character's death completes the level, given killCounter after its increment.
/// Only equality completes; Desert configurations from 10 also need the card (haveChip), 11 the
/// computer hack instead, and 12 and above neither.
bool KitDeathCompletes(Mode mode, int configuration, int killCounter, int totalEnemies, bool haveChip,
                       bool computerHack);
/// Whether the death that raised tempKillCounter to this value calls ActiveNextCover.
bool CoverStepAdvances(std::string_view modeSelected, int tempKillCounter, int zombiesInCover, int coverIndex,
                       int totalCovers);

/// killCounter + 1; GameComplete() when it now equals totalEnemies. True when it completed.
/// (Car and helicopter props count this way.)
bool CountObjectiveKill();
/// The death rule of a kit character, applied when its death begins, before the kit's own death
/// handling: killCounter + 1, then the mode's completion (Mountain also disables the wave spawner
/// of LevelHandler::instance). True when it completed the level.
bool ApplyKitCharacterDeath();
/// After the kit's own death handling, in every mode: tempKillCounter + 1 and the cover advance.
/// True when it called ZombiesHandler::instance->ActiveNextCover().
bool ApplyCoverStep();

} // namespace game
