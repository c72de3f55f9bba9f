/*
 * Prepares the Zombie scene in one pass through Start. The mission counters in Constants are
 * cleared first, then levelSelected picks a catalogue entry that supplies the environment name,
 * the enemy total, the objective text and the tutorial flag. SetUpCovers comes last because it
 * reads coverIndex, which the reset has put back to zero. The panel shown here stays until its OK
 * button calls OnObjectiveOkButtonClick.
 */
#include "enemies/ZombieGamePlayHandler.h"

#include "core/Constants.h"
#include "core/LevelCatalogue.h"
#include "enemies/ZombiesHandler.h"
#include "mission/LevelHandler.h"
#include "platform/engine/Codecs.h"
#include "platform/engine/Debug.h"
#include "platform/engine/StaticFields.h"

namespace game {

ENGINE_REGISTER(ZombieGamePlayHandler) {
    // As ZombiesHandler: set up before the rest of the scene starts, after LevelHandler.
    c.startOrder(-100);
    c.field("zombiesLevelPositions", &ZombieGamePlayHandler::zombiesLevelPositions,
            "[]; by configuration, the enemy group whose children are its cover groups")
        .field("objectivePanel", &ZombieGamePlayHandler::objectivePanel, "null")
        .field("objectiveText", &ZombieGamePlayHandler::objectiveText, "null")
        .field("tutorialPanel", &ZombieGamePlayHandler::tutorialPanel, "null; shown on the first level")
        .field("Level1_2_Env", &ZombieGamePlayHandler::Level1_2_Env, "null; environment of levels 1 and 2")
        .field("Level3_4_Env", &ZombieGamePlayHandler::Level3_4_Env, "null; environment of levels 3 and 4")
        .field("Level5", &ZombieGamePlayHandler::Level5, "null; environment of level 5")
        .op("ActiveNextCover", &ZombieGamePlayHandler::ActiveNextCover)
        .op("OnObjectiveOkButtonClick", &ZombieGamePlayHandler::OnObjectiveOkButtonClick);
}

namespace {
[[maybe_unused]] const bool kInstanceRegistered = [] {
    engine::StaticFields::Add("ZombieGamePlayHandler.instance", &ZombieGamePlayHandler::instance);
    return true;
}();
} // namespace

// Turns the catalogue's environment name into the matching scene reference. The match is exact,
// and an unknown name gives null just as an unassigned reference does, so Start reports both with
// the same error.
engine::GameObject* ZombieGamePlayHandler::Environment(std::string_view name) const {
    if (name == "Level1_2_Env") return Level1_2_Env.get();
    if (name == "Level3_4_Env") return Level3_4_Env.get();
    if (name == "Level5") return Level5.get();
    return nullptr;
}

void ZombieGamePlayHandler::Start() {
    instance = this;
    ResetMissionCounters();
    // Clearing the flag matters beyond this scene: left at 1, it would make the next
    // ZombiesHandler::Start map its levelSelected.
    if (Constants::nextClick == 1) Constants::nextClick = 0;  // no mapping in this scene
    const std::string me = "ZombieGamePlayHandler on " + gameObject().path();
    if (LevelHandler* level = LevelHandler::instance.get()) level->ResetPlayer();
    else engine::Debug::LogError(me + ": no LevelHandler in the scene; the player stays where it is");

    // An index without a catalogue entry skips the environment, total and objective, leaving
    // totalEnemies as it was; the covers are still set up below.
    if (const ZombieLevelInfo* level = ZombieLevelOfIndex(Constants::levelSelected)) {
        if (engine::GameObject* env = Environment(level->environment)) env->SetActive(true);
        else engine::Debug::LogError(me + ": no environment object " + std::string(level->environment) + " set");
        Constants::totalEnemies = level->total;
        if (objectivePanel) objectivePanel->SetActive(true);
        if (objectiveText) objectiveText->text = std::string(level->objective);
        if (level->tutorial && tutorialPanel) tutorialPanel->SetActive(true);
    }
    SetUpCovers(zombiesLevelPositions, me);
}

void ZombieGamePlayHandler::ActiveNextCover() {}

void ZombieGamePlayHandler::OnObjectiveOkButtonClick() {
    if (objectivePanel) objectivePanel->SetActive(false);
}

} // namespace game
