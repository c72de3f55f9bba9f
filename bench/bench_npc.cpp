// Thirty kit NPCs thinking and navigating on a 100 × 100 m level with ten buildings ("NpcBench" of
// tests/fixtures/npc: six squads of four soldiers with their walls and cover points, six zombies,
// a player in the middle). Reports the time of one frame and its share per agent, with the NPCs
// patrolling and fighting, against the same world with the NPCs switched off; the heap allocations
// of a steady frame; and the bake of the level's navigation mesh.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "BenchWorld.h"
#include "core/Constants.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Random.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/World.h"
#include "platform/kit/NavAgent.h"
#include "platform/kit/NavMeshSurface.h"
#include "platform/kit/NpcBrain.h"
#include "platform/kit/PlayerCharacter.h"

using namespace engine;

namespace {

constexpr int kAgents = 30;
constexpr double kDt = 1.0 / 60;

enum class Phase { Off, Patrol, Fight };

bool OpenBench(benchmark::State& state) {
    Assets::SetRoot(std::filesystem::path(LONGSHOT_SOURCE_DIR) / "assets");
    Assets::ClearSceneFolders();
    Assets::AddSceneFolder(std::filesystem::path(LONGSHOT_SOURCE_DIR) / "tests/fixtures/npc/scenes");
    game::Constants::ResetToInitialValues();
    game::Constants::modeSelected = "Desert";
    Random::InitState(1);
    std::string err;
    if (!SceneManager::LoadSceneNow("NpcBench", err)) {
        state.SkipWithError(err.c_str());
        return false;
    }
    Engine::Frame(kDt);
    if (FindObjectsOfType<kit::NpcBrain>().size() != kAgents) {
        state.SkipWithError("NpcBench does not hold 30 NPCs");
        return false;
    }
    return true;
}

void Frame(benchmark::State& state, Phase phase) {
    BenchWorld world("npc");
    if (!OpenBench(state)) return;
    auto* player = FindObjectOfType<kit::PlayerCharacter>();
    player->invulnerable = true;  // the fight goes on for as long as it is measured
    std::vector<kit::NpcBrain*> brains = FindObjectsOfType<kit::NpcBrain>();
    for (kit::NpcBrain* b : brains) {
        if (phase == Phase::Off) {
            b->SetEnabled(false);
            if (kit::NavAgent* a = b->Agent()) a->SetEnabled(false);
        } else if (phase == Phase::Patrol) {
            b->sightRange = 0;  // they walk their rounds and never see or hear the player
            b->hearing = 0;
        }
    }
    if (phase == Phase::Fight) kit::NpcBrain::HearShot(player->transform().position(), 200);
    // Past the first moves: squads in cover, zombies on their way.
    for (int i = 0; i < 60 * 8; ++i) Engine::Frame(kDt);

    long long allocations = 0;
    double seconds = 0;
    int maxRays = 0;
    for (auto _ : state) {
        const long long before = gAllocations.load(std::memory_order_relaxed);
        const auto t0 = std::chrono::steady_clock::now();
        Engine::Frame(kDt);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        allocations += gAllocations.load(std::memory_order_relaxed) - before;
        maxRays = std::max(maxRays, kit::NpcBrain::RaysThisFrame());
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["ms_per_frame"] = 1e3 * seconds / frames;
    state.counters["us_per_agent"] = 1e6 * seconds / frames / kAgents;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
    state.counters["max_rays"] = maxRays;
    int shots = 0;
    for (kit::NpcBrain* b : FindObjectsOfType<kit::NpcBrain>()) shots += b->shotsFired;
    state.counters["shots"] = shots;
}

void BM_NpcWorldWithNpcsOff(benchmark::State& state) { Frame(state, Phase::Off); }
void BM_ThirtyNpcsPatrolling(benchmark::State& state) { Frame(state, Phase::Patrol); }
void BM_ThirtyNpcsFighting(benchmark::State& state) { Frame(state, Phase::Fight); }
BENCHMARK(BM_NpcWorldWithNpcsOff)->Iterations(1200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ThirtyNpcsPatrolling)->Iterations(1200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ThirtyNpcsFighting)->Iterations(1200)->Unit(benchmark::kMicrosecond);

/// The bake of the bench level, as the scene's start does it (geometry gathered, mesh, crowd).
void BM_BakeBenchLevel(benchmark::State& state) {
    BenchWorld world("npc-bake");
    if (!OpenBench(state)) return;
    auto* surface = FindObjectOfType<kit::NavMeshSurface>();
    for (auto _ : state) surface->Bake();
    state.counters["polygons"] = surface->polygonCount;
    state.counters["triangles"] = surface->triangleCount;
}
BENCHMARK(BM_BakeBenchLevel)->Unit(benchmark::kMillisecond);

/// Recast alone over a 100 × 100 m ground with ten 6 × 4 × 6 m buildings, by cell size.
void BM_BakeTenBuildings(benchmark::State& state) {
    kit::NavGeometry g;
    auto box = [&g](Vector3 c, Vector3 half) {
        Vector3 corners[8];
        for (int i = 0; i < 8; ++i)
            corners[i] = c + Vector3{(i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z};
        g.AddBox(corners);
    };
    box({0, -0.5f, 0}, {50, 0.5f, 50});
    for (int i = 0; i < 10; ++i) {
        const float a = 0.628f * static_cast<float>(i);
        box({30 * std::sin(a), 2, 30 * std::cos(a)}, {3, 2, 3});
    }
    kit::NavBakeSettings s;
    s.cellSize = static_cast<float>(state.range(0)) / 100.0f;
    int polygons = 0;
    for (auto _ : state) {
        kit::NavMeshData data = kit::BakeNavMesh(g, s);
        polygons = data.polygons;
        data.Free();
    }
    state.counters["polygons"] = polygons;
}
BENCHMARK(BM_BakeTenBuildings)->Arg(15)->Arg(20)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
