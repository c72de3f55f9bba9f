/*
 * Plays a level without a person: it zooms in, aims the main camera at one enemy after another and
 * pulls the trigger until a result shows. BeforeFrame is the driver, meant to run once per frame
 * with that frame's seconds, and its private clock paces the shots and waits. Target picks what to
 * hit, and AimCameraAt turns the view there. LoadMountainLevel sets up the game's level choice and
 * must come before the bot has anything to play.
 */
#include "app/LevelBot.h"

#include <cmath>

#include "core/Constants.h"
#include "frontend/LevelSelectionController.h"
#include "input/InputControl.h"
#include "mission/SceneUIManager.h"
#include "platform/engine/AutomationHooks.h"
#include "platform/engine/Collider.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/engine/render/Camera.h"
#include "platform/kit/PlayerCharacter.h"

namespace app {

// The mode and level are stored before the enemy count is worked out and the scene is loaded, so
// both see the new choice.
bool LoadMountainLevel(int index, std::string& err) {
    game::Constants::modeSelected = "Mountain";
    game::Constants::mountainLevelSelected = index;
    game::Constants::levelSelected = index;
    game::LevelSelectionController::NumberOfEnemiesMountainsLevel();
    return engine::SceneManager::LoadSceneNow("GamePlay", err);
}

bool AimCameraAt(engine::Vector3 goal) {
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return false;
    engine::Transform& camT = cam->transform();
    float yaw = 0, pitch = 0;
    // Turning the body moves a camera that sits off its axis, so settle in a few passes.
    for (int pass = 0; pass < 4; ++pass) {
        const engine::Vector3 d = goal - camT.position();
        // Closer than 0.00001 units there is no usable direction, so nothing is aimed.
        if (d.sqrMagnitude() < 1e-10f) return false;
        // Yaw is measured from +z towards +x, so a goal straight along +x gives 90. Pitch is
        // negative upwards: one unit up and one ahead gives -45.
        yaw = std::atan2(d.x, d.z) * engine::Mathf::Rad2Deg;
        pitch = -std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * engine::Mathf::Rad2Deg;
        if (camT.parent()) {
            engine::Transform& root = camT.root();
            root.Rotate(engine::Vector3::up(), yaw - camT.eulerAngles().y, engine::Space::World);
        }
        camT.SetRotation(engine::Quaternion::Euler(pitch, yaw, 0));
        // A camera without a parent does not move when it turns, so the first pass is already
        // exact.
        if (!camT.parent()) break;
    }
    engine::AutomationHooks::NotifyAim(yaw, pitch);
    return true;
}

bool LevelBot::ResultShown() {
    const game::SceneUIManager* ui = game::SceneUIManager::instance.get();
    if (!ui) return false;
    return (ui->gameCompleteDialogue && ui->gameCompleteDialogue->activeSelf()) ||
           (ui->gameOverDialogue && ui->gameOverDialogue->activeSelf());
}

engine::GameObject* LevelBot::Target() const {
    // A soldier's "Flesh" body; its sibling "Head" is the surer kill.
    engine::GameObject* body = engine::GameObject::FindWithTag("Flesh");
    if (!body) return nullptr;
    if (engine::GameObject* soldier = body->parent())
        for (engine::GameObject* part : soldier->children())
            if (part->name == "Head" && part->activeInHierarchy()) return part;
    return body;
}

void LevelBot::BeforeFrame(double dt) {
    clock_ += dt;
    if (finished_) return;
    game::InputControl* input = game::InputControl::instance.get();
    if (const game::SceneUIManager* ui = game::SceneUIManager::instance.get()) {
        const bool won = ui->gameCompleteDialogue && ui->gameCompleteDialogue->activeSelf();
        if (won || (ui->gameOverDialogue && ui->gameOverDialogue->activeSelf())) {
            // The result stays up while its score counts; the player only watches.
            if (resultAt_ < 0) resultAt_ = clock_;
            won_ = won;
            finished_ = clock_ - resultAt_ >= afterResult;
            return;
        }
    }
    if (!player_) player_ = engine::FindObjectOfType<kit::PlayerCharacter>(false);
    if (player_ && player_->dead) finished_ = true;
    // Gives up if no result dialogue follows the final shot within resultWait.
    if (lastShot_ && clock_ - lastShotAt_ > resultWait) finished_ = true;
    if (finished_ || !input) return;

    // Runs ahead of the early returns below so that a held trigger is still released. With
    // fireFrames at 2, a press in frame 10 is released in frame 12.
    if (holdLeft_ > 0 && --holdLeft_ == 0) input->Fire(false);
    if (clock_ < readySeconds || lastShot_) return;
    // Zooming takes a frame of its own, and the first shot waits a full shotInterval after it.
    if (!zoomed_) {
        input->Zoom(true);
        zoomed_ = true;
        nextShot_ = clock_ + shotInterval;
        return;
    }
    // The last soldier's shot sends the final-kill bullet: no more shots, the scope comes down.
    if (game::Constants::headShotDetect) {
        lastShot_ = true;
        lastShotAt_ = clock_;
        input->Fire(false);
        input->Zoom(false);
        return;
    }
    if (clock_ < nextShot_ || holdLeft_ > 0) return;
    // Set before the search, so a frame without a target or a valid aim also costs an interval and
    // is not retried at once.
    nextShot_ = clock_ + shotInterval;
    engine::GameObject* target = Target();
    if (!target) return;
    const engine::Collider* col = target->GetComponent<engine::Collider>();
    if (!AimCameraAt(col && col->enabled() ? col->bounds().center : target->transform().position())) return;
    input->Fire(true);
    holdLeft_ = fireFrames;
    ++shots_;
}

} // namespace app
