// A frame of game logic in the busiest Mountain level: configuration 14 of "GamePlay" (twenty
// enemies on their paths) with the scope up and automatic fire held. Reports the time of one frame
// (physics, every update, the shot, hit resolution, effects; nothing drawn) against the 16.7 ms of a
// phone's frame, and the heap allocations of a steady frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "AllocationCounter.h"
#include "BenchWorld.h"
#include "core/Constants.h"
#include "frontend/LevelSelectionController.h"
#include "input/InputControl.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Physics.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/UserData.h"
#include "platform/engine/World.h"
#include "platform/engine/audio/AudioMixer.h"
#include "platform/kit/PlayerCharacter.h"
#include "weapon/WeaponBehavior.h"

using namespace engine;

namespace {

void BM_MountainConfiguration14Frame(benchmark::State& state) {
    BenchWorld world("gameplay");
    Assets::SetRoot(std::filesystem::path(LONGSHOT_SOURCE_DIR) / "assets");
    game::Constants::ResetToInitialValues();
    game::Constants::modeSelected = "Mountain";
    game::Constants::mountainLevelSelected = 14;
    game::Constants::levelSelected = 14;
    game::LevelSelectionController::NumberOfEnemiesMountainsLevel();
    std::string err;
    if (!SceneManager::LoadSceneNow("GamePlay", err)) {
        state.SkipWithError(err.c_str());
        return;
    }
    const double dt = 1.0 / 60;
    for (int i = 0; i < 180; ++i) Engine::Frame(dt);  // past the rifle's start-up
    game::InputControl* input = game::InputControl::instance.get();
    if (!input) {
        state.SkipWithError("no InputControl in GamePlay");
        return;
    }
    input->Zoom(true);
    input->Fire(true);
    // The string never runs dry, and no one dies: the frame stays the busiest one.
    auto* weapon = FindObjectOfType<game::WeaponBehavior>(false);
    if (weapon) weapon->bulletsLeft = weapon->bulletsPerClip = weapon->bulletsToReload = 1 << 30;
    if (auto* player = FindObjectOfType<kit::PlayerCharacter>(false)) player->invulnerable = true;
    for (int i = 0; i < 120; ++i) Engine::Frame(dt);

    long long allocations = 0;
    double seconds = 0;
    for (auto _ : state) {
        const long long before = gAllocations.load(std::memory_order_relaxed);
        const auto t0 = std::chrono::steady_clock::now();
        Engine::Frame(dt);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        allocations += gAllocations.load(std::memory_order_relaxed) - before;
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["ms_per_frame"] = 1e3 * seconds / frames;
    state.counters["budget_share_pct"] = 100 * (seconds / frames) / (1.0 / 60);
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
    state.counters["kills"] = game::Constants::killCounter;
}
BENCHMARK(BM_MountainConfiguration14Frame)->Iterations(600)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
