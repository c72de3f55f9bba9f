/*
 * Sets up the chosen Mountain level when the scene starts, then adds enemies one at a time as
 * deaths are reported. Start turns Constants::levelSelected from a level index into a scene
 * configuration, and the spawning code afterwards reads it in that second sense. A death enters at
 * InstantiateEnemy, which reaches SpawnStep at once or through a delayed coroutine. SpawnStep uses
 * totalEnemiesCreated both as the count of enemies placed and as the child index of the next spawn
 * point, so Start has to seed it first.
 */
#include "enemies/EnemiesHandler.h"

#include <cstddef>

#include "core/Constants.h"
#include "core/LevelCatalogue.h"
#include "platform/engine/Codecs.h"
#include "platform/engine/Debug.h"
#include "platform/engine/StaticFields.h"
#include "platform/engine/Transform.h"

namespace game {

namespace {
// In configurations 7 to 9 the replacement waits this long (scaled time) after the death.
constexpr double kDelayedSpawnSeconds = 3;
constexpr bool SpawnsAfterDelay(int configuration) { return configuration >= 7 && configuration <= 9; }
constexpr int kWideLimitLevel = 11;  // the one level that allows more enemies alive at once
constexpr int kWideLimit = 5;

// Null for a negative index or one past the end, so a list too short for the configuration leads
// to a warning instead of an out-of-range read. The pointer refers into the list itself and is
// good only until the list changes.
template <class T>
const T* Entry(const std::vector<T>& list, int index) {
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return nullptr;
    return &list[static_cast<size_t>(index)];
}
} // namespace

ENGINE_REGISTER(EnemiesHandler) {
    // The level's set-up (its total, the folded configuration) is in place before anything else
    // of the scene starts: the mission manager's start event names the folded level.
    c.startOrder(-100);
    c.field("enemiesLevelPositions", &EnemiesHandler::enemiesLevelPositions,
            "scene-wired; by configuration, the enemy group whose children in order are the spawn points")
        .field("enemiesAlreadyCreated", &EnemiesHandler::enemiesAlreadyCreated,
               "scene-wired; by configuration, enemies the group holds from the start")
        .field("enemiesModel", &EnemiesHandler::enemiesModel, "scene-wired; enemy template, e.g. {\"asset\": ...}")
        .field("totalEnemiesCreated", &EnemiesHandler::totalEnemiesCreated,
               "0; enemies placed, the ones present from the start included; only grows")
        .field("enemieslength", &EnemiesHandler::enemieslength,
               "3; no spawn while more \"Flesh\" objects than this exist (5 in level 11)")
        .op("InstantiateEnemy", &EnemiesHandler::InstantiateEnemy);

    // The published spawner, for the automation driver. Its type name is spelled out: asking the
    // codec would re-enter this class's registration.
    engine::StaticFields::Accessor a;
    a.name = "EnemiesHandler.instance";
    a.typeName = "Ref<EnemiesHandler>";
    a.get = [] { return engine::Codec<engine::Ref<EnemiesHandler>>::ToText(EnemiesHandler::instance); };
    a.set = [](std::string_view, std::string& err) {
        err = "EnemiesHandler.instance is published by the spawner at scene start and cannot be set";
        return false;
    };
    engine::StaticFields::Add(std::move(a));
}

// Index 18 yields configuration 5 but the total of entry 18, not of entry 5. An index the
// catalogue lacks, such as 25, keeps its number and leaves total and limit empty, so Start does
// not touch those values.
MountainSetup MountainLevelSetup(int levelSelected) {
    MountainSetup s{levelSelected, std::nullopt, std::nullopt};
    if (const MountainLevelInfo* level = MountainLevelOfIndex(levelSelected)) {
        s.configuration = level->configuration;
        s.total = level->gameplayTotal;
    }
    if (levelSelected == kWideLimitLevel) s.limit = kWideLimit;
    return s;
}

void EnemiesHandler::Start() {
    instance = this;
    Constants::killCounter = 0;
    Constants::headShotCounter = 0;

    const MountainSetup setup = MountainLevelSetup(Constants::levelSelected);
    // Must follow the setup call, which needs the unfolded index. Once 18 has become 5 the chosen
    // level is lost, and a second lookup would find the entry of index 5.
    Constants::levelSelected = setup.configuration;
    if (setup.total) Constants::totalEnemies = *setup.total;
    if (setup.limit) enemieslength = *setup.limit;

    if (const int32_t* present = Entry(enemiesAlreadyCreated, setup.configuration)) {
        // Children are numbered from 0, so 3 enemies present make child 3, the fourth point, the
        // next one used.
        totalEnemiesCreated = *present;
    } else {
        engine::Debug::LogWarning(Where() + ": enemiesAlreadyCreated has no entry for configuration " +
                                  std::to_string(setup.configuration) + "; totalEnemiesCreated stays " +
                                  std::to_string(totalEnemiesCreated));
    }
    if (engine::GameObject* group = GroupOf(setup.configuration, "no enemies shown")) group->SetActive(true);
}

void EnemiesHandler::InstantiateEnemy() {
    if (SpawnsAfterDelay(Constants::levelSelected)) {
        StartCoroutine("SpawnAfterDeath", SpawnAfterDeath());
        return;
    }
    SpawnStep();
}

engine::Routine EnemiesHandler::SpawnAfterDeath() {
    // By then the dead enemy is gone, so it no longer counts against the limit.
    co_await engine::Wait{kDelayedSpawnSeconds};
    // Limit and total are tested here, after the wait, so enemies placed or removed meanwhile
    // count in the decision.
    SpawnStep();
}

void EnemiesHandler::SpawnStep() {
    // Runs before the dying enemy is removed, so its own "Flesh" is counted.
    const size_t alive = engine::GameObject::FindGameObjectsWithTag("Flesh").size();
    // With a limit of 3 and one "Flesh" object per enemy, a count of 3 that includes the dying one
    // still spawns, and three remain once it is removed; a count of 4 spawns nothing. The negative
    // test comes first because the cast would turn -1 into a huge limit.
    if (enemieslength < 0 || alive > static_cast<size_t>(enemieslength)) return;
    if (totalEnemiesCreated >= Constants::totalEnemies) return;

    const int configuration = Constants::levelSelected;
    engine::GameObject* group = GroupOf(configuration, "no enemy spawned");
    if (!group) return;
    const auto& points = group->children();
    if (totalEnemiesCreated < 0 || static_cast<size_t>(totalEnemiesCreated) >= points.size()) {
        engine::Debug::LogWarning(Where() + ": enemy group " + group->path() + " of configuration " +
                                  std::to_string(configuration) + " has no child " +
                                  std::to_string(totalEnemiesCreated) + "; no enemy spawned");
        return;
    }
    if (!enemiesModel) {
        engine::Debug::LogWarning(Where() + ": enemiesModel is not set; no enemy spawned");
        return;
    }
    const engine::Vector3 at = points[static_cast<size_t>(totalEnemiesCreated)]->transform().position();
    engine::Instantiate(*enemiesModel, at, engine::Quaternion::identity());
    // Advanced only after an enemy is placed: the early returns above keep the index, so the next
    // death tries the same point again.
    ++totalEnemiesCreated;
}

engine::GameObject* EnemiesHandler::GroupOf(int configuration, const char* consequence) const {
    const engine::Ref<engine::GameObject>* entry = Entry(enemiesLevelPositions, configuration);
    if (entry && *entry) return entry->get();
    engine::Debug::LogWarning(Where() + ": enemiesLevelPositions has no enemy group for configuration " +
                              std::to_string(configuration) + "; " + consequence);
    return nullptr;
}

std::string EnemiesHandler::Where() const { return "EnemiesHandler on " + gameObject().path(); }

} // namespace game
