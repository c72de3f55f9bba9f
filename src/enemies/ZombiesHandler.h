#pragma once
// The mission handler of the Desert and Military scenes ("GamePlayDesert", "GamePlayMilitary"):
// at scene start it resets the counters, maps a level reached by "Next" to its configuration,
// puts the player on the configuration's start point, writes the objective total and shows the
// objective panel, and switches on the configuration's enemy group with its first cover group.
// The toll volumes open its toll gates. Other components reach it through `instance`.
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Text.h"

namespace game {

class ZombiesHandler : public engine::Behaviour {
    ENGINE_COMPONENT(ZombiesHandler, engine::Behaviour)
public:
    static inline engine::Ref<ZombiesHandler> instance;

    /// By scene configuration, the enemy group; each child is one cover group, whose children are its enemies.
    std::vector<engine::Ref<engine::GameObject>> zombiesLevelPositions;
    engine::Ref<engine::GameObject> objectivePanel;
    engine::Ref<engine::Text> objectiveText;
    engine::Ref<engine::GameObject> Toll1, Toll2, Toll3;  // gates with an Animator each

    void Start() override;

    /// Called by the death rule when a cover group is cleared. By design it has no effect: whether
    /// later cover groups are active is decided by the scene.
    void ActiveNextCover();
    /// The objective panel's OK button: an interstitial when the advert gate is open, then the panel goes.
    void OnObjectiveOkButtonClick();
    /// Toll gates: each enables its gate's animation controller, which plays the opening.
    void OpenToll1();
    void OpenToll2();
    void OpenToll3();
};

/// The six mission counters a mission handler resets at scene start (the cover counters, the kills
/// and the head shots).
void ResetMissionCounters();
/// Both handlers' cover set-up for Constants::levelSelected: the enemy group and its first cover
/// group go active, zombiesInCover and totalCovers are counted and coverIndex moves on. A missing
/// group, or one without cover groups, is one console error naming `who`.
void SetUpCovers(const std::vector<engine::Ref<engine::GameObject>>& groups, const std::string& who);

} // namespace game
