// Automation scripts: parsed and run by the real driver on the real engine and game, headless.
// Frame counts and waits are clipped so that one input runs in milliseconds, not hours.
#include <charconv>
#include <cstdint>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>

#include "FuzzSupport.h"
#include "app/Automation.h"
#include "platform/backend/NullBackend.h"
#include "platform/engine/Settings.h"

namespace {
fuzz::fs::path data;

// With no buffer set, each character written reaches overflow, and returning it rather than EOF
// keeps the stream in a good state, so the driver's output is formatted as usual and then thrown
// away.
struct NullBuffer : std::streambuf {
    int overflow(int c) override { return c; }
};

// "frames 100000" runs 60 frames; "wait 3600" waits 1 s; at most 600 frames in all.
std::string Clip(std::string_view text) {
    std::string out;
    long frames = 0;
    size_t lines = 0;
    // Blank and unknown lines count towards the 400 too. A last line without a newline is still
    // taken: end becomes text.size(), and at then lies past it, which ends the loop.
    for (size_t at = 0; at < text.size() && lines < 400; ++lines) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string line(text.substr(at, end - at));
        at = end + 1;
        const bool isFrames = line.starts_with("frames "), isWait = line.starts_with("wait ");
        if (isFrames || isWait) {
            double n = 0;
            const char* first = line.data() + (isFrames ? 7 : 5);
            std::from_chars(first, line.data() + line.size(), n);
            const double asFrames = isFrames ? n : n * 60;
            // Written as a negated test so that NaN, which from_chars accepts, is replaced as
            // well; n > 60 would let it through.
            if (!(asFrames <= 60)) line = isFrames ? "frames 60" : "wait 1";
            frames += asFrames <= 60 ? static_cast<long>(asFrames) : 60;
            // The line that passes the budget is dropped with all that follow: ten lines of
            // "frames 100000" add up to 600 and stay, an eleventh ends the script.
            if (frames > 600) break;
        }
        out += line + "\n";
    }
    return out;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    data = fuzz::Scratch("script");
    engine::Assets::SetRoot(fuzz::fs::path(LONGSHOT_SOURCE_DIR) / "assets");
    std::string err;
    engine::Settings::LoadDefaults(engine::Assets::Root() / "settings.json", err);
    backend::NullBackend::Install();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    std::error_code ec;
    // The database goes together with its SQLite side files, so no input starts with what an
    // earlier one stored.
    for (const char* name : {"prefs.db", "prefs.db-wal", "prefs.db-shm"}) fuzz::fs::remove(data / name, ec);
    NullBuffer sink;
    std::ostream out(&sink);
    app::RunOptions options;
    options.dataDir = data;
    options.sceneFolders = {fuzz::fs::path(LONGSHOT_SOURCE_DIR) / "tests/fixtures/scenes"};
    options.scriptDir = fuzz::fs::path(LONGSHOT_SOURCE_DIR) / "tests/scripts";
    app::RunScript(Clip(fuzz::Text(bytes, size)), options, out);
    return 0;
}
