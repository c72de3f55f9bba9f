// The crash-kill test. Plays Mountain wins and rifle purchases headless on one data folder, as a
// player does over many sessions, and SIGKILLs the game at random moments and just before each of
// its writes to the preference database (through the preloaded kill_at_write library). After every
// kill the store must pass PRAGMA integrity_check and hold exactly the progress from before the
// decision or exactly the progress after it: coins, unlocks and rifles never go backwards, and no
// win or purchase is half written.
//
// Purchases do not exist in the game yet; one is driven the way the shop will make it: the rifle's
// key and the coins less its price, written in one preference batch by an automation script.
//
//   crash_kill --game BIN --assets DIR --shim LIB [--kills N] [--seed S] [--work DIR]
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The keys the game's decisions write; everything else (sound switches, language) may come and go.
const std::vector<std::string> kDecisionKeys = {"totalCoins", "lastLevelUnlock", "gun1", "gun2", "gun3"};
constexpr int kLastLevel = 15;  // the bot below wins Mountain levels 1 to 15
constexpr int kPrices[] = {0, 1500, 3000, 6000};

using State = std::map<std::string, long long>;  // absent keys are missing

std::string Show(const State& s) {
    std::string out;
    for (const auto& k : kDecisionKeys) {
        auto it = s.find(k);
        out += (out.empty() ? "" : " ") + k + "=" + (it == s.end() ? "absent" : std::to_string(it->second));
    }
    return out;
}

long long Get(const State& s, const std::string& k, long long dflt = 0) {
    auto it = s.find(k);
    return it == s.end() ? dflt : it->second;
}

// Opens the store as the game would (a leftover WAL is recovered), checks it and reads the decision keys.
bool ReadState(const fs::path& dir, State& out, std::string& err) {
    out.clear();
    const fs::path file = dir / "prefs.db";
    if (!fs::exists(file)) return true;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        err = "cannot open " + file.string() + ": " + sqlite3_errmsg(db);
        sqlite3_close(db);
        return false;
    }
    sqlite3_stmt* st = nullptr;
    std::string check;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) check += reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
    }
    if (check != "ok") {
        err = "PRAGMA integrity_check: " + (check.empty() ? std::string(sqlite3_errmsg(db)) : check);
        sqlite3_close(db);
        return false;
    }
    if (sqlite3_prepare_v2(db, "SELECT key, type, ivalue FROM prefs", -1, &st, nullptr) != SQLITE_OK) {
        err = std::string("cannot read the prefs table: ") + sqlite3_errmsg(db);
        sqlite3_close(db);
        return false;
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::string key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        if (sqlite3_column_int(st, 1) == 1) out[key] = sqlite3_column_int64(st, 2);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    for (auto it = out.begin(); it != out.end();)
        it = std::find(kDecisionKeys.begin(), kDecisionKeys.end(), it->first) == kDecisionKeys.end() ? out.erase(it)
                                                                                                      : std::next(it);
    return true;
}

struct Options {
    std::string game, assets, shim;
    int kills = 50;
    unsigned seed = 0;
    fs::path work;
};

struct Outcome {
    bool killed = false;
    int status = -1;  // exit status when not killed
    double seconds = 0;
    std::string out;
    long writes = -1;  // counted writes, when asked
};

// Runs the game on a script with the shim preloaded; kills it at a write or after a delay.
Outcome RunGame(const Options& o, const fs::path& dataDir, const fs::path& script, std::optional<long> killAtWrite,
                std::optional<double> killAfter, bool countWrites) {
    const fs::path outFile = o.work / "game.out", countFile = o.work / "writes.count";
    fs::remove(countFile);
    std::cout.flush();  // or the child inherits what is still buffered
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("LD_PRELOAD", o.shim.c_str(), 1);
        if (killAtWrite) setenv("LONGSHOT_KILL_AT", std::to_string(*killAtWrite).c_str(), 1);
        if (countWrites) setenv("LONGSHOT_WRITE_COUNT", countFile.c_str(), 1);
        if (!freopen(outFile.c_str(), "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(126);
        const std::string dir = dataDir.string(), scriptPath = script.string();
        execl(o.game.c_str(), o.game.c_str(), "--headless", "--seed", "1", "--assets", o.assets.c_str(), "--data-dir",
              dir.c_str(), "--script", scriptPath.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    if (killAfter) {
        std::this_thread::sleep_for(std::chrono::duration<double>(*killAfter));
        kill(pid, SIGKILL);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    Outcome r;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(outFile);
    r.out.assign(std::istreambuf_iterator<char>(in), {});
    if (countWrites) {
        std::ifstream c(countFile);
        c >> r.writes;
    }
    return r;
}

// What the Mountain bot does to win level `level` (1-based): scope up, and shoot the nearest
// soldier until none is left; the rifle reloads by itself after every fifth shot.
std::string WinScript(int level) {
    std::ostringstream s;
    s << "set Constants.modeSelected Mountain\n"
      << "set Constants.mountainLevelSelected " << level - 1 << "\n"
      << "set Constants.levelSelected " << level - 1 << "\n"
      << "load GamePlay\nwait 2.5\npress zoom\nwait 0.5\n";
    for (int shot = 1; shot <= 24; ++shot)
        s << (shot % 5 == 1 && shot > 1 ? "wait 3.5\n" : "wait 1.2\n")
          << "aim tag:Flesh\npress fire\nframes 2\nrelease fire\nframes 1\n";
    s << "release zoom\nwait 10.1\nexpect object.@SceneUIManager.gameCompleteDialogue.active == true\n";
    return s.str();
}

// What the shop will do: the rifle owned and its price paid, in one preference batch.
std::string PurchaseScript(int gun, long long coins) {
    std::ostringstream s;
    s << "prefs batch begin\nset prefs.int.gun" << gun << " 1\nset prefs.int.totalCoins " << coins - kPrices[gun]
      << "\nprefs batch end\n";
    return s.str();
}

const char* kCampaignStart =
    "prefs fresh\nset prefs.int.lastLevelUnlock 1\nset prefs.int.totalCoins 0\nset prefs.int.gun0 1\n"
    "set prefs.int.gun1 0\nset prefs.int.gun2 0\nset prefs.int.gun3 0\n";

struct Action {
    std::string name;
    std::string script;
    State expected;  // the decision keys it changes, and to what
};

std::optional<Action> NextAction(const State& s) {
    const long long coins = Get(s, "totalCoins");
    for (int gun = 1; gun <= 3; ++gun) {
        const std::string owned = "gun" + std::to_string(gun);
        if (Get(s, owned) == 0 && coins >= kPrices[gun])
            return Action{"buy " + owned, PurchaseScript(gun, coins), {{owned, 1}, {"totalCoins", coins - kPrices[gun]}}};
    }
    const long long level = Get(s, "lastLevelUnlock");
    if (level >= 1 && level <= kLastLevel)
        return Action{"win level " + std::to_string(level), WinScript(static_cast<int>(level)),
                      {{"lastLevelUnlock", level + 1}}};
    return std::nullopt;
}

void WriteFile(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::trunc) << text;
}

void CopyStore(const fs::path& from, const fs::path& to) {
    fs::remove_all(to);
    fs::create_directories(to);
    for (const char* name : {"prefs.db", "prefs.db-wal"})
        if (fs::exists(from / name)) fs::copy_file(from / name, to / name);
}

int Usage() {
    std::cerr << "usage: crash_kill --game BIN --assets DIR --shim LIB [--kills N] [--seed S] [--work DIR]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    o.seed = static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count() % 1000000);
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i], v = argv[i + 1];
        if (a == "--game") o.game = v;
        else if (a == "--assets") o.assets = v;
        else if (a == "--shim") o.shim = v;
        else if (a == "--kills") o.kills = std::atoi(v.c_str());
        else if (a == "--seed") o.seed = static_cast<unsigned>(std::strtoul(v.c_str(), nullptr, 10));
        else if (a == "--work") o.work = v;
        else return Usage();
    }
    if (argc % 2 == 0 || o.game.empty() || o.assets.empty() || o.shim.empty() || o.kills < 1) return Usage();
    const bool ownWork = o.work.empty();
    if (ownWork) {
        std::string pattern = (fs::temp_directory_path() / "longshot-crash-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return Usage();
        o.work = pattern;
    }
    fs::create_directories(o.work);
    o.game = fs::absolute(o.game).string();
    o.shim = fs::absolute(o.shim).string();
    std::mt19937 rng(o.seed);
    std::cout << "crash-kill: seed " << o.seed << ", " << o.kills << " kills, work folder " << o.work.string() << "\n";

    const fs::path data = o.work / "data", reference = o.work / "reference", script = o.work / "action.script";
    auto fail = [&](const std::string& why) {
        std::cout << "crash-kill: FAILED: " << why << "\n(seed " << o.seed << "; the data is kept in "
                  << o.work.string() << ")\n";
        return 1;
    };
    auto startCampaign = [&]() -> std::string {
        fs::remove_all(data);
        WriteFile(script, kCampaignStart);
        Outcome r = RunGame(o, data, script, std::nullopt, std::nullopt, false);
        return r.status == 0 ? "" : "the campaign's set-up script failed:\n" + r.out;
    };
    if (auto err = startCampaign(); !err.empty()) return fail(err);

    int kills = 0, atWrite = 0, atRandom = 0, landedAfter = 0, wins = 0, purchases = 0, campaigns = 1;
    long mostWrites = 0;
    const fs::path trial = o.work / "trial";
    // After a kill the store holds the progress from before the decision or from after it, whole.
    auto check = [&](const fs::path& dir, const std::string& what, const State& before, const State& after,
                     bool& landed) -> std::string {
        State now;
        std::string err;
        if (!ReadState(dir, now, err)) return what + ": " + err;
        landed = now == after;
        if (!landed && now != before)
            return what + " left a half-written decision:\n  before: " + Show(before) + "\n  after:  " + Show(after) +
                   "\n  found:  " + Show(now);
        return "";
    };
    while (kills < o.kills) {
        State before, after;
        std::string err;
        if (!ReadState(data, before, err)) return fail("before a run: " + err);
        std::optional<Action> action = NextAction(before);
        if (!action) {
            ++campaigns;
            if (auto e = startCampaign(); !e.empty()) return fail(e);
            continue;
        }
        WriteFile(script, action->script);
        // The decision played through on a copy, unkilled: what "after" looks like, and how many
        // writes there are to kill at.
        CopyStore(data, reference);
        Outcome ref = RunGame(o, reference, script, std::nullopt, std::nullopt, true);
        // The bot's spare shots at a cleared level are script errors (status 1), nothing worse.
        if (ref.status != 0 && ref.status != 1) return fail(action->name + ": the unkilled run failed:\n" + ref.out);
        if (ref.out.find("PlayerPrefs:") != std::string::npos)
            return fail(action->name + ": the store did not open cleanly after the last kill:\n" + ref.out);
        if (!ReadState(reference, after, err)) return fail(action->name + ", unkilled: " + err);
        for (const auto& [k, v] : action->expected)
            if (Get(after, k, -1) != v)
                return fail(action->name + " did not save " + k + " = " + std::to_string(v) + "; unkilled it saved " +
                            Show(after) + "\n" + ref.out);
        if (action->name.starts_with("win") && Get(after, "totalCoins") <= Get(before, "totalCoins"))
            return fail(action->name + " paid no coins: " + Show(after));
        mostWrites = std::max(mostWrites, ref.writes);

        const fs::path snapshot = o.work / "before";
        CopyStore(data, snapshot);

        // At random moments, on the player's own store, until the decision has been saved.
        for (int attempt = 0;; ++attempt) {
            const bool last = attempt == 5 || kills >= o.kills;  // then let it finish
            const double delay = std::uniform_real_distribution<double>(0, ref.seconds * 1.05)(rng);
            Outcome r = RunGame(o, data, script, std::nullopt, last ? std::nullopt : std::optional<double>(delay), false);
            if (!r.killed && r.status != 0 && r.status != 1) return fail(action->name + ": the run failed:\n" + r.out);
            if (r.killed) {
                ++kills;
                ++atRandom;
            }
            bool landed = false;
            const std::string what = action->name + (r.killed ? " killed after " + std::to_string(delay) + " s" : "");
            if (auto e = check(data, what, before, after, landed); !e.empty()) return fail(e);
            if (landed) {
                if (r.killed) ++landedAfter;
                ++(action->name.starts_with("buy") ? purchases : wins);
                break;
            }
            if (last) return fail(action->name + " ran to its end and saved nothing");
        }

        // At the moment of each write: every write and sync of the run, each on a copy of the store
        // as it was before the decision.
        for (long k = 1; k <= ref.writes && kills < o.kills; ++k) {
            CopyStore(snapshot, trial);
            Outcome r = RunGame(o, trial, script, k, std::nullopt, false);
            if (!r.killed)
                return fail(action->name + ": not killed at write " + std::to_string(k) + " of " +
                            std::to_string(ref.writes));
            ++kills;
            ++atWrite;
            bool landed = false;
            if (auto e = check(trial, action->name + " killed at write " + std::to_string(k), before, after, landed);
                !e.empty())
                return fail(e);
            if (landed) ++landedAfter;
        }
    }
    std::cout << "crash-kill: " << kills << " kills (" << atWrite << " at a write, up to " << mostWrites
              << " writes a run; " << atRandom << " at random moments; " << landedAfter
              << " after the decision was saved), " << wins << " wins and " << purchases << " purchases saved whole over "
              << campaigns << " campaign(s); the store passed its integrity check after every kill\n";
    if (ownWork) fs::remove_all(o.work);
    return 0;
}
