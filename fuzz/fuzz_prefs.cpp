// The preference store's open and salvage: the input is the bytes of a prefs.db file. Opening it
// checks it, moves it aside and salvages it when it is damaged, or leaves it alone; the store must
// then read and write as always.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "platform/engine/PlayerPrefs.h"

namespace {
fuzz::fs::path dir;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    dir = fuzz::Scratch("prefs");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using engine::PlayerPrefs;
    std::error_code ec;
    for (const auto& e : fuzz::fs::directory_iterator(dir, ec)) fuzz::fs::remove_all(e.path(), ec);
    const fuzz::fs::path file = dir / "prefs.db";
    fuzz::WriteFile(file, fuzz::Text(data, size));
    PlayerPrefs::Open(file);
    (void)PlayerPrefs::GetInt("totalCoins");
    (void)PlayerPrefs::GetString("Language");
    (void)PlayerPrefs::GetFloat("ExitHour");
    {
        PlayerPrefs::Batch win;
        PlayerPrefs::SetInt("totalCoins", 1200);
        PlayerPrefs::SetInt("lastLevelUnlock", 2);
    }
    PlayerPrefs::SetString("Language", "English");
    PlayerPrefs::DeleteKey("gun1");
    PlayerPrefs::Close();
    return 0;
}
