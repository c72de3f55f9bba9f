#include "app/CommandLine.h"

#include <CLI/CLI.hpp>
#include <ostream>

namespace app {

namespace {
// CLI11's own range checks print the whole range of a double; these say it in a few words.
const CLI::Validator Positive(
    [](std::string& s) {
        double v = 0;
        return CLI::detail::lexical_cast(s, v) && v > 0 ? std::string() : "must be a number above 0, got " + s;
    },
    "", "positive");
const CLI::Validator NonNegative(
    [](std::string& s) {
        long long v = 0;
        return CLI::detail::lexical_cast(s, v) && v >= 0 ? std::string() : "must be a whole number 0 or above, got " + s;
    },
    "", "non-negative");
} // namespace

std::optional<int> ParseCommandLine(int argc, const char* const* argv, CommandLine& cl, std::ostream& out,
                                    std::ostream& err) {
    CLI::App cli{"Longshot, a first-person sniper game.", "longshot"};
    cli.add_flag("--headless", cl.headless, "Run without a window or audio device");
    cli.add_option("--script", cl.script, "Run an automation script; - reads it from standard input")->type_name("FILE");
    cli.add_option("--seed", cl.seed, "Seed of the random numbers (default 1)")->type_name("N");
    cli.add_option("--data-dir", cl.dataDir, "Folder for user data (preferences, analytics log)")->type_name("DIR");
    cli.add_option("--settings", cl.settingsFile, "A user settings file that overrides assets/settings.json")
        ->type_name("FILE");
    cli.add_option("--assets", cl.assetsDir, "The assets folder to load from")->type_name("DIR");
    cli.add_option("--scenes", cl.sceneFolders, "An extra folder of scene files, searched first (repeatable)")
        ->type_name("DIR")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    cli.add_option("--level", cl.level, "Open the window on this Mountain level (1 to 20) instead of the splash screen")
        ->type_name("N")
        ->check(CLI::Range(1, 20));
    cli.add_option("--dt", cl.dt, "Real seconds per frame of a headless run (default 1/60)")
        ->type_name("S")
        ->check(Positive);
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
