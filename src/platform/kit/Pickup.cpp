/*
 * Gives a loose item's rounds or hit points to the scene's player and takes the item out of play.
 * PickUpItem finds the player, then either heals it directly or leaves the rounds to GiveAmmo,
 * which picks the weapon from the player's inventory. The taken flag is set before anything can
 * fail, so a repeated message does nothing.
 */
#include "platform/kit/Pickup.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Codecs.h"
#include "platform/engine/Debug.h"
#include "platform/engine/World.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/Weapon.h"
#include "platform/kit/WeaponInventory.h"

namespace kit {

ENGINE_ENUM(PickupKind, "Ammo", "Health")

ENGINE_REGISTER(Pickup) {
    c.field("kind", &Pickup::kind, "Ammo; Ammo (spare rounds) or Health (hit points)")
        .field("amount", &Pickup::amount, "30; rounds or hit points")
        .field("weaponNumber", &Pickup::weaponNumber, "-1; weapon number that gets the rounds, -1 the one in hand")
        .field("taken", &Pickup::taken, "false; run-time state")
        .op("PickUpItem", &Pickup::PickUpItem);
}

void Pickup::PickUpItem(engine::Ref<engine::GameObject> item) {
    (void)item;  // the sender names the item; this component is on it or above it
    if (taken) return;
    taken = true;
    auto* player = engine::FindObjectOfType<PlayerCharacter>();
    if (!player) {
        engine::Debug::LogError("Pickup on " + gameObject().path() + ": no player to give it to");
    } else if (kind == PickupKind::Health) {
        // The inner maximum keeps hit points that already exceed the limit: at 90 of 100 an amount
        // of 30 gives 100, at 120 of 100 it stays 120. A dead player gains nothing, yet the item
        // is still used up.
        if (!player->dead)
            player->hitPoints = std::min(player->hitPoints + amount, std::max(player->hitPoints, player->maximumHitPoints));
    } else {
        GiveAmmo(*player);
    }
    gameObject().SetActive(false);
}

void Pickup::GiveAmmo(PlayerCharacter& player) {
    WeaponInventory* inventory = player.weaponInventory.get();
    Weapon* weapon = nullptr;
    if (inventory) {
        if (weaponNumber < 0) {
            weapon = inventory->CurrentWeapon();
        } else {
            // The loop does not stop at a match, so if two weapons share the number the later one
            // in weaponOrder gets the rounds.
            for (const auto& w : inventory->weaponOrder)
                if (w && w->weaponNumber == weaponNumber) weapon = w.get();
        }
    }
    if (!weapon) {
        engine::Debug::LogError(engine::Concat("Pickup on ", gameObject().path(), ": the player has no weapon ",
                                               weaponNumber < 0 ? std::string("in hand") : engine::Concat("number ", weaponNumber),
                                               " for its rounds"));
        return;
    }
    // Rounds to the nearest whole number, so an amount of 7.5 gives 8.
    weapon->GiveAmmo(static_cast<int>(std::lround(amount)));
}

} // namespace kit
