#pragma once
// The mission handler of the Zombie scene ("GamePlayZombie"): at scene start it resets the
// counters, puts the player on the configuration's start point and, for the five configured
// levels, switches on the level's environment, writes the total and shows the objective (with the
// tutorial on the first); then the same cover set-up as the Desert scenes.
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Text.h"

namespace game {

class ZombieGamePlayHandler : public engine::Behaviour {
    ENGINE_COMPONENT(ZombieGamePlayHandler, engine::Behaviour)
public:
    static inline engine::Ref<ZombieGamePlayHandler> instance;

    std::vector<engine::Ref<engine::GameObject>> zombiesLevelPositions;  // as ZombiesHandler's
    engine::Ref<engine::GameObject> objectivePanel;
    engine::Ref<engine::Text> objectiveText;
    engine::Ref<engine::GameObject> tutorialPanel;
    engine::Ref<engine::GameObject> Level1_2_Env, Level3_4_Env, Level5;  // environments by level

    void Start() override;

    /// The cover-advance hook; it has no effect.
    void ActiveNextCover();
    /// The objective panel's OK button: the panel goes.
    void OnObjectiveOkButtonClick();

private:
    engine::GameObject* Environment(std::string_view name) const;
};

} // namespace game
