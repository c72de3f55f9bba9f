/*
 * Places the player at the start point of the selected configuration and passes scene events on to
 * the mission rules. Start publishes `instance`, so its early start order matters to components
 * that reach the start points from their own Start. The configuration is read from Constants at
 * the moment of the reset, so it must be final by then.
 */
#include "mission/LevelHandler.h"

#include "core/Constants.h"
#include "mission/KillRule.h"
#include "platform/engine/Codecs.h"
#include "platform/engine/Debug.h"
#include "platform/engine/StaticFields.h"

namespace game {

ENGINE_REGISTER(LevelHandler) {
    // Before the mission handlers, which reach the player's start points through `instance`.
    c.startOrder(-200);
    c.field("playerPositions", &LevelHandler::playerPositions, "[]; the player's start point, by scene configuration")
        .field("playerObject", &LevelHandler::playerObject, "null; moved to the start point")
        .field("mainPlayerObject", &LevelHandler::mainPlayerObject, "null; moved to the start point first")
        .field("waveSpawner", &LevelHandler::waveSpawner, "null; object with the kit's WaveSpawner")
        .op("ResetPlayer", &LevelHandler::ResetPlayer)
        .op("PrisonerEscape", &LevelHandler::PrisonerEscape)
        .op("DeactivateWaveSpawner", &LevelHandler::DeactivateWaveSpawner);
}

namespace {
[[maybe_unused]] const bool kInstanceRegistered = [] {
    engine::StaticFields::Add("LevelHandler.instance", &LevelHandler::instance);
    return true;
}();
} // namespace

void LevelHandler::Start() { instance = this; }

void LevelHandler::ResetPlayer() {
    const int configuration = Constants::levelSelected;
    // The sign is tested before the cast, as a negative configuration would otherwise become a
    // huge index. With three entries, 0 to 2 are looked up, while -1 and 3 give null, just as an
    // unset entry does.
    const engine::Transform* start = configuration >= 0 && static_cast<size_t>(configuration) < playerPositions.size()
                                         ? playerPositions[static_cast<size_t>(configuration)].get()
                                         : nullptr;
    if (!start) {
        engine::Debug::LogError(engine::Concat("LevelHandler '", gameObject().path(), "': no player start point for configuration ",
                                               configuration, " (", static_cast<int>(playerPositions.size()),
                                               " in playerPositions); the player stays where it is"));
        return;
    }
    // Both values are copied before anything moves, so the second object gets the same pose even
    // if the start point hangs below the first one.
    const engine::Vector3 position = start->position();
    const engine::Quaternion rotation = start->rotation();
    for (const auto* player : {&mainPlayerObject, &playerObject}) {
        if (!*player) continue;
        engine::Transform& t = (*player)->transform();
        t.SetPosition(position);
        t.SetRotation(rotation);
    }
}

void LevelHandler::PrisonerEscape() { CountKill(KillSource::Prisoner); }

void LevelHandler::DeactivateWaveSpawner() {
    if (!waveSpawner) {
        engine::Debug::LogWarning("LevelHandler '" + gameObject().path() +
                                  "': DeactivateWaveSpawner with no waveSpawner set");
        return;
    }
    waveSpawner->SetActive(false);
}

} // namespace game
