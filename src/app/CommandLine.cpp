/*
 * Turns the program's arguments into a CommandLine and checks them before anything else uses them.
 * CLI11 writes each option straight into the caller's struct, so an option that is not given keeps
 * the default it had there. Path options pass through PathProblem and the frame time through its
 * own validator, both of which answer with an empty string for a good value and a message for a
 * bad one. The caller goes on only when no exit status comes back.
 */
#include "app/CommandLine.h"

#include <CLI/CLI.hpp>
#include <climits>
#include <filesystem>
#include <ostream>

namespace app {

namespace {
// CLI11's own range checks print the whole range of a double; these say it in a few words.
const CLI::Validator FrameDelta(
    [](std::string& s) {
        double v = 0;
        // NaN fails both comparisons and is refused with the rest. The limit is cast to long so
        // that the message says 1000000 and not 1000000.000000.
        return CLI::detail::lexical_cast(s, v) && v > 0 && v <= kMaxFrameDelta
                   ? std::string()
                   : "must be a number above 0 and at most " + std::to_string(static_cast<long>(kMaxFrameDelta)) +
                         ", got " + s;
    },
    "", "frame delta");
// A path the system would refuse is a bad option, not a crash later on.
const CLI::Validator UsablePath([](std::string& s) { return PathProblem(s); }, "", "path");
} // namespace

std::string PathProblem(std::string_view path) {
    if (path.empty()) return "expected a file or folder name, got an empty one";
    // PATH_MAX counts the terminating null, so the longest usable path is one byte shorter.
    // NAME_MAX below does not count it, which is why that test uses > and not >=.
    if (path.size() >= PATH_MAX)
        return "the path is " + std::to_string(path.size()) + " bytes long, more than the system allows (" +
               std::to_string(PATH_MAX - 1) + ")";
    for (const auto& part : std::filesystem::path(path))
        if (part.native().size() > NAME_MAX)
            return "the name '" + part.native().substr(0, 16) + "...' is " + std::to_string(part.native().size()) +
                   " bytes long, more than the system allows (" + std::to_string(NAME_MAX) + ")";
    return "";
}

std::optional<int> ParseCommandLine(int argc, const char* const* argv, CommandLine& cl, std::ostream& out,
                                    std::ostream& err) {
    CLI::App cli{"Longshot, a first-person sniper game.", "longshot"};
    cli.add_flag("--headless", cl.headless, "Run without a window or audio device");
    cli.add_option("--script", cl.script, "Run an automation script; - reads it from standard input")
        ->type_name("FILE")
        ->check(UsablePath);
    cli.add_option("--seed", cl.seed, "Seed of the random numbers (default 1)")->type_name("N");
    cli.add_option("--data-dir", cl.dataDir, "Folder for user data (preferences, analytics log)")
        ->type_name("DIR")
        ->check(UsablePath);
    cli.add_option("--settings", cl.settingsFile, "A user settings file that overrides assets/settings.json")
        ->type_name("FILE")
        ->check(UsablePath);
    cli.add_option("--assets", cl.assetsDir, "The assets folder to load from")->type_name("DIR")->check(UsablePath);
    cli.add_option("--scenes", cl.sceneFolders, "An extra folder of scene files, searched first (repeatable)")
        ->type_name("DIR")
        ->check(UsablePath)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    cli.add_option("--level", cl.level, "Open the window on this Mountain level (1 to 20) instead of the splash screen")
        ->type_name("N")
        ->check(CLI::Range(1, 20));
    cli.add_option("--dt", cl.dt, "Real seconds per frame of a headless run (default 1/60)")
        ->type_name("S")
        ->check(FrameDelta);
    // CallForHelp derives from ParseError, so it has to be caught first; otherwise --help would be
    // printed as an error with status 2.
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        out << cli.help();
        return 0;
    } catch (const CLI::ParseError& e) {
        err << "longshot: " << e.what() << " (see --help)\n";
        return 2;
    }
    return std::nullopt;
}

} // namespace app
