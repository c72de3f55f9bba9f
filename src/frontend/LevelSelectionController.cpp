/*
 * Drives the level list of the selected mode. Start reads the stored unlock counts, opens that
 * many buttons, scrolls to the newest and selects the first level. A choice, whether from Start or
 * from a tap, goes through Choose, which writes the selection and enemy total to Constants, and
 * then through ShowChosen, which displays them; the order matters because ShowChosen reads that
 * total. Desert levels need extra care: their button value is offset from the list position, and
 * it is mapped once more to a scene configuration.
 */
#include "frontend/LevelSelectionController.h"

#include <string>

#include "audio/SoundManager.h"
#include "core/Constants.h"
#include "core/PrefKeys.h"
#include "platform/engine/Application.h"
#include "platform/engine/Codecs.h"
#include "platform/engine/Debug.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Settings.h"
#include "platform/engine/StaticFields.h"
#include "platform/engine/Transform.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Scrollbar.h"
#include "platform/packages/ScalePulse.h"

namespace game {

ENGINE_REGISTER(LevelSelectionController) {
    c.field("levels", &LevelSelectionController::levels, "[]; the level buttons in order")
        .field("levelNumberText", &LevelSelectionController::levelNumberText, "null; number of the tapped level")
        .field("objectiveText", &LevelSelectionController::objectiveText, "null; enemy total; its parent is the objective row")
        .field("totalRewardText", &LevelSelectionController::totalRewardText, "null; reward; its parent is the reward row")
        .field("objectiveTextHardCode", &LevelSelectionController::objectiveTextHardCode, "null; shown for open levels only")
        .field("LockedImage", &LevelSelectionController::LockedImage, "null; shown for a locked level")
        .field("loadingScreen", &LevelSelectionController::loadingScreen, "null; optional, hidden when the panel opens")
        .field("playButton", &LevelSelectionController::playButton, "null; pulses once a Desert level is chosen")
        .field("sniperScrollRect", &LevelSelectionController::sniperScrollRect, "null; the Mountain list")
        .field("desertScrollRect", &LevelSelectionController::desertScrollRect, "null; the Desert list")
        .field("zombieScrollRect", &LevelSelectionController::zombieScrollRect, "null; the Zombie list")
        .field("specialObjectiveTextLevel1", &LevelSelectionController::specialObjectiveTextLevel1,
               "null; note of the first Mountain level")
        .field("specialObjectiveTextLevel11", &LevelSelectionController::specialObjectiveTextLevel11,
               "null; emptied when the panel opens")
        .field("lastlevelUnlock", &LevelSelectionController::lastlevelUnlock, "0; run-time state")
        .field("DesertlastlevelUnlock", &LevelSelectionController::DesertlastlevelUnlock, "0; run-time state")
        .field("ZombielastlevelUnlock", &LevelSelectionController::ZombielastlevelUnlock, "0; run-time state")
        .op("SelectLevel", &LevelSelectionController::SelectLevel)
        .op("LockedLevel", &LevelSelectionController::LockedLevel)
        .op("OnBrackwindClicked", &LevelSelectionController::OnBrackwindClicked);
}

namespace {

[[maybe_unused]] const bool kInstanceRegistered = [] {
    engine::StaticFields::Add("LevelSelectionController.instance", &LevelSelectionController::instance);
    return true;
}();

using engine::Debug;
using engine::GameObject;

void SetActive(GameObject* obj, bool on) {
    if (obj) obj->SetActive(on);
}

// The value texts sit inside a row object, so switching the parent hides or shows the whole row.
// An unassigned text gives null, which SetActive ignores.
GameObject* ParentOf(const engine::Ref<engine::Text>& text) {
    return text ? text->gameObject().parent() : nullptr;
}

// Looks a part of a button up by name. A missing button or part gives null, so callers can pass
// the result straight to SetActive.
GameObject* Child(GameObject* button, std::string_view name) {
    if (!button) return nullptr;
    engine::Transform* t = button->transform().Find(name);
    return t ? &t->gameObject() : nullptr;
}

// The attention animation of a level button or of the play button.
void Attention(GameObject* obj, bool on) {
    // The pulse is optional; an object without the component is left alone.
    if (!obj) return;
    if (auto* pulse = obj->GetComponent<packages::ScalePulse>()) pulse->SetEnabled(on);
}

void SetText(const engine::Ref<engine::Text>& text, std::string value) {
    if (text) text->text = std::move(value);
}

constexpr int kMountainButtons = kMountainLevelCount;

} // namespace

// ---- rules --------------------------------------------------------------------------------------

float LevelListScroll(Mode mode, int openCount) {
    // Desert moves on after every four open levels: 4 open stay at the left end, 5 scroll to 0.25
    // and 17 or more go to the right end.
    if (mode == Mode::Desert) {
        if (openCount <= 4) return 0;
        if (openCount <= 8) return 0.25f;
        if (openCount <= 12) return 0.53f;
        if (openCount <= 16) return 0.81f;
        return 1;
    }
    static constexpr float kSteps[] = {0, 0.17f, 0.35f, 0.53f, 0.71f, 0.9f};
    if (openCount <= 0) return 0;
    // The other modes move on after every three. With 7 open, (7 - 1) / 3 is band 2 and the
    // position 0.35; 18 open is band 5, the last table entry, and from 19 on the list is at its
    // end.
    const int band = (openCount - 1) / 3;
    return band < 6 ? kSteps[band] : 1.0f;
}

int ShownOpenCount(int storedCount, int buttons) {
    // With no buttons nothing can be open. Otherwise the count is held between 1 and the number of
    // buttons: with 20 buttons, a stored 0 shows 1 and a stored 25 shows 20.
    if (buttons <= 0) return 0;
    return storedCount < 1 ? 1 : storedCount > buttons ? buttons : storedCount;
}

// ---- the panel ----------------------------------------------------------------------------------

void LevelSelectionController::Awake() { instance = this; }

void LevelSelectionController::Start() {
    using engine::PlayerPrefs;
    // The Mountain key alone decides whether this is a first run, and all three counts are then
    // written together. If only another mode's key is missing, its count reads as 0 below, and
    // ShownOpenCount still opens one level.
    if (!PlayerPrefs::HasKey(PrefKeys::lastLevelUnlock)) {
        PlayerPrefs::SetInt(PrefKeys::lastLevelUnlock, 1);
        PlayerPrefs::SetInt(PrefKeys::DesertlastLevelUnlock, 1);
        PlayerPrefs::SetInt(PrefKeys::ZombielastLevelUnlock, 1);
    }
    lastlevelUnlock = PlayerPrefs::GetInt(PrefKeys::lastLevelUnlock, 0);
    DesertlastlevelUnlock = PlayerPrefs::GetInt(PrefKeys::DesertlastLevelUnlock, 0);
    ZombielastlevelUnlock = PlayerPrefs::GetInt(PrefKeys::ZombielastLevelUnlock, 0);

    const std::optional<Mode> mode = ModeFromName(Constants::modeSelected);
    // Leaving here means no button is opened and no level is chosen, so Constants and selected_
    // keep their values.
    if (!mode) {
        Debug::LogError(engine::Concat("LevelSelectionController on ", gameObject().path(), ": '",
                                       Constants::modeSelected, "' is no mode; the level list stays as the scene set it"));
        return;
    }
    const int stored = *mode == Mode::Mountain ? lastlevelUnlock
                       : *mode == Mode::Desert ? DesertlastlevelUnlock
                                               : ZombielastlevelUnlock;
    const int buttons = static_cast<int>(levels.size());
    const int count = ShownOpenCount(stored, buttons);
    // All 20 Mountain levels won leaves the count at 21: nothing new to point at.
    const bool campaignDone = *mode == Mode::Mountain && buttons == kMountainButtons && stored == kMountainButtons + 1;
    if (count != stored && !campaignDone)
        Debug::LogWarning(engine::Concat("LevelSelectionController: the ", ModeName(*mode), " unlock count ", stored,
                                  " is outside 1 to ", buttons, " (the level buttons); ", count, " shown open"));

    // This loop only opens buttons and never locks one, so buttons beyond the count keep the state
    // the scene gave them.
    for (int k = 0; k < count; ++k) {
        GameObject* button = LevelButton(k, "open");
        if (!button) continue;
        if (auto* b = button->GetComponent<engine::Button>()) b->interactable = true;
        SetActive(Child(button, "Lock"), false);
    }
    // The pulse and the scroll both point at the newest open level, the last one within the count.
    // A finished Mountain campaign has none, so its list stays where it is.
    if (count > 0 && !campaignDone) {
        Attention(LevelButton(count - 1, "newest open"), true);
        engine::ScrollRect* list = *mode == Mode::Mountain ? sniperScrollRect.get()
                                   : *mode == Mode::Desert ? desertScrollRect.get()
                                                           : zombieScrollRect.get();
        if (list) list->SetHorizontalNormalizedPosition(LevelListScroll(*mode, count));
    }

    SetActive(loadingScreen.get(), false);
    SetText(specialObjectiveTextLevel11, "");
    SetActive(LockedImage.get(), false);
    // The first level is selected, in the mode's own selection too: a selection left over from an
    // earlier visit would otherwise drive the next load, the unlock and "Next".
    const int first = *mode == Mode::Desert ? DesertValueOfPosition(0) : 0;
    // Choose has to run before ShowChosen, which displays the enemy total that Choose has just
    // written.
    Choose(*mode, first);
    ShowChosen(first);
}

void LevelSelectionController::OnEnable() {
    // Until a level has been chosen there is nothing to restore. After that, showing the panel
    // again writes the choice back to Constants, in case something else changed it while the panel
    // was hidden.
    if (!selected_) return;
    if (std::optional<Mode> mode = ModeFromName(Constants::modeSelected)) Choose(*mode, *selected_);
}

void LevelSelectionController::SelectLevel(int level) {
    if (SoundManager* s = SoundManager::instance.get()) s->PlayButtonSound();
    const std::optional<Mode> mode = ModeFromName(Constants::modeSelected);
    // The Desert list hands over the player's attention: the tapped button stops pulsing and the
    // play button starts. Subtracting kDesertFirstValue turns the button's value into its index in
    // levels.
    if (mode == Mode::Desert) {
        Attention(LevelButton(level - kDesertFirstValue, "chosen"), false);
        Attention(playButton.get(), true);
    }
    if (mode) {
        Choose(*mode, level);
    } else {
        // Without a known mode only the shared selection can be written; the enemy total shown
        // next is then whatever was set before.
        Constants::levelSelected = level;
    }
    ShowChosen(level);
}

// Shows the lock in place of the objective and reward rows. level1 counts from zero, so 6 is shown
// as number 7. Nothing in Constants changes, which means the level chosen earlier remains the one
// selected.
void LevelSelectionController::LockedLevel(int level1) {
    SetText(levelNumberText, "   # " + std::to_string(level1 + 1));
    SetActive(ParentOf(objectiveText), false);
    SetActive(ParentOf(totalRewardText), false);
    SetActive(LockedImage.get(), true);
    if (objectiveTextHardCode) objectiveTextHardCode->gameObject().SetActive(false);
}

void LevelSelectionController::OnBrackwindClicked() {
    // The setting supplies the application id; the market scheme asks the device to open that page
    // in its store app.
    engine::Application::OpenURL("market://details?id=" + engine::Settings::GetString("links.promotedGame"));
}

void LevelSelectionController::Choose(Mode mode, int level) {
    // Written before the switch because the Desert and Zombie lookups read levelSelected. For
    // Desert the lookup then replaces it with the configuration, while desertLevelSelected keeps
    // the button's value.
    Constants::levelSelected = level;
    switch (mode) {
    case Mode::Mountain:
        Constants::mountainLevelSelected = level;
        NumberOfEnemiesMountainsLevel();
        break;
    case Mode::Desert:
        Constants::desertLevelSelected = level;
        NumberOfEnemiesDesertLevel();
        break;
    case Mode::Zombie:
        Constants::zombieLevelSelected = level;
        NumberOfEnemiesZombieLevel();
        break;
    }
    // Remembers the value as passed in, not the mapped one, so OnEnable can send it through Choose
    // again without mapping a Desert level twice.
    selected_ = level;
}

void LevelSelectionController::ShowChosen(int level) {
    // For Desert the offset is removed to get the list position: a value of 5 marks index 3 and is
    // shown as number 4. The other modes use the value as the index directly.
    const int marked = Constants::modeSelected == ModeNames::Desert ? level - kDesertFirstValue : level;
    // Clearing every button first leaves at most one marked, whichever was chosen before.
    for (const auto& button : levels) SetActive(Child(button.get(), "h"), false);
    SetActive(Child(LevelButton(marked, "chosen"), "h"), true);
    // The number on the tapped button: a Desert level's value is its position + 2.
    SetText(levelNumberText, "   # " + std::to_string(marked + 1));
    // Undoes what LockedLevel did to the panel, so an open level tapped after a locked one shows
    // its rows again.
    SetActive(LockedImage.get(), false);
    SetActive(ParentOf(objectiveText), true);
    SetActive(ParentOf(totalRewardText), true);
    // The reward is worked out from the enemy total, so both figures depend on the lookup in
    // Choose having run for this level.
    SetText(totalRewardText, std::to_string(LevelRewardShown(Constants::totalEnemies)));
    SetText(objectiveText, std::to_string(Constants::totalEnemies));
    if (objectiveTextHardCode) objectiveTextHardCode->gameObject().SetActive(true);
    // Read after the Desert mapping, as the note's rule is written.
    if (!(Constants::levelSelected == 0 && Constants::modeSelected == ModeNames::Mountain)) SetText(specialObjectiveTextLevel1, "");
}

GameObject* LevelSelectionController::LevelButton(int index, std::string_view what) const {
    // The sign is checked before the cast to an unsigned index. An index outside the list is
    // logged and gives null; an unassigned entry inside it gives null without a message.
    if (index >= 0 && static_cast<size_t>(index) < levels.size()) return levels[static_cast<size_t>(index)].get();
    Debug::LogError(engine::Concat("LevelSelectionController on ", gameObject().path(), ": no ", what, " level button ",
                                   index, " (", static_cast<int>(levels.size()), " in levels)"));
    return nullptr;
}

// ---- catalogue operations -----------------------------------------------------------------------

void LevelSelectionController::NumberOfEnemiesMountainsLevel() {
    // A level the catalogue has no total for leaves totalEnemies at its previous value. The same
    // holds for the two lookups below.
    if (auto total = MountainScreenTotal(Constants::mountainLevelSelected)) Constants::totalEnemies = *total;
}

void LevelSelectionController::NumberOfEnemiesDesertLevel() {
    // This changes levelSelected in place, so it expects the button's value there. Calling it
    // again without Choose resetting levelSelected would map a configuration as if it were a
    // button value.
    Constants::levelSelected = DesertConfiguration(Constants::levelSelected);
    if (auto total = DesertScreenTotal(Constants::levelSelected)) Constants::totalEnemies = *total;
}

void LevelSelectionController::NumberOfEnemiesZombieLevel() {
    // Zombie levels need no mapping: the button's value is used for the lookup as it stands.
    if (auto total = ZombieScreenTotal(Constants::levelSelected)) Constants::totalEnemies = *total;
}

} // namespace game
