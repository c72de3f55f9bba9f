#pragma once
// Spawns the kit's NPC enemies in waves at spawn points. A wave starts timeBetweenWaves after the
// previous one finished spawning (the first at once); within a wave, spawning holds while maxAlive
// of its NPCs are alive. Disabled, it spawns nothing more (the Mountain death rule disables it when
// the level is complete); enabled again, it carries on where it stopped.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

namespace kit {

class WaveSpawner : public engine::Behaviour {
    ENGINE_COMPONENT(WaveSpawner, engine::Behaviour)
public:
    std::vector<engine::Ref<engine::GameObject>> npcPrefabs;   // templates, used in turn
    std::vector<engine::Ref<engine::GameObject>> spawnPoints;  // scene objects, used in turn
    int waveSize = 5;
    float timeBetweenWaves = 10;  // s of scaled time
    int maxAlive = 10;
    int waves = 0;  // 0 = endless

    // Run-time state.
    int currentWave = 0;  // waves started so far
    int alive = 0;        // spawned NPCs that exist, are active and not dead

    void Start() override;
    void Update() override;

private:
    bool Valid();
    void CountAlive();
    bool Spawn();

    std::vector<engine::Ref<engine::GameObject>> spawned_;
    int leftInWave_ = 0;
    double nextWaveTime_ = 0;  // game time
    size_t spawnCount_ = 0;
    bool broken_ = false;
};

} // namespace kit
