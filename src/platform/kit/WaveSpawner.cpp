/*
 * Spawns NPCs in waves, limited by how many are alive at once. Start checks the settings, and a
 * failure there or in a later Spawn sets broken_, which stops Update for good. Otherwise each
 * Update recounts the living, opens a new wave when the last is fully spawned and its pause is
 * over, and spawns until the wave or the limit is used up.
 */
#include "platform/kit/WaveSpawner.h"

#include <algorithm>
#include <string>

#include "platform/engine/Codecs.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/kit/CharacterHealth.h"

namespace kit {

ENGINE_REGISTER(WaveSpawner) {
    c.field("npcPrefabs", &WaveSpawner::npcPrefabs, "[]; NPC templates, used in turn")
        .field("spawnPoints", &WaveSpawner::spawnPoints, "[]; objects whose pose a spawn takes, used in turn")
        .field("waveSize", &WaveSpawner::waveSize, "5; NPCs per wave")
        .field("timeBetweenWaves", &WaveSpawner::timeBetweenWaves, "10; s of scaled time after a wave has spawned")
        .field("maxAlive", &WaveSpawner::maxAlive, "10; spawned NPCs alive at once")
        .field("waves", &WaveSpawner::waves, "0; 0 = endless")
        .field("currentWave", &WaveSpawner::currentWave, "0; run-time state")
        .field("alive", &WaveSpawner::alive, "0; run-time state");
}

void WaveSpawner::Start() {
    broken_ = !Valid();
    nextWaveTime_ = engine::Time::timeAsDouble;
}

void WaveSpawner::Update() {
    if (broken_) return;
    CountAlive();
    if (leftInWave_ == 0) {
        // The wave limit is tested only between waves, so the last wave still spawns in full.
        if (waves > 0 && currentWave >= waves) return;
        if (engine::Time::timeAsDouble < nextWaveTime_) return;
        ++currentWave;
        leftInWave_ = waveSize;
    }
    // With 8 alive, maxAlive 10 and 5 left, two spawn now and three stay in leftInWave_ until a
    // later count finds room.
    while (leftInWave_ > 0 && alive < maxAlive) {
        if (!Spawn()) return;
        --leftInWave_;
    }
    // Reached at 0 only in the update that spawned the wave's last NPC, so the pause runs from
    // there and does not wait for the wave to be killed.
    if (leftInWave_ == 0) nextWaveTime_ = engine::Time::timeAsDouble + timeBetweenWaves;
}

bool WaveSpawner::Valid() {
    std::string problem;
    // Only the first problem found is reported. The negated comparison for timeBetweenWaves also
    // rejects NaN.
    if (npcPrefabs.empty()) problem = "npcPrefabs is empty";
    else if (spawnPoints.empty()) problem = "spawnPoints is empty";
    else if (waveSize < 1) problem = "waveSize is " + std::to_string(waveSize) + ", below 1";
    else if (maxAlive < 1) problem = "maxAlive is " + std::to_string(maxAlive) + ", below 1";
    else if (waves < 0) problem = "waves is " + std::to_string(waves) + ", below 0";
    else if (!(timeBetweenWaves >= 0))
        problem = "timeBetweenWaves is " + engine::FormatNumber(timeBetweenWaves) + ", below 0";
    for (size_t i = 0; problem.empty() && i < npcPrefabs.size(); ++i)
        if (!npcPrefabs[i]) problem = "npcPrefabs item " + std::to_string(i) + " is null";
    for (size_t i = 0; problem.empty() && i < spawnPoints.size(); ++i)
        if (!spawnPoints[i]) problem = "spawnPoints item " + std::to_string(i) + " is null";
    if (problem.empty()) return true;
    engine::Debug::LogError("WaveSpawner '" + gameObject().path() + "': " + problem + "; it spawns nothing");
    return false;
}

void WaveSpawner::CountAlive() {
    // An NPC without CharacterHealth counts until it is destroyed or inactive. One dropped from
    // the list is not counted again, even if it is reactivated.
    std::erase_if(spawned_, [](const engine::Ref<engine::GameObject>& r) {
        engine::GameObject* g = r.get();
        if (!g || !g->activeInHierarchy()) return true;
        auto* health = g->GetComponent<CharacterHealth>();
        return health && health->dead;
    });
    alive = static_cast<int>(spawned_.size());
}

bool WaveSpawner::Spawn() {
    // The count runs on across waves and both lists wrap separately: with 2 prefabs and 3 points,
    // spawnCount_ 4 takes prefab 0 at point 1.
    const size_t prefabIndex = spawnCount_ % npcPrefabs.size();
    const size_t pointIndex = spawnCount_ % spawnPoints.size();
    engine::GameObject* prefab = npcPrefabs[prefabIndex].get();
    engine::GameObject* point = spawnPoints[pointIndex].get();
    if (!prefab || !point) {
        // Checked at Start, so something removed it since.
        engine::Debug::LogError("WaveSpawner '" + gameObject().path() + "': " +
                                (prefab ? "spawnPoints item " + std::to_string(pointIndex)
                                        : "npcPrefabs item " + std::to_string(prefabIndex)) +
                                " is gone; it spawns nothing more");
        broken_ = true;
        return false;
    }
    ++spawnCount_;
    const engine::Transform& at = point->transform();
    spawned_.emplace_back(engine::Instantiate(*prefab, at.position(), at.rotation()));
    // Raised here because the loop in Update tests alive again before the next CountAlive.
    ++alive;
    return true;
}

} // namespace kit
