#include "app/App.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>

#include "app/Automation.h"
#include "core/Constants.h"
#include "app/CommandLine.h"
#include "frontend/LevelSelectionController.h"
#include "mission/KitSlots.h"
#include "platform/backend/NullBackend.h"
#include "platform/backend/SdlBackend.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Debug.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Random.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/ScreenCapture.h"
#include "platform/engine/Settings.h"
#include "platform/engine/UserData.h"

namespace app {

namespace fs = std::filesystem;

namespace {

// Never throws: a path the system refuses (a deleted working folder) is kept as it was given.
fs::path Absolute(const fs::path& p) {
    std::error_code ec;
    fs::path out = fs::absolute(p, ec);
    return ec ? p : out;
}

bool Exists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec);
}

// assets/settings.json, then the user's file, then the command line. A broken assets file stops the
// run; a broken user file is reported and left as it is, and the defaults are used.
bool LoadSettings(const CommandLine& cl) {
    std::string err;
    if (!engine::Settings::LoadDefaults(engine::Assets::Root() / "settings.json", err)) {
        std::cerr << "longshot: " << err << "\n";
        return false;
    }
    fs::path user = cl.settingsFile;
    if (user.empty() && !cl.dataDir.empty() && Exists(fs::path(cl.dataDir) / "settings.json"))
        user = fs::path(cl.dataDir) / "settings.json";
    if (!user.empty() && !engine::Settings::MergeFile(user, err))
        std::cerr << "longshot: " << err << "; using the default settings\n";
    if (!cl.dataDir.empty()) engine::Settings::Set("dataFolder", cl.dataDir);
    if (cl.level) engine::Settings::Set("level", *cl.level);
    return true;
}

bool ReadScript(const std::string& file, std::string& text) {
    if (file == "-") {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        return !std::cin.bad();
    }
    std::string err;
    auto content = engine::Assets::ReadText(file, err);
    std::error_code ec;
    if (!content || fs::is_directory(file, ec)) return false;
    text = std::move(*content);
    return true;
}

constexpr const char* kMountainScene = "GamePlay";

bool HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* v = std::getenv(name); v && *v) return true;
    return false;
}

// The game in a window, from the first scene of the build list. nullopt when no window could be
// opened, so the caller can fall back to the headless demo.
std::optional<int> RunWindowed(const CommandLine& cl) {
    const int sink = engine::Debug::AddSink([](engine::LogLevel level, const std::string& text) {
        std::cerr << (level == engine::LogLevel::Error ? "error: " : level == engine::LogLevel::Warning ? "warning: " : "")
                  << text << "\n";
    });
    std::string err;
    if (!backend::SdlBackend::Open({}, err)) {
        engine::Debug::RemoveSink(sink);
        std::cerr << "longshot: " << err << "; running the headless demo\n";
        return std::nullopt;
    }
    engine::Random::InitState(cl.seed);
    for (auto& dir : cl.sceneFolders) engine::Assets::AddSceneFolder(Absolute(dir));
    if (!cl.dataDir.empty()) engine::UserData::SetDataDir(Absolute(cl.dataDir));
    engine::PlayerPrefs::OpenDefault();

    int status = 0;
    const std::string first = engine::SceneManager::NameOfBuildIndex(0);
    if (cl.level) {
        // Straight into a Mountain level, as its level screen would open it (developers).
        const int index = *cl.level - 1;
        game::Constants::modeSelected = "Mountain";
        game::Constants::mountainLevelSelected = index;
        game::Constants::levelSelected = index;
        game::LevelSelectionController::NumberOfEnemiesMountainsLevel();
        if (!engine::SceneManager::LoadSceneNow(kMountainScene, err)) {
            std::cerr << "longshot: cannot load the scene " << kMountainScene << ": " << err << "\n";
            status = 2;
        } else {
            backend::SdlBackend::Run();
        }
    } else if (first.empty()) {
        std::cerr << "longshot: the build list (scenes/build.json) names no scene\n";
        status = 2;
    } else if (!engine::SceneManager::LoadSceneNow(first, err)) {
        std::cerr << "longshot: cannot load the scene " << first << ": " << err << "\n";
        status = 2;
    } else {
        backend::SdlBackend::Run();
    }
    backend::SdlBackend::Close();
    engine::PlayerPrefs::Close();
    engine::Debug::RemoveSink(sink);
    return status;
}

} // namespace

int Main(int argc, char** argv) {
    game::InstallKitSlots();
    CommandLine cl;
    if (auto status = ParseCommandLine(argc, argv, cl, std::cout, std::cerr)) return *status;
    if (!cl.assetsDir.empty()) engine::Assets::SetRoot(Absolute(cl.assetsDir));
    if (!LoadSettings(cl)) return 2;

    // With a display the game and scripts run in the window; --headless, or no display, runs without.
    std::string scriptFile;
    if (!cl.script) {
        if (!cl.headless && HasDisplay())
            if (auto status = RunWindowed(cl)) return *status;
        scriptFile = (engine::Assets::Root() / "demo.script").string();
    } else {
        scriptFile = *cl.script;
    }
    std::string text;
    if (!ReadScript(scriptFile, text)) {
        std::cerr << "longshot: cannot read the script " << (scriptFile == "-" ? "from standard input" : scriptFile) << "\n";
        return 2;
    }

    backend::NullBackend::Install();
    RunOptions options;
    // A script in the window runs exactly as headless (fixed delta, simulated audio clock), and
    // draws each frame so that screenshot saves what a player would see.
    bool windowed = false;
    if (cl.script && !cl.headless && HasDisplay()) {
        backend::WindowOptions window;
        window.scripted = true;
        std::string err;
        // Opening the window reads input.json; its complaints belong in the script's log.
        const int early = engine::Debug::AddSink([&options](engine::LogLevel level, const std::string& text) {
            options.earlyLog.emplace_back(level, text);
        });
        windowed = backend::SdlBackend::Open(window, err);
        engine::Debug::RemoveSink(early);
        if (windowed) {
            options.afterFrame = [] { backend::SdlBackend::Present(); };
            options.resize = [](int width, int height, std::string& why) {
                return backend::SdlBackend::SetWindowSize(width, height, why);
            };
            options.screenshot = [](const fs::path& file, std::string& why) {
                if (std::string problem = PathProblem(file.native()); !problem.empty()) {
                    why = "screenshot: " + problem;
                    return false;
                }
                const fs::path target = Absolute(file);
                const int before = engine::ScreenCapture::writtenCount();
                if (!engine::ScreenCapture::Request(target, 1)) {
                    why = "screenshot needs a window";
                    return false;
                }
                backend::SdlBackend::RenderNow();
                const engine::ScreenCapture::Written& w = engine::ScreenCapture::lastWritten();
                if (engine::ScreenCapture::writtenCount() == before || w.file != target) {
                    why = "could not write " + file.string() + ": the frame was not drawn";
                    return false;
                }
                if (!w.ok) {
                    why = "could not write " + file.string() + ": " + w.error;
                    return false;
                }
                return true;
            };
        } else {
            std::cerr << "longshot: " << err << "; running the script headless\n";
        }
    }
    options.seed = cl.seed;
    options.dataDir = cl.dataDir;
    options.dt = cl.dt;
    for (auto& dir : cl.sceneFolders) options.sceneFolders.push_back(Absolute(dir));
    options.scriptDir = scriptFile == "-" ? Absolute(".") : Absolute(scriptFile).parent_path();
    const int status = RunScript(text, options, std::cout);
    if (windowed) backend::SdlBackend::Close();
    return status;
}

} // namespace app
