#pragma once
// A loose item the player can take: a box of rounds or a medical kit. It receives the message
// "PickUpItem" (with the item's object) when the player's mission trigger touches an item tagged
// "Usable"; it gives what it holds to the player and leaves the level. Taken once.
//   {"type": "Pickup", "kind": "Ammo", "amount": 30, "weaponNumber": -1}
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

namespace kit {

enum class PickupKind { Ammo, Health };

class PlayerCharacter;

class Pickup : public engine::Behaviour {
    ENGINE_COMPONENT(Pickup, engine::Behaviour)
public:
    PickupKind kind = PickupKind::Ammo;
    float amount = 30;     // spare rounds, or hit points
    int weaponNumber = -1; // the weapon that gets the rounds; -1: the weapon in hand

    // Run-time state.
    bool taken = false;

    /// Gives the item to the player (the scene's PlayerCharacter) and deactivates its object.
    /// Rounds stop at what the weapon carries and hit points at the character's maximum; an item
    /// that finds no player or weapon says so once on the console and stays taken.
    void PickUpItem(engine::Ref<engine::GameObject> item);

private:
    void GiveAmmo(PlayerCharacter& player);
};

} // namespace kit
