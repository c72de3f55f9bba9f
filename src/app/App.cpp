#include "app/App.h"

#include <filesystem>
#include <iostream>
#include <iterator>
#include <string>

#include "app/Automation.h"
#include "app/CommandLine.h"
#include "platform/backend/NullBackend.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Settings.h"

namespace app {

namespace fs = std::filesystem;

namespace {

// assets/settings.json, then the user's file, then the command line. A broken assets file stops the
// run; a broken user file is reported and left as it is, and the defaults are used.
bool LoadSettings(const CommandLine& cl) {
    std::string err;
    if (!engine::Settings::LoadDefaults(engine::Assets::Root() / "settings.json", err)) {
        std::cerr << "longshot: " << err << "\n";
        return false;
    }
    fs::path user = cl.settingsFile;
    if (user.empty() && !cl.dataDir.empty() && fs::exists(fs::path(cl.dataDir) / "settings.json"))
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
    if (!content || fs::is_directory(file)) return false;
    text = std::move(*content);
    return true;
}

} // namespace

int Main(int argc, char** argv) {
    CommandLine cl;
    if (auto status = ParseCommandLine(argc, argv, cl, std::cout, std::cerr)) return *status;
    if (!cl.assetsDir.empty()) engine::Assets::SetRoot(fs::absolute(cl.assetsDir));
    if (!LoadSettings(cl)) return 2;

    // No windowed backend yet: every run is headless.
    std::string scriptFile;
    if (!cl.script) {
        std::cerr << "longshot: the windowed game is not built yet; running the headless demo\n";
        scriptFile = (engine::Assets::Root() / "demo.script").string();
    } else {
        if (!cl.headless) std::cerr << "longshot: the windowed game is not built yet; running the script headless\n";
        scriptFile = *cl.script;
    }
    std::string text;
    if (!ReadScript(scriptFile, text)) {
        std::cerr << "longshot: cannot read the script " << (scriptFile == "-" ? "from standard input" : scriptFile) << "\n";
        return 2;
    }

    backend::NullBackend::Install();
    RunOptions options;
    options.seed = cl.seed;
    options.dataDir = cl.dataDir;
    options.dt = cl.dt;
    for (auto& dir : cl.sceneFolders) options.sceneFolders.push_back(fs::absolute(dir));
    options.scriptDir = scriptFile == "-" ? fs::current_path() : fs::absolute(scriptFile).parent_path();
    return RunScript(text, options, std::cout);
}

} // namespace app
