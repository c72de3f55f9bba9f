#pragma once
// What the kit asks of the game that runs on it. The game fills these slots once at start-up, from
// one file of its own; an empty slot is a game that does not care, and the kit goes on without it.
namespace kit {

class CharacterHealth;
class ExplosiveProp;
class PlayerCharacter;
class WeaponInventory;

struct GameSlots {
    /// A kit character's death begins: before its onDeath and its body swap.
    static inline void (*characterDeath)(CharacterHealth&) = nullptr;
    /// The same death once the body has been swapped for the ragdoll.
    static inline void (*characterDeathDone)(CharacterHealth&) = nullptr;
    /// An explosive prop takes damage (exploding false, before its hit points drop) or explodes
    /// (true, before the effect and the blast). Objective props count here.
    static inline void (*explosivePropHit)(ExplosiveProp&, bool exploding) = nullptr;
    /// The player's hit points ran out.
    static inline void (*playerDeath)(PlayerCharacter&) = nullptr;
    /// The scope went up or down.
    static inline void (*zoomChange)(PlayerCharacter&, bool zoomed) = nullptr;
    /// The weapon choice when the scene starts, after every weapon is set up and put away. Empty:
    /// the first weapon is raised.
    static inline void (*startWeaponChoice)(WeaponInventory&) = nullptr;
    /// Every frame, after the inventory's own update.
    static inline void (*inventoryFrame)(WeaponInventory&) = nullptr;
    /// Every NPC holds its fire while this returns true.
    static inline bool (*holdNpcFire)() = nullptr;

    /// Empties every slot (tests of the kit on its own).
    static void Clear();
};

} // namespace kit
