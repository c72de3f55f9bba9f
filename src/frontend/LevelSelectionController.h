#pragma once
// The level screen of one mode in the main menu. When its panel first opens it opens the level
// buttons up to the mode's unlock count, draws attention to the newest open level, scrolls that
// level into view and selects the mode's first level; a tap on an open level records it in
// Constants and shows its number, objective and reward; a tap on a locked one shows the lock.
//
// The catalogue operations use no field of the component: the next-level button of a gameplay
// scene calls the Desert one after the screen has gone, so they are static.
#include <optional>
#include <string_view>
#include <vector>

#include "core/LevelCatalogue.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/ScrollRect.h"
#include "platform/engine/ui/Text.h"

namespace game {

/// Horizontal scrollbar value that brings the newest of `openCount` open levels into view:
/// Mountain and Zombie step at 3, 6, 9, 12, 15 and 18 open levels, Desert at 4, 8, 12 and 16.
float LevelListScroll(Mode mode, int openCount);

/// The unlock count the screen can show with `buttons` level buttons: at least 1 (the first level
/// is always open) and at most the number of buttons.
int ShownOpenCount(int storedCount, int buttons);

class LevelSelectionController : public engine::Behaviour {
    ENGINE_COMPONENT(LevelSelectionController, engine::Behaviour)
public:
    /// The most recently created controller (the mission manager reaches the Desert table through it).
    static inline engine::Ref<LevelSelectionController> instance;

    // Scene wiring. Each level button has a Button, a ScalePulse (its attention animation, running
    // while enabled), a child "Lock" (the lock overlay) and a child "h" (the selection marker).
    std::vector<engine::Ref<engine::GameObject>> levels;
    engine::Ref<engine::Text> levelNumberText;
    engine::Ref<engine::Text> objectiveText;  // its parent object is the objective row
    engine::Ref<engine::Text> totalRewardText;  // its parent object is the reward row
    engine::Ref<engine::Text> objectiveTextHardCode;
    engine::Ref<engine::GameObject> LockedImage;
    engine::Ref<engine::GameObject> loadingScreen;  // optional
    engine::Ref<engine::GameObject> playButton;  // its ScalePulse starts when a Desert level is chosen
    engine::Ref<engine::ScrollRect> sniperScrollRect, desertScrollRect, zombieScrollRect;
    engine::Ref<engine::Text> specialObjectiveTextLevel1;
    engine::Ref<engine::Text> specialObjectiveTextLevel11;

    // Run-time state: the unlock counts read when the panel opened.
    int lastlevelUnlock = 0, DesertlastlevelUnlock = 0, ZombielastlevelUnlock = 0;

    void Awake() override;
    /// The panel start: once, when the panel first becomes active.
    void Start() override;
    /// Coming back to the panel puts its own selection back into Constants: another mode's panel
    /// may have written levelSelected in between.
    void OnEnable() override;

    /// Bound to the open level buttons: Mountain and Zombie pass the button's position, Desert the
    /// position + 2 (the level value).
    void SelectLevel(int level);
    /// Bound to the lock overlays; shows the lock for level level1 + 1.
    void LockedLevel(int level1);
    /// Bound to the cross-promotion button: the promoted game's store page.
    void OnBrackwindClicked();

    /// Writes the screen's total for Constants::mountainLevelSelected to Constants::totalEnemies;
    /// indices without one leave it as it was.
    static void NumberOfEnemiesMountainsLevel();
    /// Maps Constants::levelSelected from a Desert level value to its scene configuration, then
    /// writes the screen's total for that configuration (none from 11 on).
    static void NumberOfEnemiesDesertLevel();
    /// Writes the screen's total for Constants::levelSelected (none from 11 on).
    static void NumberOfEnemiesZombieLevel();

private:
    /// Records the selection in Constants and asks the catalogue for its total.
    void Choose(Mode mode, int level);
    /// Shows the chosen level's number, objective and reward, and moves the marker to it.
    void ShowChosen(int level);
    engine::GameObject* LevelButton(int index, std::string_view what) const;

    std::optional<int> selected_;  // the level value this panel last chose
};

} // namespace game
