/*
 * Passes the entry of a collider tagged Player on to the scene's SceneUIManager; without one in
 * the scene the touch has no effect.
 */
#include "mission/GameOverTrigger.h"

#include "mission/SceneUIManager.h"
#include "platform/engine/Codecs.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"

namespace game {

ENGINE_REGISTER(GameOverTrigger) {}

void GameOverTrigger::OnTriggerEnter(engine::Collider& other) {
    if (!other.CompareTag("Player")) return;
    if (auto* ui = engine::FindObjectOfType<SceneUIManager>()) ui->GameOver();
}

} // namespace game
