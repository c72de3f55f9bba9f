#pragma once
// A volume that loses the level when the player touches it (a drop, a minefield's edge).
#include "platform/engine/Collider.h"
#include "platform/engine/Component.h"

namespace game {

class GameOverTrigger : public engine::Behaviour {
    ENGINE_COMPONENT(GameOverTrigger, engine::Behaviour)
public:
    /// A collider tagged "Player" entered: the scene's SceneUIManager loses the level.
    void OnTriggerEnter(engine::Collider& other) override;
};

} // namespace game
