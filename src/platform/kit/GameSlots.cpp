/*
 * Resets the game's callback slots to null; a newly added slot needs its line here too.
 */
#include "platform/kit/GameSlots.h"

namespace kit {

void GameSlots::Clear() {
    characterDeath = nullptr;
    characterDeathDone = nullptr;
    explosivePropHit = nullptr;
    playerDeath = nullptr;
    zoomChange = nullptr;
    startWeaponChoice = nullptr;
    inventoryFrame = nullptr;
    holdNpcFire = nullptr;
}

} // namespace kit
