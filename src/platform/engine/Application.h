#pragma once
// The application as the game sees it: its package identifier, opening a link, and quitting.
//
// Links come from settings and scene data, so they are treated as outside input: only the schemes
// http, https and market open, and an allowed link reaches the system opener as one argument of a
// spawned process, never through a shell. Which opener runs is the backend's choice: the windowed
// backend installs the desktop's (backend/SystemOpener.h); headless runs and tests have none, so
// nothing is spawned and the link is only remembered. Main thread only.
//
// The life cycle: a phone sends the app to the background and back and warns it of low memory; a
// desktop window loses and regains the focus. The windowed backend only translates its events into
// Notify; headless runs get the same calls from the automation driver. Everything a change means
// (components told, audio held, preferences made durable, caches dropped) happens inside the call.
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

    /// Null goes back to no opener. The windowed backend installs backend::OpenWithSystem.
    static void SetOpener(Opener opener);

    /// The game asks to close; the frame loop's owner ends the run.
    static void Quit();

    // ---- the life cycle ----
    enum class LifecycleEvent {
        WillEnterBackground,
        DidEnterBackground,
        WillEnterForeground,
        DidEnterForeground,
        LowMemory,
        FocusLost,
        FocusGained,
    };
    /// Either background event or a lost focus: EnterBackground. DidEnterForeground or a regained
    /// focus: EnterForeground. WillEnterForeground: nothing yet (the app is not on screen).
    static void Notify(LifecycleEvent event);
    /// OnApplicationPause(true) on the active, enabled components that have it; then the audio
    /// output held silent, its clock and voices still; then every preference made durable, all
    /// before this returns. Nothing when already in the background.
    static void EnterBackground();
    /// The audio output runs again, then OnApplicationPause(false). Nothing when not in the background.
    static void EnterForeground();
    /// Drops what can be loaded again and nothing holds (prefab templates, sounds, materials,
    /// animation clips, and what the backend's handlers drop) and logs one line saying what went.
    static void LowMemory();
    static bool inBackground();
    /// A handler drops what its owner keeps loaded (the renderer's textures) and says what in a
    /// few words ("12 textures"), or "" for nothing. Returns an id for RemoveLowMemoryHandler.
    static int AddLowMemoryHandler(std::function<std::string()> drop);
    static void RemoveLowMemoryHandler(int id);
    /// Back in the foreground with the audio running (a fresh run); handlers stay.
    static void ResetLifecycle();

    /// Forgets the last link and the opener (tests, a fresh run).
    static void Reset();
};

} // namespace engine
