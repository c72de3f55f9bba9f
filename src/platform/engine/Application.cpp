/*
 * Connects the game to its host: it passes on links that meet a scheme and character check, and
 * turns system events into pause, resume and memory release. Notify is the entry for those events;
 * several of them mean the same change, so the background flag lets the first one act and the rest
 * return. OpenURL goes through IsAllowedURL, records the link and hands it to the installed
 * opener. All state sits in function-local statics shared by the static methods.
 */
#include "platform/engine/Application.h"

#include <array>
#include <utility>
#include <vector>

#include "platform/engine/Animation.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/Settings.h"
#include "platform/engine/World.h"
#include "platform/engine/audio/AudioClip.h"
#include "platform/engine/audio/AudioMixer.h"
#include "platform/engine/render/Material.h"

namespace engine {

namespace {
// Built on first call, so it is ready even for code that runs during static initialisation;
// callers assign through the reference.
std::string& LastURL() {
    static std::string url;
    return url;
}
Application::Opener& InstalledOpener() {
    static Application::Opener opener;
    return opener;
}

struct Lifecycle {
    bool background = false;
    int nextHandler = 1;
    std::vector<std::pair<int, std::function<std::string()>>> lowMemoryHandlers;
};
Lifecycle& L() {
    static Lifecycle l;
    return l;
}

// Count(1, "sound", "sounds") gives "1 sound"; 0 takes the plural.
std::string Count(int n, const char* one, const char* many) { return Concat(n, " ", n == 1 ? one : many); }

// Lower case, because SchemeOf lowers what it returns before the comparison.
constexpr std::array<std::string_view, 3> kAllowedSchemes = {"http", "https", "market"};

bool IsAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
} // namespace

std::string Application::identifier() { return Settings::GetString("applicationIdentifier"); }

std::string Application::SchemeOf(std::string_view url) {
    // A scheme is a letter followed by letters, digits, '+', '-' or '.', ended by ':'.
    size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0 || !IsAsciiAlpha(url[0])) return "";
    std::string scheme;
    for (char c : url.substr(0, colon)) {
        if (!IsAsciiAlpha(c) && !IsAsciiDigit(c) && c != '+' && c != '-' && c != '.') return "";
        scheme += Lower(c);
    }
    return scheme;
}

bool Application::IsAllowedURL(std::string_view url) {
    std::string scheme = SchemeOf(url);
    bool allowed = false;
    for (auto s : kAllowedSchemes) allowed = allowed || scheme == s;
    if (!allowed) return false;
    // Links never need raw spaces or control characters; refusing them keeps the opener's
    // argument one plain token whatever program ends up reading it.
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
    return true;
}

bool Application::OpenURL(std::string_view url) {
    if (!IsAllowedURL(url)) {
        // The scheme can be an allowed one here, when a space or control character caused the
        // refusal; so the message names both rules.
        std::string scheme = SchemeOf(url);
        if (scheme.empty())
            Debug::LogError("Application.OpenURL: refused a link without a scheme; only http, https and market links open");
        else
            Debug::LogError(Concat("Application.OpenURL: refused a link with the scheme \"", scheme,
                                   "\"; only http, https and market links open, without spaces or control characters"));
        return false;
    }
    LastURL() = std::string(url);
    // The link is recorded before the call, and true is returned even with no opener installed: it
    // means accepted, not shown.
    if (InstalledOpener()) InstalledOpener()(LastURL());
    return true;
}

const std::string& Application::lastOpenedURL() { return LastURL(); }

void Application::SetOpener(Opener opener) { InstalledOpener() = std::move(opener); }

void Application::Quit() { Engine::RequestQuit(); }

// ---- the life cycle ----

void Application::Notify(LifecycleEvent event) {
    switch (event) {
    case LifecycleEvent::WillEnterBackground:
    case LifecycleEvent::DidEnterBackground:
    // FocusLost followed by DidEnterBackground pauses once, since EnterBackground returns when the
    // flag is set.
    case LifecycleEvent::FocusLost: EnterBackground(); break;
    case LifecycleEvent::DidEnterForeground:
    case LifecycleEvent::FocusGained: EnterForeground(); break;
    // Nothing resumes yet; that waits for DidEnterForeground or FocusGained.
    case LifecycleEvent::WillEnterForeground: break;
    case LifecycleEvent::LowMemory: LowMemory(); break;
    }
}

void Application::EnterBackground() {
    if (L().background) return;
    // Set before the components run, so a pause notice sent from one of their handlers returns at
    // once and inBackground() already reads true.
    L().background = true;
    // The components first, so that whatever they write on the way out is made durable below.
    World::Get().RunApplicationPause(true);
    AudioMixer::SetSuspended(true);
    // The system may end a backgrounded app without another word.
    PlayerPrefs::Flush();
}

void Application::EnterForeground() {
    if (!L().background) return;
    L().background = false;
    // The reverse of the pause order: sound runs again before the components hear of the resume.
    AudioMixer::SetSuspended(false);
    World::Get().RunApplicationPause(false);
}

void Application::LowMemory() {
    std::string dropped = Concat(Count(SceneLoader::ReleaseUnusedPrefabs(), "prefab template", "prefab templates"), ", ",
                                 Count(AudioClip::ReleaseUnused(), "sound", "sounds"), ", ",
                                 Count(Material::ReleaseUnused(), "material", "materials"), ", ",
                                 Count(AnimationClip::ReleaseUnused(), "animation clip", "animation clips"));
    // A handler may remove itself; walk a copy.
    auto handlers = L().lowMemoryHandlers;
    // Because of the copy, a handler removed by an earlier one in this pass still runs once more,
    // and one added now waits for the next warning. An empty answer adds nothing to the log line.
    for (auto& [id, drop] : handlers)
        if (std::string what = drop(); !what.empty()) dropped += ", " + what;
    Debug::Log("Application: low memory; dropped " + dropped);
}

bool Application::inBackground() { return L().background; }

int Application::AddLowMemoryHandler(std::function<std::string()> drop) {
    // Ids count up from 1 and aren't reused after removal, so a stale id can't remove someone
    // else's handler.
    const int id = L().nextHandler++;
    L().lowMemoryHandlers.emplace_back(id, std::move(drop));
    return id;
}

void Application::RemoveLowMemoryHandler(int id) {
    // An unknown id removes nothing.
    std::erase_if(L().lowMemoryHandlers, [id](const auto& h) { return h.first == id; });
}

void Application::ResetLifecycle() {
    // Clears the state without telling the components of a resume; the low-memory handlers stay
    // registered.
    L().background = false;
    AudioMixer::SetSuspended(false);
}

void Application::Reset() {
    // Covers the link state alone; the background flag belongs to ResetLifecycle.
    LastURL().clear();
    InstalledOpener() = nullptr;
}

} // namespace engine
