#pragma once
// The gameplay scene's level wiring that other components reach through `instance`: the player's
// start point of every scene configuration, the count of freed prisoners and the object with the
// kit's wave spawner. It starts before the mission handlers, which place the player through it.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

namespace game {

class LevelHandler : public engine::Behaviour {
    ENGINE_COMPONENT(LevelHandler, engine::Behaviour)
public:
    static inline engine::Ref<LevelHandler> instance;

    std::vector<engine::Ref<engine::Transform>> playerPositions;  // start point, by scene configuration
    engine::Ref<engine::GameObject> playerObject, mainPlayerObject;  // moved to the start point
    engine::Ref<engine::GameObject> waveSpawner;  // holds the kit's WaveSpawner on levels that spawn waves

    void Start() override;

    /// Puts mainPlayerObject, then playerObject, at the position and rotation of the start point of
    /// Constants::levelSelected. A configuration without a start point is one console error and
    /// the player stays where the scene put it.
    void ResetPlayer();
    /// A prisoner reached freedom: it counts toward the level's total like a kill.
    void PrisonerEscape();
    /// Deactivates waveSpawner; bound to a scene event.
    void DeactivateWaveSpawner();
};

} // namespace game
