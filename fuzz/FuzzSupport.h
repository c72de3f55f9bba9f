#pragma once
// What the harnesses share: a scratch folder on a memory file system where there is one, and an
// assets folder that is the real one with a few files of the harness's own.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/engine/Assets.h"

namespace fuzz {

namespace fs = std::filesystem;

inline fs::path Scratch(std::string_view name) {
    std::error_code ec;
    const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    fs::path dir = base / ("longshot-fuzz-" + std::string(name) + "-" + std::to_string(getpid()));
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    return dir;
}

inline void WriteFile(const fs::path& p, std::string_view bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string_view Text(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

/// An assets folder under dir whose entries link to the real assets, with an empty prefabs/ of
/// links too, so a harness can add files of its own beside the real ones.
inline fs::path LinkedAssets(const fs::path& dir) {
    const fs::path real = fs::path(LONGSHOT_SOURCE_DIR) / "assets";
    const fs::path assets = dir / "assets";
    fs::create_directories(assets / "prefabs");
    for (const auto& e : fs::directory_iterator(real))
        if (e.path().filename() != "prefabs") fs::create_symlink(e.path(), assets / e.path().filename());
    for (const auto& e : fs::directory_iterator(real / "prefabs"))
        fs::create_symlink(e.path(), assets / "prefabs" / e.path().filename());
    return assets;
}

} // namespace fuzz
