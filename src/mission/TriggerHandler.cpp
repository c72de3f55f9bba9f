/*
 * Turns the player's contact with tagged volumes into level events. OnTriggerEnter either acts at
 * once or raises a hack flag; Update fills the shared bar while a flag is up and carries out the
 * hack when the bar is full. The full bar then serves as the sign of success: OnTriggerStay uses
 * it to disarm a mine, and OnTriggerExit to retire a used hack point, before either empties it.
 * Start looks up the player and the explosion effects that the deadly volumes need.
 */
#include "mission/TriggerHandler.h"

#include <string_view>

#include "core/Constants.h"
#include "enemies/ZombiesHandler.h"
#include "mission/LevelHandler.h"
#include "mission/SceneUIManager.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Codecs.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine/render/Camera.h"
#include "platform/kit/CameraRig.h"
#include "platform/kit/Damage.h"
#include "platform/kit/ImpactEffects.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/packages/PathMover.h"

namespace game {

ENGINE_REGISTER(TriggerHandler) {
    c.field("weaponBehaviourEffect", &TriggerHandler::weaponBehaviourEffect,
            "found at start: the ImpactEffects of the camera rig's player")
        .field("slider", &TriggerHandler::slider, "null; the hack progress bar, 0 to 1")
        .field("performFenceHack", &TriggerHandler::performFenceHack, "false; run-time state")
        .field("performEnterDoorHack", &TriggerHandler::performEnterDoorHack, "false; run-time state")
        .field("performSubDoorHack", &TriggerHandler::performSubDoorHack, "false; run-time state")
        .field("performComputerHack", &TriggerHandler::performComputerHack, "false; run-time state")
        .field("performMineHack", &TriggerHandler::performMineHack, "false; run-time state")
        .field("hackProgressPanel", &TriggerHandler::hackProgressPanel, "null; the panel around the bar")
        .field("fence", &TriggerHandler::fence, "null; opened by the fence hack")
        .field("enterDoor", &TriggerHandler::enterDoor, "null; opened by the enter-door hack")
        .field("subDoor", &TriggerHandler::subDoor, "null; opened by the sub-door hack")
        .field("inGameHintPanel", &TriggerHandler::inGameHintPanel, "null; the hint line's panel")
        .field("inGameText", &TriggerHandler::inGameText, "null; the hint line");
}

namespace {

using engine::Debug;
using engine::GameObject;

void SetActive(const engine::Ref<GameObject>& obj, bool on) {
    if (obj) obj->SetActive(on);
}

SceneUIManager* Manager() { return SceneUIManager::instance.get(); }

// The hack volumes with a flag, in the order the frame fills them.
enum class Hack { Fence, EnterDoor, SubDoor, Computer, Mine };

} // namespace

// Looks for the Animator on the door itself before its children, so a controller on the root wins.
// Enabling it is all that happens here; the motion is left to the Animator's own setup.
bool EnableAnimationController(GameObject* door, const std::string& who) {
    if (!door) {
        Debug::LogError(who + ": no door or gate set to open");
        return false;
    }
    engine::Animator* animator = door->GetComponent<engine::Animator>();
    if (!animator) animator = door->GetComponentInChildren<engine::Animator>(true);
    if (!animator) {
        Debug::LogError(who + ": '" + door->path() + "' has no Animator to open it");
        return false;
    }
    animator->SetEnabled(true);
    return true;
}

// ---- start and frame ---------------------------------------------------------------------------

void TriggerHandler::Start() {
    const std::string me = "TriggerHandler on " + gameObject().path();
    engine::Camera* cam = engine::Camera::main();
    kit::CameraRig* rig = cam ? cam->gameObject().GetComponent<kit::CameraRig>() : nullptr;
    // The player is reached through the main camera's rig, and each link may be absent. The
    // message below tests the links in the same order, so it names the first one that failed.
    if (rig && rig->playerObj) player_ = rig->playerObj->GetComponent<kit::PlayerCharacter>();
    if (!player_) {
        // Still on the player's own body: mines and bombers can kill it, but nothing shows the blast.
        player_ = GetComponentInParent<kit::PlayerCharacter>();
        Debug::LogError(me + (!cam ? ": no main camera" : !rig ? ": the main camera has no CameraRig"
                              : !rig->playerObj ? ": the main camera's CameraRig names no playerObj"
                                                : ": the CameraRig's playerObj has no PlayerCharacter") +
                        "; explosions of mines and bombers show no effect");
    } else {
        // Effects named by the player character take precedence; a component on the same object is
        // the fallback. If neither exists the reference stays null and Explode does nothing.
        weaponBehaviourEffect = player_->impactEffects;
        if (!weaponBehaviourEffect) weaponBehaviourEffect = player_->gameObject().GetComponent<kit::ImpactEffects>();
    }
    if (!slider) Debug::LogError(me + ": no slider (the hack progress bar) set; hacks cannot progress");
}

float TriggerHandler::Bar() const { return slider ? slider->value() : 0.0f; }

void TriggerHandler::SetBar(float value) {
    if (slider) slider->SetValue(value);
}

bool TriggerHandler::BarFull() const { return slider && slider->value() >= slider->maxValue(); }

void TriggerHandler::Update() {
    if (!slider) return;
    // The order must match the Hack enum, because the index is cast to it in the switch below. A
    // flag added in one place only would open the wrong thing.
    bool* flags[] = {&performFenceHack, &performEnterDoorHack, &performSubDoorHack, &performComputerHack,
                     &performMineHack};
    for (int i = 0; i < 5; ++i) {
        // At kHackRate 0.2 a 0.02 s frame adds 0.004, so one hack needs 250 such frames, or 5 s,
        // to fill a bar that ends at 1.
        if (!*flags[i]) continue;
        // Every running hack adds its share: two at once fill the bar twice as fast.
        SetBar(Bar() + engine::Time::deltaTime * kHackRate);
        // The bar is left full after this point, because OnTriggerStay and OnTriggerExit recognise
        // a finished hack by it. Emptying it here would leave the mine armed and the hack point in
        // place.
        if (!BarFull()) continue;
        *flags[i] = false;
        SetActive(hackProgressPanel, false);
        switch (static_cast<Hack>(i)) {
        case Hack::Fence: EnableAnimationController(fence.get(), "TriggerHandler.fence"); break;
        case Hack::EnterDoor: EnableAnimationController(enterDoor.get(), "TriggerHandler.enterDoor"); break;
        case Hack::SubDoor: EnableAnimationController(subDoor.get(), "TriggerHandler.subDoor"); break;
        case Hack::Computer:
            // The computer hack has no door to open: finishing it completes the level.
            if (SceneUIManager* ui = Manager()) ui->GameComplete();
            break;
        case Hack::Mine: break;  // the stay rule disarms it
        }
    }
}

// ---- volumes -----------------------------------------------------------------------------------

void TriggerHandler::OnTriggerEnter(engine::Collider& otherCollider) {
    GameObject& other = otherCollider.gameObject();
    // A reference to the live tag, not a copy: once a branch reassigns other.tag, this reads the
    // new value too. Read what is needed from it before changing it.
    const std::string& tag = other.tag;
    if (tag == "Usable") {
        // Cleared before the message goes out, so touching the item again does not ask for a
        // second pickup.
        other.tag = "Untagged";
        other.SendMessageUpwards("PickUpItem", engine::Value(engine::Ref<engine::Object>(&other)));
    } else if (tag == "Toll1" || tag == "Toll2" || tag == "Toll3") {
        // The last character carries the gate number: "Toll2" gives '2' - '0' = 2.
        OpenToll(other, tag.back() - '0');
    } else if (tag == "Prisoner") {
        FreePrisoner(other);
    } else if (tag == "Chip") {
        // The flag is set and the chip hidden even when there is no SceneUIManager to be told of
        // the task.
        Constants::haveChip = true;
        other.SetActive(false);
        if (SceneUIManager* ui = Manager()) ui->TaskCompleted();
    } else if (tag == "FenceTrigger") {
        SetActive(hackProgressPanel, true);
        performFenceHack = true;
    } else if (tag == "EnterDoorTrigger") {
        SetActive(hackProgressPanel, true);
        performEnterDoorHack = true;
    } else if (tag == "ExitDoorTrigger") {
        // This door has no hack flag of its own, so entering shows the hint and starts no
        // progress.
        ShowHint("Find a way to Hack the Door...");
    } else if (tag == "SubDoorTrigger") {
        SetActive(hackProgressPanel, true);
        performSubDoorHack = true;
    } else if (tag == "ComputerHackTrigger") {
        SetActive(hackProgressPanel, true);
        performComputerHack = true;
    } else if (tag == "FinishPoint") {
        // The mission manager decides a level once: a second visit does not pay again.
        if (SceneUIManager* ui = Manager()) ui->GameComplete();
    } else if (tag == "DeactivateMine") {
        SetActive(hackProgressPanel, true);
        performMineHack = true;
    } else if (tag == "MineBlast") {
        // The blast also ends a disarming attempt in progress, so Update stops filling the bar for
        // a mine that has gone off.
        Explode();
        KillPlayer();
        performMineHack = false;
        SetActive(hackProgressPanel, false);
    } else if (tag == "SucideBomber") {
        KillPlayer();
        Explode();
        // The tagged volume may be a child of the bomber, in which case the parent is switched off
        // so that the whole figure goes and not just its volume.
        GameObject* bomber = other.parent() ? other.parent() : &other;
        bomber->SetActive(false);
    } else if (tag == "Escape") {
        // The escape point works in level 19 only; elsewhere entering it has no effect. There the
        // kill count must equal the enemy total exactly, otherwise the hint is shown.
        if (Constants::levelSelected != 19) return;
        if (Constants::killCounter == Constants::totalEnemies) {
            if (SceneUIManager* ui = Manager()) ui->GameComplete();
        } else {
            ShowHint("You have not cleared the area yet!");
        }
    }
}

// Finishes what Update began: Update fills the bar and drops the mine flag, and the next stay
// report finds the bar full and takes the mine apart. The mine object itself stays active.
void TriggerHandler::OnTriggerStay(engine::Collider& otherCollider) {
    GameObject& other = otherCollider.gameObject();
    if (!other.CompareTag("DeactivateMine") || !BarFull()) return;
    // The mine's visible parts, its charge and its blast volume, go; its volume stops reporting.
    for (size_t i = 0; i < 2 && i < other.children().size(); ++i) other.children()[i]->SetActive(false);
    if (auto* box = other.GetComponent<engine::BoxCollider>()) box->SetEnabled(false);
    // Emptied here so that the next hack starts from zero without waiting for an exit report from
    // the collider just disabled.
    SetBar(0);
}

void TriggerHandler::OnTriggerExit(engine::Collider& otherCollider) {
    GameObject& other = otherCollider.gameObject();
    const std::string& tag = other.tag;
    // Called while the bar still holds its final value. Passing null suits a volume without a hack
    // flag.
    auto leaveHack = [&](bool* flag) {
        // Done: that hack point is used up. Not done: the progress is lost and the point stays.
        if (BarFull()) other.SetActive(false);
        if (flag) *flag = false;
    };
    if (tag == "FenceTrigger") leaveHack(&performFenceHack);
    else if (tag == "EnterDoorTrigger") leaveHack(&performEnterDoorHack);
    else if (tag == "ExitDoorTrigger") leaveHack(nullptr);
    else if (tag == "SubDoorTrigger") leaveHack(&performSubDoorHack);
    else if (tag == "ComputerHackTrigger") leaveHack(&performComputerHack);
    else if (tag == "DeactivateMine") performMineHack = false;
    else if (tag == "Escape") SetActive(inGameHintPanel, false);
    // Reached for every volume left, whatever its tag. The bar must be emptied after leaveHack has
    // read it, or each finished hack would count as abandoned.
    SetActive(hackProgressPanel, false);
    SetBar(0);
}

// ---- helpers -----------------------------------------------------------------------------------

void TriggerHandler::ShowHint(const char* text) {
    SetActive(inGameHintPanel, true);
    if (inGameText) inGameText->text = text;
}

// The effect plays at this component's position, which is where the player is, not at the mine or
// bomber.
void TriggerHandler::Explode() {
    if (kit::ImpactEffects* effects = weaponBehaviourEffect.get()) effects->ExplosionEffect(transform().position());
}

void TriggerHandler::KillPlayer() {
    kit::PlayerCharacter* player = player_.get();
    if (!player) return;
    player->TakeDamage(kit::Damage::Amount(kKillDamage));
    // Zero is forced whatever TakeDamage left over. The reference is tested again instead of
    // reusing the pointer taken above, in case the player went away during that call.
    if (player_) player_->hitPoints = 0;
}

void TriggerHandler::OpenToll(GameObject& volume, int toll) {
    // Switched off before the handler is looked up, so the volume is used up even when no gate can
    // open.
    volume.SetActive(false);
    ZombiesHandler* handler = ZombiesHandler::instance.get();
    if (!handler) {
        // The Zombie scene has no toll gates of its own to open.
        Debug::LogWarning("TriggerHandler: toll volume '" + volume.path() +
                          "' reached in a scene without a ZombiesHandler; no gate opens");
        return;
    }
    // OnTriggerEnter passes only 1, 2 or 3, so the final branch stands for 3.
    if (toll == 1) handler->OpenToll1();
    else if (toll == 2) handler->OpenToll2();
    else handler->OpenToll3();
}

void TriggerHandler::FreePrisoner(GameObject& prisoner) {
    // Without its tag the prisoner cannot match again, so one rescue is counted once.
    prisoner.tag = "Untagged";
    if (auto* mover = prisoner.GetComponent<packages::PathMover>()) mover->SetEnabled(true);
    else Debug::LogError("TriggerHandler: prisoner '" + prisoner.path() + "' has no PathMover to run its escape path");
    engine::Animator* animator = prisoner.GetComponent<engine::Animator>();
    if (!animator) animator = prisoner.GetComponentInChildren<engine::Animator>(true);
    if (animator) animator->Play("Run");
    // The prisoner stays visible to run along its path until this routine hides it.
    StartCoroutine("PrisonerRoutine", PrisonerRoutine(&prisoner));
    if (LevelHandler* level = LevelHandler::instance.get()) level->PrisonerEscape();
    else Debug::LogError("TriggerHandler: prisoner '" + prisoner.path() + "' freed with no LevelHandler to count it");
    // Raised after PrisonerEscape, so code running inside that call sees a count without this
    // prisoner.
    ++Constants::prisonerRescuedCounter;
}

// The reference is held by value so that it outlives the caller across the wait. It is tested
// afterwards because the prisoner may be gone by then.
engine::Routine TriggerHandler::PrisonerRoutine(engine::Ref<GameObject> prisoner) {
    co_await engine::Wait{2};
    if (prisoner) prisoner->SetActive(false);
}

} // namespace game
