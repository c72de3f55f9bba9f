#pragma once
// The program's options (README "Options").
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct CommandLine {
    bool headless = false;
    std::optional<std::string> script;  // "-" reads standard input
    uint32_t seed = 1;
    std::string dataDir;
    std::string settingsFile;
    std::string assetsDir;
    std::vector<std::string> sceneFolders;
    std::optional<int> level;
    double dt = 1.0 / 60.0;
};

/// The longest real seconds a frame may last (--dt and the script's dt).
inline constexpr double kMaxFrameDelta = 1e6;

/// Why the system would refuse this path (empty, or past its length limits); empty when it is usable.
std::string PathProblem(std::string_view path);

/// Parses the options. Returns nullopt to go on; otherwise the exit status, with what there was to
/// say already printed: 0 after --help (on out), 2 after a bad option (one line on err).
std::optional<int> ParseCommandLine(int argc, const char* const* argv, CommandLine& cl, std::ostream& out,
                                    std::ostream& err);

} // namespace app
