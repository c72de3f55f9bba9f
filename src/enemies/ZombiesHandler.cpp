/*
 * Sets up a Desert or Military mission when the scene starts and holds the set-up helpers that
 * ZombieGamePlayHandler shares. State passes through Constants: Start clears the counters, turns
 * levelSelected into a scene configuration if "Next" was used, and then looks up the level's total
 * and objective with it. SetUpCovers uses the same value as an index, so the mapping has to come
 * before both. The remaining operations react to the objective button and to the toll volumes.
 */
#include "enemies/ZombiesHandler.h"

#include "ads/AdsHandler.h"
#include "ads/RemoteValues.h"
#include "core/Constants.h"
#include "core/LevelCatalogue.h"
#include "mission/LevelHandler.h"
#include "mission/TriggerHandler.h"
#include "platform/engine/Codecs.h"
#include "platform/engine/Debug.h"
#include "platform/engine/StaticFields.h"

namespace game {

ENGINE_REGISTER(ZombiesHandler) {
    // The level's set-up (the Desert mapping, the total) is in place before anything else of the
    // scene starts: the mission manager's start event and the health bar's override read it.
    // LevelHandler starts earlier still: the player is placed through it.
    c.startOrder(-100);
    c.field("zombiesLevelPositions", &ZombiesHandler::zombiesLevelPositions,
            "[]; by configuration, the enemy group whose children are its cover groups")
        .field("objectivePanel", &ZombiesHandler::objectivePanel, "null; shown at start with the objective")
        .field("objectiveText", &ZombiesHandler::objectiveText, "null; the objective panel's text")
        .field("Toll1", &ZombiesHandler::Toll1, "null; gate opened by the \"Toll1\" volume")
        .field("Toll2", &ZombiesHandler::Toll2, "null; gate opened by the \"Toll2\" volume")
        .field("Toll3", &ZombiesHandler::Toll3, "null; gate opened by the \"Toll3\" volume")
        .op("ActiveNextCover", &ZombiesHandler::ActiveNextCover)
        .op("OnObjectiveOkButtonClick", &ZombiesHandler::OnObjectiveOkButtonClick)
        .op("OpenToll1", &ZombiesHandler::OpenToll1)
        .op("OpenToll2", &ZombiesHandler::OpenToll2)
        .op("OpenToll3", &ZombiesHandler::OpenToll3);
}

namespace {
[[maybe_unused]] const bool kInstanceRegistered = [] {
    engine::StaticFields::Add("ZombiesHandler.instance", &ZombiesHandler::instance);
    return true;
}();
} // namespace

// These are static values that outlast a scene, so each mission start has to clear them.
// coverIndex matters most here, because SetUpCovers uses it to pick the cover group.
void ResetMissionCounters() {
    Constants::zombiesInCover = 0;
    Constants::totalCovers = 0;
    Constants::coverIndex = 0;
    Constants::tempKillCounter = 0;
    Constants::killCounter = 0;
    Constants::headShotCounter = 0;
}

void SetUpCovers(const std::vector<engine::Ref<engine::GameObject>>& groups, const std::string& who) {
    const int configuration = Constants::levelSelected;
    // The sign is tested before the cast to an unsigned type. With three groups, configurations 0
    // to 2 find an entry, while -1 and 3 give null, as does an unassigned entry.
    engine::GameObject* group = configuration >= 0 && static_cast<size_t>(configuration) < groups.size()
                                    ? groups[static_cast<size_t>(configuration)].get()
                                    : nullptr;
    if (!group) {
        engine::Debug::LogError(engine::Concat(who, ": no enemy group for configuration ", configuration, " (",
                                               static_cast<int>(groups.size()), " in zombiesLevelPositions)"));
        return;
    }
    group->SetActive(true);
    const auto& covers = group->children();
    // The enemy group is already active at this point, but the cover counters keep the values they
    // had, which are zero after a reset.
    if (static_cast<size_t>(Constants::coverIndex) >= covers.size()) {
        engine::Debug::LogError(who + ": enemy group '" + group->path() + "' has no cover group " +
                                std::to_string(Constants::coverIndex));
        return;
    }
    engine::GameObject* cover = covers[static_cast<size_t>(Constants::coverIndex)];
    cover->SetActive(true);
    // Direct children are counted whether active or not. For a group of 4 covers whose first holds
    // 6 enemies, this leaves zombiesInCover at 6, totalCovers at 4 and coverIndex at 1.
    Constants::zombiesInCover = static_cast<int>(cover->children().size());
    Constants::totalCovers = static_cast<int>(covers.size());
    // Moves past the cover just opened, so a second call without a reset would open the following
    // one.
    ++Constants::coverIndex;
}

void ZombiesHandler::Start() {
    instance = this;
    ResetMissionCounters();
    // The mapping overwrites levelSelected in place, so it must run once per "Next". Clearing the
    // flag keeps a later start of the scene from mapping a value that is already a configuration.
    if (Constants::nextClick == 1) {
        Constants::levelSelected = DesertConfiguration(Constants::levelSelected);
        Constants::nextClick = 0;
    }
    const std::string me = "ZombiesHandler on " + gameObject().path();
    if (LevelHandler* level = LevelHandler::instance.get()) level->ResetPlayer();
    else engine::Debug::LogError(me + ": no LevelHandler in the scene; the player stays where it is");

    if (const DesertLevelInfo* level = DesertLevelOfConfiguration(Constants::levelSelected)) {
        Constants::totalEnemies = level->total;
        if (objectivePanel) objectivePanel->SetActive(true);
        if (objectiveText) objectiveText->text = std::string(level->objective);
        // The prisoner total is optional in the catalogue; a level without one leaves
        // Constants::totalPrisoners unchanged.
        if (level->totalPrisoners) Constants::totalPrisoners = *level->totalPrisoners;
    } else {
        engine::Debug::LogError(engine::Concat(me, ": configuration ", Constants::levelSelected,
                                               " is no Desert level; no total or objective is set"));
    }
    SetUpCovers(zombiesLevelPositions, me);
}

void ZombiesHandler::ActiveNextCover() {}

void ZombiesHandler::OnObjectiveOkButtonClick() {
    // The advert depends on both the delay check and an existing AdsHandler, but closing the panel
    // depends on neither, so the player can always dismiss the objective.
    if (RemoteValues::isDealayCompleteForAds())
        if (AdsHandler* ads = AdsHandler::Instance.get()) ads->ShowInterstitialAds();
    if (objectivePanel) objectivePanel->SetActive(false);
}

// Each gate is passed as a plain pointer, null when unassigned, together with a label naming the
// field it came from.
void ZombiesHandler::OpenToll1() { EnableAnimationController(Toll1.get(), "ZombiesHandler.Toll1"); }
void ZombiesHandler::OpenToll2() { EnableAnimationController(Toll2.get(), "ZombiesHandler.Toll2"); }
void ZombiesHandler::OpenToll3() { EnableAnimationController(Toll3.get(), "ZombiesHandler.Toll3"); }

} // namespace game
