// Settings files: loaded as the defaults and merged as a user's file, then read the way the game
// reads them.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "platform/engine/Settings.h"

namespace {
fuzz::fs::path file;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    file = fuzz::Scratch("settings") / "settings.json";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using engine::Settings;
    fuzz::WriteFile(file, fuzz::Text(data, size));
    std::string err;
    Settings::LoadDefaults(file, err);
    Settings::MergeFile(file, err);
    Settings::Set("dataFolder", "/tmp/x");
    Settings::Set("level", 3);
    for (const char* key : {"applicationIdentifier", "links.store", "ads.banner.High", "remoteConfig.source",
                            "screenshotFolder", "level", "a.b.c", ""}) {
        (void)Settings::GetString(key);
        (void)Settings::GetInt(key, -1);
        (void)Settings::GetDouble(key, -1);
        (void)Settings::GetBool(key, false);
        (void)Settings::Has(key);
    }
    Settings::Clear();
    return 0;
}
