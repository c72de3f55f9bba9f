#pragma once
// Fills the character kit's game slots with this game's rules. Called once at start-up, before the
// first scene loads.
namespace game {

void InstallKitSlots();

} // namespace game
