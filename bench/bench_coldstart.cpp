// Windowed cold start: the real game started as a player starts it (`longshot`, the first Mountain
// level, the audio device asked for) until its first frame is on the screen, in a fresh process
// each run. Software GL with Mesa's shader cache off, so every shader compiles as on a first start;
// a second figure has the cache warm. Needs a display (run under tests/scripts/with-xvfb.sh, as
// `make bench` does); without one it skips and says why.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchFigures.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kRuns = 9;

long long NowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

/// One start of the game; the milliseconds to its first frame, or a negative number with why.
double StartOnce(const fs::path& dataDir, const fs::path& cacheDir, bool cache, std::string& why) {
    int fds[2];
    if (pipe(fds) != 0) {
        why = "pipe failed";
        return -1;
    }
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string kv = *e;
        if (kv.starts_with("MESA_SHADER_CACHE") || kv.starts_with("LONGSHOT_STARTUP_PROBE=") ||
            kv.starts_with("LIBGL_ALWAYS_SOFTWARE=") || kv.starts_with("XDG_CACHE_HOME="))
            continue;
        env.push_back(kv);
    }
    env.push_back("LONGSHOT_STARTUP_PROBE=" + std::to_string(fds[1]));
    env.push_back("LIBGL_ALWAYS_SOFTWARE=1");
    env.push_back("XDG_CACHE_HOME=" + cacheDir.string());
    env.push_back(cache ? "MESA_SHADER_CACHE_DIR=" + (cacheDir / "mesa").string() : "MESA_SHADER_CACHE_DISABLE=true");
    std::vector<char*> envp;
    for (auto& kv : env) envp.push_back(kv.data());
    envp.push_back(nullptr);

    std::string binary = LONGSHOT_BINARY_PATH, assetsArg = "--assets", assets = std::string(LONGSHOT_SOURCE_DIR) + "/assets",
                dataArg = "--data-dir", data = dataDir.string();
    char* argv[] = {binary.data(), assetsArg.data(), assets.data(), dataArg.data(), data.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const long long t0 = NowNs();
    const int spawned = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        why = "cannot start " + binary;
        return -1;
    }
    std::string line;
    char buf[128];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) line.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);

    if (!line.starts_with("first-frame ")) {
        why = "the game showed no frame (no window with OpenGL ES 3.0?)";
        return -1;
    }
    return static_cast<double>(std::atoll(line.c_str() + 12) - t0) / 1e6;
}

void BM_ColdStartToFirstFrame(benchmark::State& state) {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    if (!(x && *x) && !(w && *w)) {
        state.SkipWithError("no display (DISPLAY and WAYLAND_DISPLAY unset); run under tests/scripts/with-xvfb.sh");
        benchfig::Skip("windowed cold start to first frame, no shader cache", "no display (needs Xvfb)");
        return;
    }
    const fs::path dir = fs::temp_directory_path() / ("longshot-bench-coldstart-" + std::to_string(getpid()));
    std::vector<double> cold, warm;
    std::string why;
    for (auto _ : state) {
        for (int i = 0; i < kRuns && why.empty(); ++i) {
            fs::remove_all(dir);
            fs::create_directories(dir / "data");
            fs::create_directories(dir / "cache");
            const double ms = StartOnce(dir / "data", dir / "cache", false, why);
            if (ms >= 0) cold.push_back(ms);
        }
        // The shader cache filled by one start, then used by the next ones.
        fs::remove_all(dir);
        for (int i = 0; i <= kRuns && why.empty(); ++i) {
            fs::create_directories(dir / "data");
            fs::create_directories(dir / "cache");  // Mesa makes only the last folder of its path
            const double ms = StartOnce(dir / "data", dir / "cache", true, why);
            if (ms >= 0 && i > 0) warm.push_back(ms);
        }
    }
    fs::remove_all(dir);
    if (!why.empty()) {
        state.SkipWithError(why.c_str());
        benchfig::Skip("windowed cold start to first frame, no shader cache", why);
        return;
    }
    const double coldMedian = benchfig::Quantile(cold, 0.5), warmMedian = benchfig::Quantile(warm, 0.5);
    state.counters["cold_ms"] = coldMedian;
    state.counters["warm_ms"] = warmMedian;
    benchfig::Add("windowed cold start to first frame, no shader cache", coldMedian / 1e3, "s", benchfig::Goal::AtMost, 0.3);
    benchfig::Report("windowed start to first frame, shader cache warm", warmMedian / 1e3, "s");
}
BENCHMARK(BM_ColdStartToFirstFrame)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

LONGSHOT_BENCH_MAIN("bench_coldstart")
