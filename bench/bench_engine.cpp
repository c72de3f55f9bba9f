// Engine core: callback dispatch, scene loading and heap traffic of a steady frame.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>

#include "platform/engine/Assets.h"
#include "platform/engine/Codecs.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"

#include "AllocationCounter.h"
#include "BenchFigures.h"

using namespace engine;

namespace benchgame {

// Update is one multiply and add, so timing many of these measures the cost of reaching each
// behaviour rather than work done inside it.
class Spinner : public Behaviour {
    ENGINE_COMPONENT(Spinner, Behaviour)
public:
    float speed = 90;
    float angle = 0;
    // Filled from the scene file by object name, which gives the loader a reference to resolve for
    // every child object.
    Ref<GameObject> target;
    void Update() override { angle += speed * Time::deltaTime; }
};

// Gives a steady frame something to do: LateUpdate turns the transform every frame, and the
// routine moves it about four times a second.
class Pulser : public Behaviour {
    ENGINE_COMPONENT(Pulser, Behaviour)
public:
    int beats = 0;
    void Start() override { StartCoroutine("Beat", Beat()); }
    // Loops without end. At 1/60 s a frame the 0.25 s wait spans about 15 frames, so most frames
    // only carry the waiting routine along.
    Routine Beat() {
        while (true) {
            co_await Wait{0.25};
            ++beats;
            transform().SetLocalPosition(transform().localPosition() + Vector3(0, 0.01f, 0));
        }
    }
    void LateUpdate() override { transform().Rotate(Vector3(0, 1, 0)); }
};

// The quoted names are the keys WriteBigScene puts in its JSON ("speed", "target"); change them in
// both places together.
ENGINE_REGISTER(Spinner) {
    c.field("speed", &Spinner::speed, "degrees/s").field("angle", &Spinner::angle).field("target", &Spinner::target);
}
ENGINE_REGISTER(Pulser) { c.field("beats", &Pulser::beats); }

} // namespace benchgame

namespace {

// Run at both ends of each benchmark, so objects and clock time from one don't weigh on the next.
void ResetWorld() {
    World::Get().Reset();
    Engine::ResetClocks();
}

void BM_UpdateDispatch(benchmark::State& state) {
    ResetWorld();
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) CreateGameObject("s")->AddComponent<benchgame::Spinner>();
    // One whole frame first, so that start-up work falls outside the timed loop.
    Engine::Frame(1.0 / 60);  // Start
    // The loop calls RunUpdate directly instead of Engine::Frame, so the time step Spinner
    // multiplies by is set by hand.
    Time::deltaTime = 1.0f / 60;
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) World::Get().RunUpdate();
    benchfig::Report("Update dispatch, per behaviour",
                     std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() /
                         (static_cast<double>(state.iterations()) * n),
                     "ns");
    // Rate with invert yields seconds per update, not a count of nanoseconds; the console adds the
    // suffix, so 5e-9 shows as 5n.
    state.counters["ns_per_behaviour"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    ResetWorld();
}
BENCHMARK(BM_UpdateDispatch)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Writes Big.json and returns its folder. For 2000 objects that is 200 parents with nine children
// each. The stream closes on return, so the file is complete before the caller loads it.
std::filesystem::path WriteBigScene(int objects) {
    auto dir = std::filesystem::temp_directory_path() / "longshot-bench-scenes";
    std::filesystem::create_directories(dir);
    std::ofstream out(dir / "Big.json");
    out << "{\"objects\": [";
    for (int i = 0; i < objects; ++i) {
        if (i) out << ",";
        // Groups of ten: a parent with nine children, each child pointing at its parent.
        if (i % 10 == 0) {
            out << "{\"name\": \"G" << i << "\", \"position\": [" << i << ",0,0], \"components\": [{\"type\": \"Spinner\", "
                << "\"speed\": 45}], \"children\": [";
            // The second bound keeps the total exact when it isn't a multiple of ten: with 25
            // objects, G20 gets four children.
            for (int k = 1; k < 10 && i + k < objects; ++k) {
                if (k > 1) out << ",";
                out << "{\"name\": \"C" << k << "\", \"position\": [0," << k << ",0], \"rotation\": [0," << k * 10
                    << ",0], \"components\": [{\"type\": \"Spinner\", \"target\": \"G" << i << "\"}]}";
            }
            out << "]}";
            // Skips the children just written; with the loop's own increment, i goes from 0 to 9
            // to 10, the next parent.
            i += 9;
        }
    }
    out << "]}";
    return dir;
}

// The scene is written once, before the clock starts; each iteration then loads it by name through
// the registered folder.
void BM_LoadScene2000(benchmark::State& state) {
    ResetWorld();
    auto dir = WriteBigScene(2000);
    Assets::ClearSceneFolders();
    Assets::AddSceneFolder(dir);
    std::string err;
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (!SceneManager::LoadSceneNow("Big", err)) {
            state.SkipWithError(err.c_str());
            break;
        }
    }
    benchfig::Report("scene of 2,000 objects loaded",
                     std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() /
                         static_cast<double>(state.iterations()),
                     "ms");
    state.counters["objects"] = static_cast<double>(World::Get().objectCount());
    ResetWorld();
    Assets::ClearSceneFolders();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadScene2000)->Unit(benchmark::kMillisecond);

// Builds 200 parent and child pairs, runs them until warm, then averages heap allocations over all
// measured frames. With a target of 0, even one allocation every 15 frames (0.067 a frame) misses.
void BM_SteadyFrameAllocations(benchmark::State& state) {
    ResetWorld();
    for (int i = 0; i < 200; ++i) {
        GameObject* g = CreateGameObject("p");
        g->AddComponent<benchgame::Pulser>();
        g->AddComponent<benchgame::Spinner>();
        GameObject* child = CreateGameObject("child");
        child->transform().SetParent(&g->transform());
        child->AddComponent<benchgame::Spinner>();
    }
    // 120 frames are two seconds, enough for about eight beats of each routine, so their
    // resumptions are warmed up too.
    for (int i = 0; i < 120; ++i) Engine::Frame(1.0 / 60);  // warm-up: starts, routine frames, capacities
    long long frames = 0;
    const long long before = gAllocations.load();
    for (auto _ : state) {
        Engine::Frame(1.0 / 60);
        ++frames;
    }
    // Taken before the counters and figures below are filled in, since those allocate and would be
    // counted as the engine's.
    const long long allocations = gAllocations.load() - before;
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
    benchfig::Add("engine frame, 200 objects with routines: allocations per frame", state.counters["allocs_per_frame"],
                  "per frame", benchfig::Goal::AtMost, 0);
    ResetWorld();
}
BENCHMARK(BM_SteadyFrameAllocations)->Unit(benchmark::kMicrosecond);

} // namespace

LONGSHOT_BENCH_MAIN("bench_engine")
