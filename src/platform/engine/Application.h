#pragma once
// The application as the game sees it: its package identifier, opening a link, and quitting.
//
// Links come from settings and scene data, so they are treated as outside input: only the schemes
// http, https and market open, and an allowed link reaches the system opener as one argument of a
// spawned process, never through a shell. Which opener runs is the backend's choice: the windowed
// backend installs OpenWithSystem; headless runs and tests have none, so nothing is spawned and
// the link is only remembered. Main thread only.
#include <functional>
#include <string>
#include <string_view>

namespace engine {

class Application {
public:
    using Opener = std::function<void(const std::string& url)>;

    /// The setting "applicationIdentifier" ("" when unset).
    static std::string identifier();

    /// Hands an allowed link to the installed opener and remembers it. A refused link is a console
    /// line naming its scheme. Returns whether the link was allowed.
    static bool OpenURL(std::string_view url);
    /// Whether OpenURL lets the link through: a scheme of http, https or market (any case), and no
    /// control characters or spaces.
    static bool IsAllowedURL(std::string_view url);
    /// The text before the first ':' when it is a well-formed scheme, lower-cased; "" otherwise.
    static std::string SchemeOf(std::string_view url);
    /// The last link OpenURL let through, "" when none (headless checks).
    static const std::string& lastOpenedURL();

    /// Null goes back to no opener. The windowed backend installs OpenWithSystem.
    static void SetOpener(Opener opener);
    /// Spawns "xdg-open URL" with the link as its single argument; the child is reaped off the
    /// main thread. False (with a console line) when it cannot be spawned.
    static bool OpenWithSystem(const std::string& url);
    /// Spawns program with arg as its one argument, searched on PATH, no shell. Returns the
    /// child's pid, or -1 with err set. The caller reaps it (or passes reap = true).
    static int Spawn(const std::string& program, const std::string& arg, bool reap, std::string& err);

    /// The game asks to close; the frame loop's owner ends the run.
    static void Quit();

    /// Forgets the last link and the opener (tests, a fresh run).
    static void Reset();
};

} // namespace engine
