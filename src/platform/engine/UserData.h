#pragma once
// Where the player's data lives (preferences database, analytics log, screenshots).
#include <filesystem>

namespace engine {

class UserData {
public:
    /// $XDG_DATA_HOME/longshot, or ~/.local/share/longshot when that is unset or relative.
    static std::filesystem::path DefaultDataDir();
    /// The folder in use; DefaultDataDir() until SetDataDir is called (e.g. by --data-dir).
    static std::filesystem::path DataDir();
    /// An empty path goes back to DefaultDataDir().
    static void SetDataDir(const std::filesystem::path& dir);
};

} // namespace engine
