/*
 * Connects the character kit to the mission by filling its static callback slots, so a kit event
 * ends up in the kill count, the cover step or the scene's referee. A character's death uses two
 * slots, one for the count and one for the cover step.
 */
#include "mission/KitSlots.h"

#include "mission/KillRule.h"
#include "mission/SceneUIManager.h"
#include "platform/kit/GameSlots.h"
#include "weapon/BulletMover.h"
#include "weapon/WeaponChoice.h"

namespace game {

void InstallKitSlots() {
    using kit::GameSlots;
    GameSlots::characterDeath = [](kit::CharacterHealth&) { CountKill(KillSource::KitCharacter); };
    GameSlots::characterDeathDone = [](kit::CharacterHealth&) { ApplyCoverStep(); };
    GameSlots::explosivePropHit = &ObjectivePropHit;
    GameSlots::playerDeath = [](kit::PlayerCharacter&) {
        // The referee is looked up at each call, since the slots are filled before a scene sets
        // it.
        if (SceneUIManager::instance) SceneUIManager::instance->GameOver();
    };
    GameSlots::zoomChange = [](kit::PlayerCharacter&, bool zoomed) {
        if (SceneUIManager::instance) SceneUIManager::instance->ZoomSliderActive(zoomed);
    };
    GameSlots::startWeaponChoice = &ChooseStartWeapon;
    GameSlots::inventoryFrame = &SeeThroughFollowsZoom;
    // The kit's NPCs hold their fire while the final-kill bullet flies.
    GameSlots::holdNpcFire = &BulletMover::UnderWay;
}

} // namespace game
