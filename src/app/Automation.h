#pragma once
// The headless automation driver: runs a script of the language in AUTOMATION.md against the real
// engine and game, printing one line per happening and per check, and the tally last.
//
// One addition to that language, for scripts run by ctest with only --script and --assets: a comment
// among the script's leading comments of the form
//   # scenes: ../fixtures/scenes
// adds a scene folder (relative to the script file's folder), as --scenes does.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Debug.h"

namespace app {

struct RunOptions {
    uint32_t seed = 1;
    /// User data folder; empty means a fresh temporary folder, removed afterwards.
    std::filesystem::path dataDir;
    double dt = 1.0 / 60.0;  // real seconds per frame
    /// Extra folders searched for scenes, before assets/scenes.
    std::vector<std::filesystem::path> sceneFolders;
    /// Folder that "# scenes:" lines are relative to; empty means the working directory.
    std::filesystem::path scriptDir;
    /// Windowed runs: shows each frame after it has run, and saves the current frame as a PNG
    /// (false with err when it could not). Null in headless runs.
    std::function<void()> afterFrame;
    std::function<bool(const std::filesystem::path& file, std::string& err)> screenshot;
    /// Windowed runs: resizes the window to width x height pixels (false with err when it could not).
    /// Null in headless runs, where `window` sets the simulated screen's size.
    std::function<bool(int width, int height, std::string& err)> resize;
    /// Console lines written before the script ran (opening the window reads input.json); printed
    /// and collected first, as if logged when the script started.
    std::vector<std::pair<engine::LogLevel, std::string>> earlyLog;
};

/// Where the wall clocks of every automation run start unless the script sets them:
/// 2024-01-01T00:00:00 UTC, with local time equal to UTC, so runs repeat on any machine.
inline constexpr double kAutomationClockStart = 1704067200.0;

/// Runs the script on a freshly reset engine and returns the exit status: 0 when nothing failed, else 1.
/// Everything the run prints goes to out; the engine is reset again afterwards.
int RunScript(const std::string& scriptText, const RunOptions& options, std::ostream& out);

} // namespace app
