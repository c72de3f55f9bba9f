// Game logic as players meet it, nothing drawn:
// - PlayedLevel: the busiest Mountain level (index 14, twenty soldiers) played to the win by the
//   level bot: scope up, a head shot every 1.2 s, ragdolls, the final-kill bullet, and the result
//   with its score counting up for three seconds.
//   Every frame is timed; the median and 95th percentile say what a frame costs, and the played
//   time over the time spent says how much faster than real time a headless run goes. Heap
//   allocations are counted per frame after the first seconds, apart for frames that make objects
//   (a ragdoll, a replacement soldier, the final-kill bullet) and the one that shows the result
//   (the win saved, its analytics line, the advert), which cannot avoid allocating.
// - FiringFrame: the same level held at its busiest: scope up, automatic fire, no one dying.
// - SphereCast: the player motor's ground cast from inside the player's own capsule, through
//   Physics::SphereCast beside raw Bullet's convexSweepTest on the same world.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "BenchFigures.h"
#include "BenchWorld.h"
#include "app/LevelBot.h"
#include "core/Constants.h"
#include "input/InputControl.h"
#include "mission/KitSlots.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Collider.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Random.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/engine/ui/Button.h"
#include "platform/kit/PlayerCharacter.h"
#include "weapon/WeaponBehavior.h"

using namespace engine;

namespace {

constexpr double kDt = 1.0 / 60;
constexpr int kLevel = 14;
constexpr double kWarmSeconds = 5;  // start-up, the first shots and pool growth

using Clock = std::chrono::steady_clock;

bool LoadLevel(benchmark::State& state) {
    game::InstallKitSlots();
    Assets::SetRoot(std::filesystem::path(LONGSHOT_SOURCE_DIR) / "assets");
    SceneLoader::ClearPrefabCache();
    Random::InitState(1);
    game::Constants::ResetToInitialValues();
    std::string err;
    if (!app::LoadMountainLevel(kLevel, err)) {
        state.SkipWithError(err.c_str());
        return false;
    }
    return true;
}

void BM_PlayedLevel(benchmark::State& state) {
    std::vector<double> frameMs, bulletMs, ownMs;
    double played = 0, spent = 0;
    Physics::measureBullet = true;
    Physics::bulletSeconds = 0;
    double bullet = 0;
    long long steadyFrames = 0, steadyAllocations = 0, makingFrames = 0, makingAllocations = 0, resultAllocations = 0;
    int kills = 0, total = 0;
    bool won = true;
    for (auto _ : state) {
        BenchWorld world("gameplay");
        if (!LoadLevel(state)) return;
        app::LevelBot bot;
        bot.afterResult = 3;
        double clock = 0;
        bool resultUp = false;
        while (!bot.finished() && clock < 120) {
            bot.BeforeFrame(kDt);
            const uint64_t made = World::Get().createdCount();
            const long long before = gAllocations.load(std::memory_order_relaxed);
            const double inBullet = Physics::bulletSeconds;
            const auto t0 = Clock::now();
            Engine::Frame(kDt);
            const double s = std::chrono::duration<double>(Clock::now() - t0).count();
            const long long allocations = gAllocations.load(std::memory_order_relaxed) - before;
            const double b = Physics::bulletSeconds - inBullet;
            bullet += b;
            bulletMs.push_back(b * 1e3);
            ownMs.push_back((s - b) * 1e3);
            clock += kDt;
            frameMs.push_back(s * 1e3);
            played += kDt;
            spent += s;
            const bool resultAppeared = app::LevelBot::ResultShown() && !resultUp;
            resultUp = app::LevelBot::ResultShown();
            if (clock < kWarmSeconds) continue;
            if (resultAppeared) {
                // Saving the win, its analytics line and the advert: once, at the end.
                resultAllocations += allocations;
            } else if (World::Get().createdCount() != made) {
                ++makingFrames;
                makingAllocations += allocations;
            } else {
                ++steadyFrames;
                steadyAllocations += allocations;
            }
        }
        if (!resultUp) resultAllocations = -1;
        kills += game::Constants::killCounter;
        total += game::Constants::totalEnemies;
        won = won && bot.won();
    }
    Physics::measureBullet = false;
    const double median = benchfig::Quantile(frameMs, 0.5), p95 = benchfig::Quantile(frameMs, 0.95);
    state.counters["median_ms"] = median;
    state.counters["p95_ms"] = p95;
    state.counters["frames"] = static_cast<double>(frameMs.size());
    state.counters["kills"] = kills;
    using benchfig::Goal;
    benchfig::Add("played level 14: median frame", median, "ms", Goal::AtMost, 0.03);
    benchfig::Report("played level 14: 95th percentile frame", p95, "ms");
    benchfig::Report("played level 14: median frame's time in Bullet's own calls", benchfig::Quantile(bulletMs, 0.5), "ms");
    benchfig::Report("played level 14: median frame's time outside Bullet", benchfig::Quantile(ownMs, 0.5), "ms");
    benchfig::Add("played level 14: times real time", spent > 0 ? played / spent : 0, "x", Goal::AtLeast, 1000);
    // Bullet's own calls alone (the step, the motor's sweeps, the shots' and the aim's rays): the
    // floor under the figure above, whatever the engine around them does.
    benchfig::Report("played level 14: times real time, Bullet's own calls alone", bullet > 0 ? played / bullet : 0, "x",
                     "report (" + benchfig::Number(1e6 * bullet / static_cast<double>(frameMs.size())) + " us a frame)");
    benchfig::Add("played level 14: kills of the level's total", total ? static_cast<double>(kills) / total : 0,
                  "of 1", Goal::AtLeast, won ? 1 : 2, won ? "all, and won" : "all, and won (it was lost)");
    benchfig::Add("played level 14: allocations per steady frame", steadyFrames ? static_cast<double>(steadyAllocations) / steadyFrames : 0,
                  "per frame", Goal::AtMost, 0);
    benchfig::Report("played level 14: allocations per frame that makes objects",
                     makingFrames ? static_cast<double>(makingAllocations) / makingFrames : 0, "per frame",
                     "report (" + std::to_string(makingFrames) + " such frames)");
    benchfig::Report("played level 14: allocations of the frame that shows the result", static_cast<double>(resultAllocations) / state.iterations(),
                     "once", "report (saving, analytics, advert)");
}
BENCHMARK(BM_PlayedLevel)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_FiringFrame(benchmark::State& state) {
    BenchWorld world("firing");
    if (!LoadLevel(state)) return;
    for (int i = 0; i < 180; ++i) Engine::Frame(kDt);  // past the rifle's start-up
    game::InputControl* input = game::InputControl::instance.get();
    if (!input) {
        state.SkipWithError("no InputControl in GamePlay");
        return;
    }
    input->Zoom(true);
    input->Fire(true);
    // The clip never runs dry, and no one dies: every frame stays the busiest kind.
    auto* weapon = FindObjectOfType<game::WeaponBehavior>(false);
    if (weapon) weapon->bulletsLeft = weapon->bulletsPerClip = weapon->bulletsToReload = 1 << 30;
    if (auto* player = FindObjectOfType<kit::PlayerCharacter>(false)) player->invulnerable = true;
    for (int i = 0; i < 120; ++i) Engine::Frame(kDt);

    std::vector<double> frameMs;
    frameMs.reserve(static_cast<size_t>(state.max_iterations));
    long long allocations = 0;
    for (auto _ : state) {
        const long long before = gAllocations.load(std::memory_order_relaxed);
        const auto t0 = Clock::now();
        Engine::Frame(kDt);
        const auto t1 = Clock::now();
        allocations += gAllocations.load(std::memory_order_relaxed) - before;
        frameMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    const double median = benchfig::Quantile(frameMs, 0.5);
    state.counters["median_ms"] = median;
    state.counters["kills"] = game::Constants::killCounter;
    benchfig::Report("firing frame, level 14, no one dying: median", median, "ms");
    benchfig::Report("firing frame, level 14, no one dying: 95th percentile", benchfig::Quantile(frameMs, 0.95), "ms");
    benchfig::Add("firing frame, level 14: allocations per frame",
                  static_cast<double>(allocations) / static_cast<double>(frameMs.size()), "per frame",
                  benchfig::Goal::AtMost, 0);
}
BENCHMARK(BM_FiringFrame)->Iterations(3000)->Unit(benchmark::kMicrosecond);

// Nothing to simulate: the level paused from its pause button (time stopped, the pause dialogue
// up); what is left is the fixed work of a frame.
void BM_PausedFrame(benchmark::State& state) {
    BenchWorld world("paused");
    if (!LoadLevel(state)) return;
    for (int i = 0; i < 240; ++i) Engine::Frame(kDt);
    GameObject* pause = GameObject::Find("Canvas/HUD/Pause");
    auto* button = pause ? pause->GetComponent<Button>() : nullptr;
    if (!button || !button->Click()) {
        state.SkipWithError("no Pause button to tap in GamePlay");
        return;
    }
    for (int i = 0; i < 60; ++i) Engine::Frame(kDt);
    std::vector<double> frameMs;
    frameMs.reserve(static_cast<size_t>(state.max_iterations));
    for (auto _ : state) {
        const auto t0 = Clock::now();
        Engine::Frame(kDt);
        frameMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    benchfig::Add("paused level 14: median frame", benchfig::Quantile(frameMs, 0.5), "ms", benchfig::Goal::AtMost, 0.01);
}
BENCHMARK(BM_PausedFrame)->Iterations(3000)->Unit(benchmark::kMicrosecond);

// ---- the motor's ground cast ----

struct CastSetup {
    Vector3 origin;
    float radius = 0.45f;
    float length = 0.5f;
    Transform* player = nullptr;
};

double gOursNs = 0, gRawNs = 0;

bool PrepareCast(benchmark::State& state, CastSetup& cast) {
    if (!LoadLevel(state)) return false;
    for (int i = 0; i < 60; ++i) Engine::Frame(kDt);
    GameObject* player = GameObject::Find("FPS Player");
    auto* capsule = player ? player->GetComponent<CapsuleCollider>() : nullptr;
    if (!capsule) {
        state.SkipWithError("no FPS Player with a capsule");
        return false;
    }
    // The lower sphere of the capsule, cast down as the motor does each physics step.
    const Bounds b = capsule->bounds();
    cast.radius = capsule->radius - 0.01f;
    cast.origin = b.center - Vector3(0, b.extents.y - capsule->radius, 0);
    cast.player = &player->transform();
    return true;
}

void BM_SphereCastOurs(benchmark::State& state) {
    BenchWorld world("cast");
    CastSetup cast;
    if (!PrepareCast(state, cast)) return;
    size_t hits = 0;
    const auto t0 = Clock::now();
    for (auto _ : state) {
        RaycastHit hit;
        hits += Physics::SphereCast(cast.origin, cast.radius, Vector3::down(), hit, cast.length,
                                    Physics::DefaultRaycastLayers, cast.player);
        benchmark::DoNotOptimize(hit);
    }
    gOursNs = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / static_cast<double>(state.iterations());
    state.counters["hit_rate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SphereCastOurs)->Iterations(20000);

/// The floor: Bullet's own sweep, told to pass the player's object.
struct SkipObject : btCollisionWorld::ClosestConvexResultCallback {
    const btCollisionObject* skip = nullptr;
    SkipObject(const btVector3& from, const btVector3& to) : ClosestConvexResultCallback(from, to) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return proxy->m_clientObject != skip && ClosestConvexResultCallback::needsCollision(proxy);
    }
};

void BM_SphereCastRawBullet(benchmark::State& state) {
    BenchWorld world("cast");
    CastSetup cast;
    if (!PrepareCast(state, cast)) return;
    btDiscreteDynamicsWorld& bw = Physics::NativeWorldForBenchmarks();
    // The player's capsule is the one object whose shape contains the cast's start.
    const btVector3 from(cast.origin.x, cast.origin.y, cast.origin.z);
    const btCollisionObject* self = nullptr;
    for (int i = 0; i < bw.getNumCollisionObjects(); ++i) {
        const btCollisionObject* o = bw.getCollisionObjectArray()[i];
        if (o->getCollisionShape()->getShapeType() == CAPSULE_SHAPE_PROXYTYPE) {
            btVector3 lo, hi;
            o->getCollisionShape()->getAabb(o->getWorldTransform(), lo, hi);
            if (from.x() >= lo.x() && from.x() <= hi.x() && from.y() >= lo.y() && from.y() <= hi.y() &&
                from.z() >= lo.z() && from.z() <= hi.z())
                self = o;
        }
    }
    btSphereShape sphere(cast.radius);
    const btTransform a(btQuaternion::getIdentity(), from);
    const btTransform b(btQuaternion::getIdentity(), from - btVector3(0, cast.length, 0));
    size_t hits = 0;
    const auto t0 = Clock::now();
    for (auto _ : state) {
        SkipObject cb(a.getOrigin(), b.getOrigin());
        cb.skip = self;
        bw.convexSweepTest(&sphere, a, b, cb);
        hits += cb.hasHit();
        benchmark::DoNotOptimize(cb.m_hitPointWorld);
    }
    gRawNs = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / static_cast<double>(state.iterations());
    state.counters["hit_rate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
    state.counters["found_self"] = self ? 1 : 0;
    benchfig::Report("sphere cast from inside the player, raw Bullet", gRawNs, "ns");
    benchfig::Add("sphere cast from inside the player, Physics::SphereCast", gOursNs, "ns", benchfig::Goal::AtMost,
                  1.5 * gRawNs, "<= 1.5 x raw Bullet (" + benchfig::Number(1.5 * gRawNs) + " ns)");
}
BENCHMARK(BM_SphereCastRawBullet)->Iterations(20000);

} // namespace

LONGSHOT_BENCH_MAIN("bench_gameplay")
