/*
 * Turns kills into counter changes in Constants and, when a rule is met, into the call that ends
 * the level or advances the cover. CountKill and ApplyCoverStep raise their counter first and test
 * the new value, so the comparison includes the kill that just happened. ObjectivePropHit filters
 * props by tag before it reaches CountKill. The tests are for equality, so a count already past
 * its total does not trigger them.
 */
#include "mission/KillRule.h"

#include <optional>

#include "core/Constants.h"
#include "enemies/ZombiesHandler.h"
#include "mission/LevelHandler.h"
#include "mission/SceneUIManager.h"
#include "platform/engine/Debug.h"
#include "platform/kit/ExplosiveProp.h"
#include "platform/kit/WaveSpawner.h"

namespace game {

namespace {
void Complete() {
    // Without a SceneUIManager the call is skipped, yet CountKill still reports the level as
    // completed.
    if (SceneUIManager::instance) SceneUIManager::instance->GameComplete();
}

// Levels without waves leave waveSpawner unset; one set to an object without a spawner is broken data.
void DisableWaveSpawner() {
    if (!LevelHandler::instance || !LevelHandler::instance->waveSpawner) return;
    engine::GameObject& holder = *LevelHandler::instance->waveSpawner;
    auto* spawner = holder.GetComponent<kit::WaveSpawner>();
    if (!spawner) spawner = holder.GetComponentInChildren<kit::WaveSpawner>(true);
    if (!spawner) {
        engine::Debug::LogWarning("LevelHandler.waveSpawner '" + holder.path() + "' has no WaveSpawner to disable");
        return;
    }
    spawner->SetEnabled(false);
}
} // namespace

bool KitDeathCompletes(Mode mode, int configuration, int killCounter, int totalEnemies, bool haveChip,
                       bool computerHack) {
    const bool equal = killCounter == totalEnemies;
    if (mode != Mode::Desert || configuration <= 9) return equal;
    if (configuration == 11) return equal && computerHack;
    if (configuration >= 12) return equal;
    // Only Desert 10 gets this far: 5 kills of 5 complete it with haveChip set and not without it.
    return equal && haveChip;
}

bool CoverStepAdvances(std::string_view modeSelected, int tempKillCounter, int zombiesInCover, int coverIndex,
                       int totalCovers) {
    return tempKillCounter == zombiesInCover && modeSelected != ModeNames::Zombie && coverIndex != totalCovers;
}

bool CountKill(KillSource source) {
    std::optional<Mode> mode;
    if (source == KillSource::KitCharacter) {
        // The mode is resolved before the increment, so an unknown name leaves killCounter
        // untouched.
        mode = ModeFromName(Constants::modeSelected);
        if (!mode) {
            engine::Debug::LogWarning("Kit character death: unknown mode '" + Constants::modeSelected +
                                      "'; the kill is not counted");
            return false;
        }
    }
    ++Constants::killCounter;
    if (source != KillSource::KitCharacter) {
        if (Constants::killCounter != Constants::totalEnemies) return false;
    } else {
        if (!KitDeathCompletes(*mode, Constants::levelSelected, Constants::killCounter, Constants::totalEnemies,
                               Constants::haveChip, Constants::computerHack))
            return false;
        if (*mode == Mode::Mountain) DisableWaveSpawner();
    }
    Complete();
    return true;
}

bool ApplyCoverStep() {
    // The count goes up even when no cover step follows, in Zombie mode or at the last cover for
    // instance.
    ++Constants::tempKillCounter;
    if (!CoverStepAdvances(Constants::modeSelected, Constants::tempKillCounter, Constants::zombiesInCover,
                           Constants::coverIndex, Constants::totalCovers))
        return false;
    if (!ZombiesHandler::instance) return false;
    ZombiesHandler::instance->ActiveNextCover();
    return true;
}

void ObjectivePropHit(kit::ExplosiveProp& prop, bool exploding) {
    engine::GameObject& obj = prop.gameObject();
    // Each event accepts one tag, so a "Car" that explodes without a prior hit, or a "Helicopter"
    // that is merely hit, is not counted.
    if (!obj.CompareTag(exploding ? "Helicopter" : "Car")) return;
    // The tag goes before the count, so a further call for this prop, even one made during
    // completion, already fails the check above.
    obj.tag = "Untagged";
    CountKill(KillSource::ObjectiveProp);
}

} // namespace game
