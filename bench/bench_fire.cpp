// The shot: a steady automatic string of hitscan shots into a level of 50 enemies. Reports the
// time of one Fire (gate, clock, sound, kick, spread, casts, hit resolution, effects) and the heap
// allocations it makes once warmed up; the argument says whether the rifle has a barrel-smoke emitter.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <unistd.h>

#include "core/Constants.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Physics.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Transform.h"
#include "platform/engine/UserData.h"
#include "platform/engine/World.h"
#include "platform/engine/audio/AudioClip.h"
#include "platform/engine/audio/AudioMixer.h"
#include "platform/engine/render/Camera.h"
#include "platform/kit/CharacterHealth.h"
#include "weapon/WeaponBehavior.h"

#include "AllocationCounter.h"
#include "BenchFigures.h"
#include "BenchWorld.h"

using namespace engine;

namespace {

constexpr int kEnemies = 50;

/// Shots that landed, from the damage the ring took (each enemy starts at 1e6 and a hit takes 10).
long long hitsTaken(Transform* const* targets) {
    double lost = 0;
    for (int i = 0; i < kEnemies; ++i)
        if (auto* h = targets[i]->GetComponent<kit::CharacterHealth>()) lost += 1e6 - h->hitPoints;
    return static_cast<long long>(lost / 10 + 0.5);
}

void BM_AutomaticFireInto50Enemies(benchmark::State& state) {
    BenchWorld world("fire");
    game::Constants::modeSelected = "Desert";  // every enemy is damaged, none waits for a final-kill bullet
    game::Constants::totalEnemies = 1000;
    Assets::SetRoot(std::filesystem::path(LONGSHOT_SOURCE_DIR) / "tests/fixtures/weapon");
    std::string err;
    if (!SceneManager::LoadSceneNow("GamePlayDesert", err)) {
        state.SkipWithError(err.c_str());
        return;
    }
    Engine::Frame(1.0 / 60);

    // Fifty enemies in a ring in front of the player, too tough to die during the run.
    GameObject* npc = GameObject::Find("Npc");
    Transform* targets[kEnemies];
    for (int i = 0; i < kEnemies; ++i) {
        const float a = (static_cast<float>(i) / kEnemies - 0.5f) * 2.4f;
        GameObject* e = i == 0 ? npc : Instantiate(*npc, Vector3(Mathf::Sin(a) * 25, 0, Mathf::Cos(a) * 25),
                                                   Quaternion::identity());
        if (i == 0) e->transform().SetPosition(Vector3(Mathf::Sin(a) * 25, 0, Mathf::Cos(a) * 25));
        e->GetComponent<kit::CharacterHealth>()->hitPoints = 1e6f;
        targets[i] = &e->transform();
    }
    game::WeaponBehavior* w = GameObject::Find("Main Camera/Weapons/Rifle")->GetComponent<game::WeaponBehavior>();
    w->fireSnd = AudioClip::Create("shot", std::vector<float>(4800, 0.1f), 1, 48000);
    w->recoveryTime = w->startTime = -16;
    w->readyTimeAmt = 0;
    w->firingPauseMinimumTime = w->fireRate;
    w->bulletsLeft = w->bulletsPerClip = w->bulletsToReload = 1 << 30;
    // Arg 1 keeps the barrel-smoke emitter: each run of barrel smoke is a routine of its own.
    if (state.range(0) == 0) w->barrelSmokeParticles = nullptr;
    Transform& cam = Camera::main()->transform();
    for (int i = 0; i < 60; ++i) Engine::Frame(1.0 / 60);

    long long allocations = 0, shots = 0, warm = 0;
    double fireSeconds = 0;
    int target = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // One fire interval of frames between shots, as held fire gives.
        for (int f = 0; f < 6; ++f) Engine::Frame(1.0 / 60);
        cam.LookAt(targets[target]->position() + Vector3(0, 1, 0));
        target = (target + 1) % kEnemies;
        state.ResumeTiming();
        const long long before = gAllocations.load(std::memory_order_relaxed);
        const auto t0 = std::chrono::steady_clock::now();
        w->Fire();
        const auto t1 = std::chrono::steady_clock::now();
        const long long made = gAllocations.load(std::memory_order_relaxed) - before;
        fireSeconds += std::chrono::duration<double>(t1 - t0).count();
        // The first string warms the pools and lists up; count from the second.
        if (++warm > 2 * kEnemies) {
            allocations += made;
            ++shots;
        }
    }
    state.counters["allocs_per_shot"] = shots ? static_cast<double>(allocations) / static_cast<double>(shots) : 0.0;
    state.counters["us_per_fire"] = 1e6 * fireSeconds / static_cast<double>(state.iterations());
    state.counters["hits_taken"] = static_cast<double>(hitsTaken(targets));
    const std::string kind = state.range(0) ? "with barrel smoke" : "without barrel smoke";
    benchfig::Report("Fire into 50 enemies, " + kind, 1e6 * fireSeconds / static_cast<double>(state.iterations()), "us");
    benchfig::Add("Fire into 50 enemies, " + kind + ": allocations per shot",
                  shots ? static_cast<double>(allocations) / static_cast<double>(shots) : 0.0, "per shot",
                  benchfig::Goal::AtMost, 0);
}
BENCHMARK(BM_AutomaticFireInto50Enemies)->Arg(0)->Arg(1)->Iterations(2000)->Unit(benchmark::kMicrosecond);

} // namespace

LONGSHOT_BENCH_MAIN("bench_fire")
