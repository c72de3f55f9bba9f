// Physics::Raycast against a raw Bullet rayTest on the same world, over the same rays, for
// scenes of 100, 1,000 and 10,000 static boxes scattered in a level-sized volume.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "BenchFigures.h"
#include "platform/engine/Collider.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"

using namespace engine;

namespace {

// One ray to cast. The direction has unit length, so multiplying it by kRange gives the full ray.
struct Shot {
    Vector3 origin, direction;
};

// Both benchmarks cast this far; with different lengths their times could not be compared.
constexpr float kRange = 400.0f;

// Nanoseconds per cast from the last run of Ours, read by RawBullet for its comparison. This is
// why Ours has to run first at each size.
double gOursNs = 0;

// Reads the clock itself, so call it straight after the loop: any work in between would count as
// part of the casts.
double NsPerIteration(std::chrono::steady_clock::time_point t0, const benchmark::State& state) {
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() /
           static_cast<double>(state.iterations());
}

/// Builds the scene once per size; each pair of benchmarks below shares it.
const std::vector<Shot>& Scene(int boxes) {
    // No scene has -1 boxes, so the first call always builds.
    static int built = -1;
    static std::vector<Shot> shots;
    if (built == boxes) return shots;
    World::Get().Reset();
    Physics::Reset();
    // The fixed seed gives the same boxes and rays on every run of one build. The braced lists
    // below are evaluated left to right, which keeps the order of the draws defined.
    std::mt19937 rng(20240611);
    std::uniform_real_distribution<float> x(-150, 150), y(0, 40), size(0.5f, 4), angle(0, 360);
    for (int i = 0; i < boxes; ++i) {
        GameObject* g = World::Get().CreateGameObject("box");
        g->transform().SetPosition({x(rng), y(rng), x(rng)});
        g->transform().SetEulerAngles({0, angle(rng), 0});
        g->AddComponent<BoxCollider>()->size = {size(rng), size(rng), size(rng)};
    }
    shots.clear();
    // A power of two, so that the index can wrap with a mask: shot 1024 & 1023 is shot 0 again.
    for (int i = 0; i < 1024; ++i) {
        const Vector3 from{x(rng), y(rng), x(rng)}, to{x(rng), y(rng), x(rng)};
        shots.push_back({from, (to - from).normalized()});
    }
    Physics::NativeWorldForBenchmarks();  // builds the colliders
    built = boxes;
    return shots;
}

void Ours(benchmark::State& state) {
    const auto& shots = Scene(static_cast<int>(state.range(0)));
    size_t i = 0, hits = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const Shot& s = shots[i++ & 1023];
        RaycastHit hit;
        hits += Physics::Raycast(s.origin, s.direction, hit, kRange, Physics::DefaultRaycastLayers);
        benchmark::DoNotOptimize(hit);
    }
    gOursNs = NsPerIteration(t0, state);
    state.counters["hitRate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}

void RawBullet(benchmark::State& state) {
    const auto& shots = Scene(static_cast<int>(state.range(0)));
    btDiscreteDynamicsWorld& world = Physics::NativeWorldForBenchmarks();
    size_t i = 0, hits = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const Shot& s = shots[i++ & 1023];
        // Bullet wants an end point, not a direction and a length: from (0, 10, 0) along (1, 0, 0)
        // the ray ends at (400, 10, 0).
        const Vector3 end = s.origin + s.direction * kRange;
        const btVector3 from(s.origin.x, s.origin.y, s.origin.z), to(end.x, end.y, end.z);
        // Needs to be new for each ray. It remembers the closest hit fraction so far, and a reused
        // one would drop hits farther away than an earlier ray's.
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        world.rayTest(from, to, cb);
        hits += cb.hasHit();
        benchmark::DoNotOptimize(cb.m_hitPointWorld);
    }
    const double raw = NsPerIteration(t0, state);
    const std::string boxes = std::to_string(state.range(0));
    // The limit moves with the raw time just measured: 400 ns raw allows 500 ns for
    // Physics::Raycast.
    benchfig::Add("Physics::Raycast, " + boxes + " boxes", gOursNs, "ns", benchfig::Goal::AtMost, 1.25 * raw,
                  "<= 1.25 x raw Bullet (" + benchfig::Number(raw) + " ns)");
    state.counters["hitRate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}

} // namespace

// Pairs in order, so each pair runs on one built scene.
BENCHMARK(Ours)->Arg(100);
BENCHMARK(RawBullet)->Arg(100);
BENCHMARK(Ours)->Arg(1000);
BENCHMARK(RawBullet)->Arg(1000);
BENCHMARK(Ours)->Arg(10000);
BENCHMARK(RawBullet)->Arg(10000);

LONGSHOT_BENCH_MAIN("bench_raycast")
