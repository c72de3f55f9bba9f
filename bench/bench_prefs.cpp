// PlayerPrefs writes against a raw SQLite upsert with the same durability, and cached reads.
// Files go under $LONGSHOT_BENCH_DIR, or the system temp folder; fsync costs depend on that disk.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchFigures.h"
#include "platform/engine/PlayerPrefs.h"

namespace fs = std::filesystem;
using engine::PlayerPrefs;

namespace {

// Mean cost of one SetInt in microseconds, kept by PrefsSetInt so that RawSqliteUpsert can print
// both costs in one row. It stays 0 if PrefsSetInt did not run.
double gSetUs = 0;

// Returns a fresh, empty folder such as /tmp/longshot-bench-4242/raw, where 4242 is the process id
// that keeps concurrent runs apart. The emptying matters: the CREATE TABLE in RawSqliteUpsert
// fails if the table is already there.
fs::path BenchDir(const char* name) {
    const char* env = std::getenv("LONGSHOT_BENCH_DIR");
    fs::path dir = (env && *env ? fs::path(env) : fs::temp_directory_path()) /
                   ("longshot-bench-" + std::to_string(getpid())) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

void PrefsSetInt(benchmark::State& state) {
    const fs::path dir = BenchDir("prefs");
    if (!PlayerPrefs::Open(dir / "prefs.db")) {
        state.SkipWithError("could not open the database");
        return;
    }
    int32_t v = 0;
    const auto t0 = std::chrono::steady_clock::now();
    // Counting up makes every write differ from the stored value.
    for (auto _ : state) PlayerPrefs::SetInt("highscore", ++v);
    gSetUs = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() /
             static_cast<double>(state.iterations());
    PlayerPrefs::Close();
    // The parent is the folder of the whole process, so nothing of it stays on the disk.
    fs::remove_all(dir.parent_path());
}
// Waiting for the disk uses little CPU time. Sized by CPU time, the run would take far more
// iterations than it needs.
BENCHMARK(PrefsSetInt)->UseRealTime();

// The floor: one prepared INSERT OR REPLACE in autocommit, WAL + synchronous FULL, same table.
void RawSqliteUpsert(benchmark::State& state) {
    const fs::path dir = BenchDir("raw");
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    // The chain stops at the first failure, so sqlite3_errmsg describes the call that failed. The
    // message belongs to the connection and must be read before the close.
    if (sqlite3_open((dir / "raw.db").c_str(), &db) != SQLITE_OK ||
        sqlite3_exec(db,
                     "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                     "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL,"
                     " ivalue INTEGER, fvalue REAL, svalue TEXT)",
                     nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs(key, type, ivalue) VALUES('highscore', 1, ?1)", -1, &st,
                           nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(db));
        sqlite3_close(db);
        return;
    }
    int v = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        sqlite3_bind_int(st, 1, ++v);
        if (sqlite3_step(st) != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(db));
        // Without the reset, the next sqlite3_bind_int would be refused with SQLITE_MISUSE.
        sqlite3_reset(st);
    }
    const double rawUs = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() /
                         static_cast<double>(state.iterations());
    benchfig::Report("PlayerPrefs::SetInt, durable", gSetUs, "us", "report; raw SQLite " + benchfig::Number(rawUs) + " us");
    // The statement goes first: sqlite3_close answers SQLITE_BUSY and keeps the connection open
    // while one is left.
    sqlite3_finalize(st);
    sqlite3_close(db);
    fs::remove_all(dir.parent_path());
}
BENCHMARK(RawSqliteUpsert)->UseRealTime();

void PrefsGetInt(benchmark::State& state) {
    const fs::path dir = BenchDir("read");
    if (!PlayerPrefs::Open(dir / "prefs.db")) {
        state.SkipWithError("could not open the database");
        return;
    }
    // Stores level0 to level199 before the clock starts, so the timed key exists and has 199
    // neighbours.
    for (int i = 0; i < 200; ++i) PlayerPrefs::SetInt("level" + std::to_string(i), i);
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(PlayerPrefs::GetInt("level117"));
    benchfig::Report("PlayerPrefs::GetInt, cached",
                     std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() /
                         static_cast<double>(state.iterations()),
                     "ns");
    PlayerPrefs::Close();
    fs::remove_all(dir.parent_path());
}
BENCHMARK(PrefsGetInt);

} // namespace

LONGSHOT_BENCH_MAIN("bench_prefs")
