// The soak: many Mountain missions in one process, as a long session plays them, through the same
// automation driver as `longshot --script`. Resident memory is read after every mission; from the
// 10th to the last it may grow by at most --limit-kb (1 MB).
//
//   longshot_soak [--assets DIR] [--missions N] [--limit-kb K]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "app/Automation.h"
#include "platform/backend/NullBackend.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Settings.h"

namespace {

constexpr int kLevels = 10;  // mission i plays level (i - 1) % 10 + 1, so missions 10 and 100 match
constexpr int kBaseline = 10;

long ResidentKb() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// One mission: the Mountain bot scopes up and shoots the nearest soldier until none is left, then
// the result dialogue pays out.
std::string Mission(int level) {
    std::ostringstream s;
    s << "set Constants.modeSelected Mountain\n"
      << "set Constants.mountainLevelSelected " << level - 1 << "\n"
      << "set Constants.levelSelected " << level - 1 << "\n"
      << "load GamePlay\nwait 2.5\npress zoom\nwait 0.5\n";
    for (int shot = 1; shot <= 20; ++shot)
        s << (shot % 5 == 1 && shot > 1 ? "wait 3.5\n" : "wait 1.2\n")
          << "aim tag:Flesh\npress fire\nframes 2\nrelease fire\nframes 1\n";
    s << "release zoom\nwait 10.1\nexpect object.@SceneUIManager.gameCompleteDialogue.active == true\n"
      << "clear\n"       // the driver's own record of console lines is not the game's memory
      << "get scene\n";  // the end of a mission, for the memory reading
    return s.str();
}

// Reads the driver's output line by line: counts missions and wins, and samples memory at each end.
class Watch : public std::streambuf {
public:
    std::vector<long> residentKb;  // after each mission
    int wins = 0;

protected:
    int overflow(int c) override {
        if (c == EOF) return 0;
        if (c != '\n') {
            line_ += static_cast<char>(c);
            return c;
        }
        if (line_.starts_with("ok expect object.@SceneUIManager.gameCompleteDialogue.active")) ++wins;
        if (line_.starts_with("value scene = ")) residentKb.push_back(ResidentKb());
        line_.clear();
        return c;
    }

private:
    std::string line_;
};

} // namespace

int main(int argc, char** argv) {
    std::string assets;
    int missions = 100;
    long limitKb = 1024;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i], v = argv[i + 1];
        if (a == "--assets") assets = v;
        else if (a == "--missions") missions = std::atoi(v.c_str());
        else if (a == "--limit-kb") limitKb = std::atol(v.c_str());
        else {
            std::cerr << "usage: longshot_soak [--assets DIR] [--missions N] [--limit-kb K]\n";
            return 2;
        }
    }
    if (missions <= kBaseline) {
        std::cerr << "longshot_soak: --missions must be above " << kBaseline << "\n";
        return 2;
    }
    if (!assets.empty()) engine::Assets::SetRoot(std::filesystem::absolute(assets));
    std::string err;
    if (!engine::Settings::LoadDefaults(engine::Assets::Root() / "settings.json", err)) {
        std::cerr << "longshot_soak: " << err << "\n";
        return 2;
    }
    std::string script = "prefs fresh\nset prefs.int.lastLevelUnlock 1\n";
    for (int i = 1; i <= missions; ++i) script += Mission((i - 1) % kLevels + 1);

    backend::NullBackend::Install();
    Watch watch;
    std::ostream out(&watch);
    app::RunOptions options;
    app::RunScript(script, options, out);
    out.flush();

    if (static_cast<int>(watch.residentKb.size()) != missions) {
        std::cerr << "longshot_soak: " << watch.residentKb.size() << " of " << missions << " missions ran\n";
        return 1;
    }
    for (int i = kBaseline; i <= missions; i += 10)
        std::cout << "after mission " << i << ": " << watch.residentKb[static_cast<size_t>(i - 1)] << " KB resident\n";
    const long base = watch.residentKb[kBaseline - 1], last = watch.residentKb.back();
    const long growth = last - base;
    std::cout << "soak: " << missions << " missions in one process, " << watch.wins << " won; resident memory "
              << base << " KB after mission " << kBaseline << ", " << last << " KB after mission " << missions << " ("
              << (growth >= 0 ? "+" : "") << growth << " KB; the limit is +" << limitKb << " KB)\n";
    if (watch.wins != missions) {
        std::cout << "soak: FAILED: the bot lost " << missions - watch.wins << " missions\n";
        return 1;
    }
    if (growth > limitKb) {
        std::cout << "soak: FAILED: resident memory grew by more than " << limitKb << " KB\n";
        return 1;
    }
    return 0;
}
