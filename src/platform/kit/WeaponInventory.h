#pragma once
// The weapons under the player's weapon holder, in their child order: which one is current, the
// selection routine (lower the old, raise the new, InitializeWeapon), cycling with the mouse
// wheel, the game's weapon choice at scene start (GameSlots::startWeaponChoice), and the grenade
// and switching state the weapon reads and writes.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Transform.h"

namespace kit {

class PlayerCharacter;
class Weapon;

class WeaponInventory : public engine::Behaviour {
    ENGINE_COMPONENT(WeaponInventory, engine::Behaviour)
public:
    // Designer settings.
    engine::Ref<engine::GameObject> ammoReadoutObject;  // the HUD ammo object
    engine::Ref<engine::Transform> sunLightObj;
    engine::Color shadeColor{0.6f, 0.6f, 0.6f, 1};
    engine::Color waterMuzzleFlashColor{0.5f, 0.7f, 1, 1};
    int grenadeWeapon = -1;        // weapon number of the grenade, -1 for none
    float switchTime = 0.5f;       // s to lower one weapon and raise the next
    float sprintSwitchDelay = 0.3f;  // s after a sprint change before a switch may start
    float switchLowerDistance = 0.3f;  // m a weapon drops out of view while it is switched

    // State.
    engine::Ref<PlayerCharacter> playerCharacter;  // found at start: above this object, else the camera rig's player
    std::vector<engine::Ref<Weapon>> weaponOrder;  // children of this object, in order
    int currentWeapon = -1;        // index into weaponOrder, -1 before the first selection
    bool switching = false;
    bool displayingGrenade = false;
    bool offhandThrowActive = false;
    bool pullGrenadeState = false;
    bool grenadeThrownState = false;
    float sprintSwitchTime = -16;  // game time of the latest sprint pose change

    /// The current weapon, or null.
    Weapon* CurrentWeapon() const;
    /// The weapon at that position of weaponOrder, or null.
    Weapon* WeaponAt(int position) const;
    /// Starts the selection routine for the weapon with that weapon number (ignored when it is
    /// already current and not switching, or when no weapon has that number).
    void SelectWeapon(int weaponNumber);
    /// The next (direction 1) or previous (-1) owned weapon that takes part in cycling.
    void CycleWeapon(int direction);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    void CollectWeapons();
    void SelectIndex(int index);
    engine::Routine SelectionRoutine(int index);
    /// Puts a weapon at its rest position, offset by that much downward.
    void PlaceWeapon(Weapon& w, float lowered);
    void FinishSwitch();

    float lastMouseWheel_ = 0;
    int pendingWeapon_ = -1;  // the weapon being raised while switching
    std::vector<engine::Vector3> restPositions_;  // local positions of weaponOrder at start
};

} // namespace kit
