#pragma once
// The Mountain spawner of "GamePlay". At scene start it writes the level's objective total, folds
// Mountain levels 19 and 20 onto configurations 5 and 6, resets the mission counters and shows the
// configuration's enemy group. Afterwards each EnemyAi death may place one enemy at the group's next
// spawn point, so a few enemies are alive at once and the total arrives over time.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

namespace game {

/// What scene start does for one Mountain levelSelected.
struct MountainSetup {
    int configuration;         // written back to Constants::levelSelected
    std::optional<int> total;  // Constants::totalEnemies; none: the level screen's total stands
    std::optional<int> limit;  // enemieslength; none: the scene's value stands
};

/// The level catalogue's configuration and gameplay total: 18 and 19 fold onto 5 and 6; 15 to 17 and
/// indices outside 0..19 keep their number and write no total.
MountainSetup MountainLevelSetup(int levelSelected);

class EnemiesHandler : public engine::Behaviour {
    ENGINE_COMPONENT(EnemiesHandler, engine::Behaviour)
public:
    static inline engine::Ref<EnemiesHandler> instance;  // the running scene's spawner, set at Start

    // Scene wiring, indexed by scene configuration. A group's children in order are its spawn points;
    // enemies present from the start stand under their point, not as children of the group, since a
    // removed child would renumber the rest.
    std::vector<engine::Ref<engine::GameObject>> enemiesLevelPositions;
    std::vector<int32_t> enemiesAlreadyCreated;  // enemies the group holds from the start
    engine::Ref<engine::GameObject> enemiesModel;  // template of the spawned enemy

    int32_t totalEnemiesCreated = 0;  // placed so far, the ones present from the start included
    int32_t enemieslength = 3;        // no spawn while more "Flesh" objects than this exist

    void Start() override;

    /// Called by EnemyAi::Die before the dying enemy is removed; at most one spawn per call.
    void InstantiateEnemy();

private:
    engine::Routine SpawnAfterDeath();
    void SpawnStep();
    /// The configuration's group, or null with a console line saying what is missing.
    engine::GameObject* GroupOf(int configuration, const char* consequence) const;
    std::string Where() const;
};

} // namespace game
