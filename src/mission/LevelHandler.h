#pragma once
// The gameplay scene's level wiring that other components reach through `instance`. For now it
// holds the object with the kit's wave spawner; the player start points and the prisoner escape
// come with the mission triggers.
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

namespace game {

class LevelHandler : public engine::Behaviour {
    ENGINE_COMPONENT(LevelHandler, engine::Behaviour)
public:
    static inline engine::Ref<LevelHandler> instance;

    engine::Ref<engine::GameObject> waveSpawner;  // holds the kit's WaveSpawner on levels that spawn waves

    void Start() override;

    /// Deactivates waveSpawner; bound to a scene event.
    void DeactivateWaveSpawner();
};

} // namespace game
