#pragma once
// The game's rules for the player's weapons that the kit's inventory asks for: which weapon is
// raised when a gameplay scene starts, and the see-through view that follows the scope in scene
// configuration 0.
namespace kit {
class WeaponInventory;
}

namespace game {

/// Logs "SELECTED GUN INDEX: " and the chosen rifle, then raises weapon number 1 in "Mountain"
/// (with the chosen rifle's skin) and the chosen weapon number elsewhere; marks the chosen
/// position owned (and positions 0 to 2 in "Mountain"), and clears Constants::transparent.
void ChooseStartWeapon(kit::WeaponInventory& inventory);
/// Every frame of scene configuration 0: Constants::transparent follows whether the scope is up.
void SeeThroughFollowsZoom(kit::WeaponInventory& inventory);

} // namespace game
