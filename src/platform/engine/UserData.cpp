/*
 * Works out the data folder afresh on each request: the folder set by SetDataDir wins, then an
 * absolute XDG_DATA_HOME, then a path under the home directory. Only the set folder is remembered,
 * and no folder is created here.
 */
#include "platform/engine/UserData.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace engine {

namespace {
// Built on first use, so static initialisers elsewhere can call it.
std::filesystem::path& ChosenDir() {
    static std::filesystem::path dir;
    return dir;
}

// An empty HOME counts as unset; the error_code overload keeps a failed current_path from
// throwing.
std::filesystem::path HomeDir() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
    std::error_code ec;
    std::filesystem::path here = std::filesystem::current_path(ec);
    return ec ? std::filesystem::path("/tmp") : here;
}
} // namespace

std::filesystem::path UserData::DefaultDataDir() {
    // The XDG rules say a relative XDG_DATA_HOME is invalid and must be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        std::filesystem::path base(xdg);
        if (base.is_absolute()) return base / "longshot";
    }
    return HomeDir() / ".local" / "share" / "longshot";
}

std::filesystem::path UserData::DataDir() {
    const auto& dir = ChosenDir();
    return dir.empty() ? DefaultDataDir() : dir;
}

void UserData::SetDataDir(const std::filesystem::path& dir) { ChosenDir() = dir; }

} // namespace engine
