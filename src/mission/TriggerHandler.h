#pragma once
// The player's side of every scripted volume of a level. It sits on the player's mission trigger
// (a kinematic body with a trigger collider on its own layer, so the level's static volumes see
// it) and reacts to the volumes by their tags: hack points that fill the shared progress bar while
// the player stands in them (fence, doors, computer, mines), prisoners, the access card, toll
// gates, finish and escape points, mines and suicide bombers, and loose items.
#include "platform/engine/Collider.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Text.h"

namespace kit {
class ImpactEffects;
class PlayerCharacter;
} // namespace kit

namespace game {

class TriggerHandler : public engine::Behaviour {
    ENGINE_COMPONENT(TriggerHandler, engine::Behaviour)
public:
    /// How much of the bar a second of standing in a hack volume fills: a hack takes 5 s.
    static constexpr float kHackRate = 0.2f;
    /// Damage that kills the player outright (a mine or a bomber).
    static constexpr float kKillDamage = 1000;

    engine::Ref<kit::ImpactEffects> weaponBehaviourEffect;  // found at start: the player's explosions
    engine::Ref<engine::Slider> slider;                     // the hack bar, 0 to 1, shared by all hacks
    bool performFenceHack = false;
    bool performEnterDoorHack = false;
    bool performSubDoorHack = false;
    bool performComputerHack = false;
    bool performMineHack = false;
    engine::Ref<engine::GameObject> hackProgressPanel;
    engine::Ref<engine::GameObject> fence, enterDoor, subDoor;  // opened by enabling their Animator
    engine::Ref<engine::GameObject> inGameHintPanel;
    engine::Ref<engine::Text> inGameText;

    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    /// The bar's value; 0 without a bar.
    float Bar() const;
    void SetBar(float value);
    bool BarFull() const;
    void ShowHint(const char* text);
    void Explode();
    /// 1000 damage to the player, then hit points 0: the kit's player death ends the level.
    void KillPlayer();
    void OpenToll(engine::GameObject& volume, int toll);
    void FreePrisoner(engine::GameObject& prisoner);
    engine::Routine PrisonerRoutine(engine::Ref<engine::GameObject> prisoner);

    engine::Ref<kit::PlayerCharacter> player_;
};

/// Opens a door or gate by enabling its animation controller (the Animator on the object, else the
/// first one below it). False, with a console error naming `who`, when there is none.
bool EnableAnimationController(engine::GameObject* door, const std::string& who);

} // namespace game
