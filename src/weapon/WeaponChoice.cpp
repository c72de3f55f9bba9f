/*
 * Turns the selections held in Constants into the player's raised weapon and ownership flags, and
 * ties the shared flag Constants::transparent to the scope. ChooseStartWeapon comes first and
 * clears that flag. SeeThroughFollowsZoom then rewrites it on each call while levelSelected is 0
 * and leaves it alone otherwise.
 */
#include "weapon/WeaponChoice.h"

#include <string>

#include "core/Constants.h"
#include "core/LevelCatalogue.h"
#include "mission/SceneUIManager.h"
#include "platform/engine/Debug.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/Weapon.h"
#include "platform/kit/WeaponInventory.h"

namespace game {

void ChooseStartWeapon(kit::WeaponInventory& inventory) {
    const int gun = Constants::gunSelected;
    engine::Debug::Log("SELECTED GUN INDEX: " + std::to_string(gun));
    const bool mountain = Constants::modeSelected == ModeNames::Mountain;
    // In Mountain the selection decides only the skin and the owned position: with gun 4, weapon
    // number 1 is still raised.
    const int number = mountain ? 1 : gun;
    if (mountain && SceneUIManager::instance) SceneUIManager::instance->ApplySniperMaterial(gun);

    const auto& weapons = inventory.weaponOrder;
    bool found = false;
    for (auto& w : weapons) found = found || (w && w->weaponNumber == number);
    if (found) inventory.SelectWeapon(number);
    else
        engine::Debug::LogError("WeaponInventory '" + inventory.gameObject().path() + "': no weapon has weapon number " +
                                std::to_string(number) + " (" + std::to_string(weapons.size()) +
                                " weapons under it); no weapon is selected");

    auto own = [&inventory, &weapons](int position) {
        if (position < 0 || static_cast<size_t>(position) >= weapons.size()) {
            engine::Debug::LogError("WeaponInventory '" + inventory.gameObject().path() + "': no weapon at position " +
                                    std::to_string(position) + " of " + std::to_string(weapons.size()) +
                                    " to mark as owned");
            return;
        }
        // Ownership goes by index in weaponOrder, while SelectWeapon goes by weaponNumber, so gun
        // serves in both senses.
        if (kit::Weapon* w = inventory.WeaponAt(position)) w->haveWeapon = true;
    };
    own(gun);
    if (mountain)
        for (int p : {0, 1, 2}) own(p);
    Constants::transparent = false;
}

void SeeThroughFollowsZoom(kit::WeaponInventory& inventory) {
    if (Constants::levelSelected != 0) return;
    const kit::PlayerCharacter* pc = inventory.playerCharacter.get();
    // Without a player character the flag falls to false.
    Constants::transparent = pc && pc->zoomed;
}

} // namespace game
