// The automation driver: sets up a clean engine, runs the script's commands between frames, and
// prints every happening and check (AUTOMATION.md).
#include "app/Automation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <ostream>
#include <sstream>
#include <system_error>

#include "ads/AdsHandler.h"
#include "ads/RemoteValues.h"
#include "app/AutomationDriver.h"
#include "app/CommandLine.h"
#include "core/Constants.h"
#include "mission/KitSlots.h"
#include "i18n/LocalizationGeneric.h"
#include "platform/backend/UiLayout.h"
#include "platform/backend/UiPointer.h"
#include "platform/engine/audio/AudioMixer.h"
#include "platform/sdk/Services.h"
#include "platform/engine/Application.h"
#include "platform/engine/Assets.h"
#include "platform/engine/AutomationHooks.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Collider.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Random.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/engine/Trace.h"
#include "platform/engine/Transform.h"
#include "platform/engine/UserData.h"
#include "platform/engine/World.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/RenderSettings.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Toggle.h"

namespace app {

using namespace automation;
using engine::Component;
using engine::GameObject;

namespace {

namespace fs = std::filesystem;

// A load that has not finished after this many frames is reported rather than waited on forever.
constexpr int kLoadFrameLimit = 600;
// More than anyone waits for (about 190 days at 60 frames a second), and within what a frame count holds.
constexpr double kMaxWaitFrames = 1e9;

// The start is clamped to the end, so asking for the words after the last one gives an empty list
// instead of an iterator past the end.
std::vector<std::string> Rest(const std::vector<std::string>& words, size_t from) {
    return {words.begin() + static_cast<std::ptrdiff_t>(std::min(from, words.size())), words.end()};
}

// Words go back together with one space between them, whatever spacing the script line had.
std::string Join(const std::vector<std::string>& words, size_t from) {
    std::string out;
    for (size_t i = from; i < words.size(); ++i) {
        if (i > from) out += ' ';
        out += words[i];
    }
    return out;
}

// A fresh folder under the system's temporary folder; removed when the run ends.
fs::path MakeTempDir() {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) base = "/tmp";  // TMPDIR names no folder
    std::string pattern = (base / "longshot-run-XXXXXX").string();
    // mkdtemp replaces the X's inside the string's own buffer, which is why the pattern is a
    // modifiable string. On failure the path comes back empty, and OpenUserData then leaves the
    // preference store unopened.
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

// Vectors ("1,2,3") compare number by number, within the same tolerance as single numbers.
bool SameText(const std::string& a, const std::string& b) {
    // Equal text settles it at once, which also covers values that are not numbers at all.
    if (a == b) return true;
    std::vector<std::string> pa, pb;
    for (auto [text, parts] : {std::pair{&a, &pa}, std::pair{&b, &pb}}) {
        std::stringstream in(*text);
        for (std::string part; std::getline(in, part, ',');) parts->push_back(Trim(part));
    }
    // Compare has already tried single values as numbers, so a lone word that differs is simply
    // different. Lists of unequal length never match: "1,2" is not "1,2,3".
    if (pa.size() < 2 || pa.size() != pb.size()) return false;
    for (size_t i = 0; i < pa.size(); ++i) {
        double x, y;
        // One part that is not a number, or is off by more than 0.0001, fails the whole list:
        // "1,2,3" matches "1.00001,2,3" but not "1.001,2,3".
        if (!ParseNumber(pa[i], x) || !ParseNumber(pb[i], y) || std::fabs(x - y) > 1e-4) return false;
    }
    return true;
}

// Plays one script from a clean engine to a clean engine and keeps the tally. Console lines may
// arrive from other threads, so what has been seen is guarded by seenMutex_ and the output by
// outMutex_. Where both are needed seenMutex_ is taken first; taking them the other way round
// could deadlock.
class Driver {
public:
    // Options and stream are held by reference and must outlive the driver. The frame time is
    // copied because the dt command changes it during the run.
    Driver(const RunOptions& options, std::ostream& out) : options_(options), out_(out), dt_(options.dt) {}

    int Run(const std::string& scriptText) {
        std::vector<std::string> lines;
        {
            std::istringstream in(scriptText);
            for (std::string line; std::getline(in, line);) lines.push_back(Trim(line));
        }
        // Includes are expanded before anything runs, so directives and commands see one flat
        // list. A bad include already counts as a failure here, but the rest of the script still
        // runs.
        lines = Expand(lines, options_.scriptDir, 0);
        ResetEngine();
        engine::Assets::ClearSceneFolders();
        for (auto& dir : options_.sceneFolders) engine::Assets::AddSceneFolder(dir);
        // The options' scene folders are added before those named in the script's own header.
        ReadDirectives(lines);
        // The sinks go in before the user data is opened, so whatever that step writes to the
        // console is recorded as well.
        Attach();
        OpenUserData();

        // Kept because the window command may overwrite these globals, which ResetEngine does not
        // set back directly.
        const int screenWidth = engine::Screen::width, screenHeight = engine::Screen::height;
        for (const std::string& line : lines) {
            if (line.empty() || line.front() == '#') continue;
            // The game has been closed: only the player starting it again goes on.
            if (ended_ && !IsRelaunch(line)) break;
            RunLine(line);
        }

        batches_.clear();  // a script that ends inside a batch commits it, as the end of a scope would
        // Removing the sinks before the last reset keeps the tear-down's own messages out of the
        // script's output and its counts.
        Detach();
        ResetEngine();
        // Without a resize callback the window command wrote the screen size straight into the
        // globals, so it is put back for whoever runs next in this process. With a callback the
        // size belongs to the real window.
        if (!options_.resize) {
            engine::Screen::width = screenWidth;
            engine::Screen::height = screenHeight;
        }
        // Comes after the reset, so the preference store is still open while the world's objects
        // are taken down.
        CloseUserData();
        engine::Assets::ClearSceneFolders();
        Print(std::to_string(passed_) + " passed, " + std::to_string(failed_) + " failed");
        return failed_ == 0 ? 0 : 1;
    }

private:
    // ---- set-up and tear-down ----

    void ResetEngine() {
        // Static state outlives the objects of the world, so it is put back class by class.
        // Something static that a script can change and that is missing from this list would leak
        // from one run, or one relaunch, into the next.
        engine::World::Get().Reset();
        engine::SceneManager::Reset();
        engine::SceneLoader::ClearPrefabCache();
        engine::Engine::ResetClocks();
        engine::Input::Reset();
        // Goes back to the seed of the options, so a seed command given earlier in the script no
        // longer counts after a relaunch.
        engine::Random::InitState(options_.seed);
        // A fixed starting time makes time-dependent behaviour repeat from run to run; Relaunch
        // puts the advanced time back afterwards.
        engine::Clock::StartAt(kAutomationClockStart, 0);
        engine::AudioMixer::Reset();
        engine::Application::ResetLifecycle();
        engine::RenderSettings::Reset();
        sdk::Services::Reset();
        game::RemoteValues::Reset();
        game::AdsHandler::ResetStatics();
        game::Constants::ResetToInitialValues();
        game::LocalizationGeneric::selectedLanguage = "English";
        backend::UiPointer::Reset();
    }

    // `include FILE` lines are replaced by that file's lines (relative to the including file's
    // folder), so a long run can be put together from the scripts of its parts.
    std::vector<std::string> Expand(const std::vector<std::string>& lines, const fs::path& dir, int depth) {
        constexpr int kMaxDepth = 16;
        std::vector<std::string> out;
        for (const std::string& line : lines) {
            Words w;
            std::string err;
            // Everything that is not an include passes through untouched. Comments must survive
            // because ReadDirectives looks for its header in them, and a line that cannot be split
            // is kept so that RunLine reports it in its place.
            if (line.empty() || line.front() == '#' || !SplitWords(line, w, err) || w.empty() || w[0] != "include") {
                out.push_back(line);
                continue;
            }
            if (w.size() != 2) {
                Error(line, "include takes one file");
                continue;
            }
            // The script itself is depth 0, so files down to depth 16 are read and an include
            // inside one of those is refused. This is what ends a file that includes itself.
            if (depth >= kMaxDepth) {
                Error(line, "includes nest deeper than " + std::to_string(kMaxDepth) + " (does a file include itself?)");
                continue;
            }
            const fs::path file = fs::path(w[1]).is_absolute() ? fs::path(w[1]) : dir / w[1];
            std::ifstream in(file);
            if (!in) {
                Error(line, "cannot read " + file.string());
                continue;
            }
            std::vector<std::string> inner;
            for (std::string l; std::getline(in, l);) inner.push_back(Trim(l));
            // The included file's own folder is handed down, so an include inside parts/a.script
            // that names b.script looks for parts/b.script.
            for (std::string& l : Expand(inner, file.parent_path(), depth + 1)) out.push_back(std::move(l));
        }
        return out;
    }

    // The line must be exactly the one word. "relaunch now" does not count, so after the game has
    // closed it ends the script instead of being reported as misuse.
    static bool IsRelaunch(const std::string& line) {
        Words w;
        std::string err;
        return SplitWords(line, w, err) && w.size() == 1 && w[0] == "relaunch";
    }

    // The player closes the game (unless it has closed itself) and starts it again: a fresh engine,
    // scenes and game state, with the same preference store, user data and wall clocks.
    void Relaunch() {
        // The engine is told to quit once per life of the game: a quit command or a quit the game
        // asked for has already done it.
        if (!quitDelivered_) engine::Engine::Quit();
        // Read before the reset, which sets the clock back to its starting time. Without this the
        // restarted game would find that no time, or negative time, had passed since its saved
        // data.
        const double utc = engine::Clock::utcNow().secondsSinceEpoch;
        ResetEngine();
        engine::Clock::SetUtcSeconds(utc);
        quitDelivered_ = false;
        ended_ = false;
    }

    // Reads the folders from the leading comments: "# scenes: maps" adds the folder maps beside
    // the script. Since the list is already expanded, the leading comments of a file included at
    // the very top count too, but their folders are still relative to the main script.
    void ReadDirectives(const std::vector<std::string>& lines) {
        for (const std::string& line : lines) {
            if (line.empty()) continue;
            // A scenes: comment further down, after the first command, is an ordinary comment.
            if (line.front() != '#') break;  // only the leading comments
            std::string body = Trim(std::string_view(line).substr(1));
            if (!body.starts_with("scenes:")) continue;
            // Seven is the length of "scenes:".
            fs::path dir = Trim(std::string_view(body).substr(7));
            engine::Assets::AddSceneFolder(dir.is_absolute() ? dir : options_.scriptDir / dir);
        }
    }

    void Attach() {
        logSink_ = engine::Debug::AddSink([this](engine::LogLevel level, const std::string& text) {
            // Held across Print as well, so lines are stored and printed in the same order even
            // when two threads write at once.
            std::lock_guard lock(seenMutex_);
            logs_.push_back(text);
            // Load uses the latest error as its reason when a scene does not load.
            if (level == engine::LogLevel::Error) lastError_ = text;
            Print("log: " + text);
        });
        traceSink_ = engine::Trace::AddSink([this](engine::TraceChannel channel, const std::string& text) {
            std::lock_guard lock(seenMutex_);
            // Trace text is sorted into two lists because expect-event and expect-ads search them
            // separately, and count.event counts the first list alone.
            if (channel == engine::TraceChannel::Event) {
                events_.push_back(text);
                Print("event: " + text);
            } else {
                ads_.push_back(text);
                Print("ads: " + text);
            }
        });
        sceneListener_ = engine::SceneManager::AddSceneLoadedListener([this](engine::Scene& s) {
            // Load compares this count before and after a frame to learn that a scene has arrived.
            ++scenesLoaded_;
            Print("scene: " + s.name);
        });
        // Messages written before the driver existed are replayed as if they had just come in, so
        // expect-log finds them and an error among them is remembered.
        for (const auto& [level, text] : options_.earlyLog) {
            logs_.push_back(text);
            if (level == engine::LogLevel::Error) lastError_ = text;
            Print("log: " + text);
        }
    }

    // The callbacks hold a pointer to this driver, so they must be gone before it is destroyed.
    void Detach() {
        engine::Debug::RemoveSink(logSink_);
        engine::Trace::RemoveSink(traceSink_);
        engine::SceneManager::RemoveSceneLoadedListener(sceneListener_);
    }

    void OpenUserData() {
        dataDir_ = options_.dataDir;
        // With no data folder given, the run gets a throwaway one, so it starts without saved
        // preferences and leaves the player's own alone.
        if (dataDir_.empty()) {
            tempDir_ = MakeTempDir();
            dataDir_ = tempDir_;
        }
        engine::UserData::SetDataDir(dataDir_);
        if (!dataDir_.empty()) engine::PlayerPrefs::Open(dataDir_ / "prefs.db");
    }

    void CloseUserData() {
        // The store is closed before its folder is deleted, as its database file lives inside.
        engine::PlayerPrefs::Close();
        engine::UserData::SetDataDir({});
        // tempDir_ is set only when this run made the folder itself, so a data folder named by the
        // caller is never removed. The error code keeps a failed removal from throwing.
        if (!tempDir_.empty()) {
            std::error_code ec;
            fs::remove_all(tempDir_, ec);
        }
    }

    void Print(const std::string& line) {
        // Often called with seenMutex_ already held. This function must not take that mutex
        // itself, as a std::mutex locked twice by one thread is undefined behaviour.
        std::lock_guard lock(outMutex_);
        out_ << line << '\n';
        // Flushed line by line, so the output is complete up to the last happening even if the
        // program dies in the next frame.
        out_.flush();
    }

    // Console errors may come from other threads.
    std::string LastError() {
        std::lock_guard lock(seenMutex_);
        // Returned by value: the copy is made while the lock is held, so the caller can read it
        // after another thread has written a new error.
        return lastError_;
    }
    void SetLastError(const std::string& text) {
        std::lock_guard lock(seenMutex_);
        lastError_ = text;
    }

    // ---- results ----

    void Error(const std::string& line, const std::string& why) {
        // For a line that could not be carried out. It shares its counter with failed checks, so a
        // misspelt command also makes the run end with status 1.
        ++failed_;
        Print("error " + line + ": " + why);
    }

    // For a line that was carried out and gave an answer. Only these count as passed: a command
    // such as load that succeeds prints no result and leaves the tally alone.
    void Check(const std::string& line, bool ok, const std::string& why) {
        if (ok) {
            ++passed_;
            Print("ok " + line);
        } else {
            ++failed_;
            Print("FAIL " + line + ": " + why);
        }
    }

    // ---- frames ----

    /// One frame; false once the game has been closed.
    bool Frame() {
        // The frame is drawn before the quit is looked at, so the frame in which the game closes
        // is still shown.
        engine::Engine::Frame(dt_);
        if (options_.afterFrame) options_.afterFrame();
        return !QuitIfRequested();
    }

    // The game asked to close (an exit button): the player's device closes it, and the script ends.
    bool QuitIfRequested() {
        // Asked after each frame and after most commands, because a click can make the game ask to
        // close without a frame having run.
        if (!engine::Engine::quitRequested()) return false;
        // The request may still stand when this is asked again, and the flag keeps Quit from being
        // delivered twice.
        if (!quitDelivered_) {
            quitDelivered_ = true;
            engine::Engine::Quit();
        }
        ended_ = true;
        return true;
    }

    void Frames(long long n) {
        // Stops early when the game closes; Run then looks for a relaunch.
        for (long long i = 0; i < n; ++i)
            if (!Frame()) return;
    }

    // ---- commands ----

    using Words = std::vector<std::string>;

    // Splits the line and carries it out. Checks and get report for themselves and return; the
    // other commands set ran, and why when they fail, and share the single report at the end.
    // Wrong arguments are refused with the usage text before anything has been done.
    void RunLine(const std::string& line) {
        Words w;
        std::string err;
        if (!SplitWords(line, w, err)) return Error(line, err);
        if (w.empty()) return;
        const std::string& cmd = w[0];
        std::string why;
        bool ran = false;
        if (cmd == "expect") return Expect(line, w);
        if (cmd == "wait-until") return WaitUntil(line, w);
        if (cmd == "expect-log" || cmd == "expect-no-log" || cmd == "expect-event" || cmd == "expect-no-event" ||
            cmd == "expect-ads" || cmd == "expect-no-ads")
            return ExpectSeen(line, w);
        if (cmd == "get") {
            if (w.size() != 2) return Error(line, "usage: get NAME");
            // A get prints its value and is not counted as a check; only a name that cannot be
            // read adds a failure.
            std::string value;
            if (!Read(w[1], value, why)) return Error(line, why);
            return Print("value " + Quoted(w[1]) + " = " + Quoted(value));
        }
        if (cmd == "set") {
            if (w.size() != 3) return Error(line, "usage: set NAME VALUE");
            ran = SetValue(w[1], w[2], why);
        } else if (cmd == "prefs") {
            // Two forms share the command: "prefs fresh" has two words, "prefs batch begin" and
            // "prefs batch end" have three.
            const bool batch = w.size() == 3 && w[1] == "batch" && (w[2] == "begin" || w[2] == "end");
            if (!batch && (w.size() != 2 || w[1] != "fresh"))
                return Error(line, "usage: prefs fresh, prefs batch begin or prefs batch end");
            if (!batch) {
                engine::PlayerPrefs::DeleteAll();
            } else if (w[2] == "begin") {
                // Batches are kept as a stack, so they may nest and each end closes the one begun
                // last.
                batches_.push_back(std::make_unique<engine::PlayerPrefs::Batch>());
            } else {
                if (batches_.empty()) return Error(line, "no prefs batch has begun");
                batches_.pop_back();
            }
            ran = true;
        } else if (cmd == "seed") {
            // Parsed as a 64-bit number so that the whole unsigned 32-bit range can be checked
            // before the cast; 4294967296 is refused rather than wrapped to 0.
            long long n;
            if (w.size() != 2 || !ParseInt(w[1], n) || n < 0 || n > UINT32_MAX) return Error(line, "usage: seed N (0..4294967295)");
            engine::Random::InitState(static_cast<uint32_t>(n));
            ran = true;
        } else if (cmd == "load") {
            if (w.size() != 2) return Error(line, "usage: load SCENE");
            ran = Load(w[1], why);
        } else if (cmd == "frames") {
            long long n;
            if (w.size() != 2 || !ParseInt(w[1], n) || n < 0) return Error(line, "usage: frames N (N >= 0)");
            Frames(n);
            ran = true;
        } else if (cmd == "wait") {
            double s;
            if (w.size() != 2 || !ParseNumber(w[1], s) || s < 0) return Error(line, "usage: wait SECONDS (>= 0)");
            // Rounds up to whole frames: 0.05 s at 0.02 s a frame is 2.5, so 3 frames. The small
            // subtraction keeps a division that lands just above a whole number, such as
            // 7.0000000001, from costing an extra frame. For 0 s it gives minus zero, which max
            // turns into 0.
            const double n = std::max(0.0, std::ceil(s / dt_ - 1e-6));
            // Tested while still a double: converting one that does not fit into a long long is
            // undefined behaviour.
            if (n > kMaxWaitFrames)
                return Error(line, "that is more than " + std::to_string(static_cast<long long>(kMaxWaitFrames)) +
                                       " frames at dt " + engine::FormatNumber(dt_));
            Frames(static_cast<long long>(n));
            ran = true;
        } else if (cmd == "dt") {
            double s;
            // Zero is refused because wait and wait-until divide by this value.
            if (w.size() != 2 || !ParseNumber(w[1], s) || s <= 0 || s > kMaxFrameDelta)
                return Error(line, "usage: dt SECONDS (above 0, at most " +
                                       std::to_string(static_cast<long long>(kMaxFrameDelta)) + ")");
            dt_ = s;
            ran = true;
        } else if (cmd == "click") {
            if (w.size() != 2) return Error(line, "usage: click TARGET");
            ran = Click(w[1], why);
        } else if (cmd == "toggle") {
            if (w.size() != 3 || (w[2] != "on" && w[2] != "off")) return Error(line, "usage: toggle TARGET on|off");
            ran = ToggleTo(w[1], w[2] == "on", why);
        } else if (cmd == "slider") {
            double v;
            if (w.size() != 3 || !ParseNumber(w[2], v)) return Error(line, "usage: slider TARGET VALUE");
            ran = SliderTo(w[1], static_cast<float>(v), why);
        } else if (cmd == "press" || cmd == "release") {
            if (w.size() != 2) return Error(line, "usage: " + cmd + " fire|zoom|reload|sprint|crouch");
            ran = Control(w[1], cmd == "press", why);
        } else if (cmd == "autoshoot") {
            if (w.size() != 2 || (w[1] != "on" && w[1] != "off")) return Error(line, "usage: autoshoot on|off");
            ran = AutoShoot(w[1] == "on", why);
        } else if (cmd == "gunchange") {
            if (w.size() != 2) return Error(line, "usage: gunchange VALUE");
            ran = GunChange(w[1], why);
        } else if (cmd == "key") {
            if (w.size() != 3 || (w[2] != "down" && w[2] != "up" && w[2] != "tap"))
                return Error(line, "usage: key KEY down|up|tap");
            Key(w[1], w[2]);
            ran = true;
        } else if (cmd == "look" || cmd == "move") {
            double x, y;
            if (w.size() != 3 || !ParseNumber(w[1], x) || !ParseNumber(w[2], y))
                return Error(line, "usage: " + cmd + (cmd == "look" ? " DX DY" : " X Y"));
            // Looking is a movement of the mouse and goes in for one frame; moving is a held stick
            // and stays until another move, so a script stops walking with "move 0 0".
            if (cmd == "look") {
                engine::Input::SetVirtualAxisOneFrame("Mouse X", static_cast<float>(x));
                engine::Input::SetVirtualAxisOneFrame("Mouse Y", static_cast<float>(y));
            } else {
                engine::Input::SetVirtualAxis("Horizontal", static_cast<float>(x));
                engine::Input::SetVirtualAxis("Vertical", static_cast<float>(y));
            }
            ran = true;
        } else if (cmd == "aim") {
            if (w.size() != 2) return Error(line, "usage: aim TARGET");
            ran = Aim(w[1], why);
        } else if (cmd == "teleport") {
            // Two words name an object to go to, four give a point; three are neither.
            if (w.size() != 2 && w.size() != 4) return Error(line, "usage: teleport TARGET or teleport X Y Z");
            ran = Teleport(w, why);
        } else if (cmd == "quit") {
            if (w.size() != 1) return Error(line, "usage: quit");
            // Marked as delivered, so a relaunch on the next line does not quit the engine a
            // second time.
            quitDelivered_ = true;
            engine::Engine::Quit();
            ended_ = true;
            return;
        } else if (cmd == "relaunch") {
            if (w.size() != 1) return Error(line, "usage: relaunch");
            Relaunch();
            ran = true;
        } else if (cmd == "tap") {
            if (w.size() != 2) return Error(line, "usage: tap TARGET");
            ran = Tap(w[1], why);
        } else if (cmd == "swipe") {
            double dx;
            if (w.size() != 3 || !ParseNumber(w[2], dx)) return Error(line, "usage: swipe TARGET DX (a fraction of the screen width)");
            ran = Swipe(w[1], static_cast<float>(dx), why);
        } else if (cmd == "window") {
            long long width, height;
            if (w.size() != 3 || !ParseInt(w[1], width) || !ParseInt(w[2], height) || width < 16 || height < 16 ||
                width > 8192 || height > 8192)
                return Error(line, "usage: window WIDTH HEIGHT (pixels, 16 to 8192)");
            ran = Window(static_cast<int>(width), static_cast<int>(height), why);
        } else if (cmd == "app") {
            if (w.size() != 2 || (w[1] != "background" && w[1] != "foreground" && w[1] != "lowmemory"))
                return Error(line, "usage: app background|foreground|lowmemory");
            AppEvent(w[1]);
            ran = true;
        } else if (cmd == "clear") {
            // The lists are emptied together, so count.event values start again from 0. The latest
            // console error is kept.
            std::lock_guard lock(seenMutex_);
            logs_.clear();
            events_.clear();
            ads_.clear();
            ran = true;
        } else if (cmd == "screenshot") {
            if (w.size() != 2) return Error(line, "usage: screenshot FILE");
            // The callback is set only for a run with a window; headless, the command is an error
            // rather than quietly skipped.
            if (!options_.screenshot) why = "screenshot needs a window";
            else ran = options_.screenshot(w[1], why);
        } else if (const auto* hook = engine::AutomationHooks::FindCommand(cmd)) {
            // Reached after the built-in names above, so a registered command cannot replace one
            // of those. It is handed its arguments without the command word.
            ran = (*hook)(Rest(w, 1), why);
        } else if (cmd == "ads") {
            // Placed after the registered commands, so a build that registers its own ads command
            // takes over and this message is for one that does not.
            why = "no advert service in this build";
        } else {
            why = "unknown command '" + cmd + "'";
        }
        // A command that failed without giving a reason still gets a message.
        if (!ran) return Error(line, why.empty() ? "failed" : why);
        QuitIfRequested();
    }

    // What the phone's system tells the app, in the order it tells it.
    static void AppEvent(const std::string& what) {
        using E = engine::Application::LifecycleEvent;
        if (what == "background") {
            engine::Application::Notify(E::WillEnterBackground);
            engine::Application::Notify(E::DidEnterBackground);
        } else if (what == "foreground") {
            engine::Application::Notify(E::WillEnterForeground);
            engine::Application::Notify(E::DidEnterForeground);
        } else {
            // RunLine has already limited the word to three choices, so what is left here is
            // lowmemory.
            engine::Application::Notify(E::LowMemory);
        }
    }

    bool Load(const std::string& scene, std::string& why) {
        // Looked up first, so a misspelt name fails at once with a clear reason and without
        // running a frame.
        if (engine::SceneManager::FindSceneFile(scene).empty()) {
            why = "no scene named '" + scene + "'";
            return false;
        }
        const int before = scenesLoaded_;
        // Forgets older errors, so a reason found below was written during this load.
        SetLastError("");
        engine::SceneManager::LoadScene(scene);
        for (int i = 0; i < kLoadFrameLimit; ++i) {
            // The game closing itself while the scene loads is not a failed load.
            if (!Frame()) return true;
            // Must be tested before loadPending: a load that has just finished is no longer
            // pending either, and would be taken for a failure.
            if (scenesLoaded_ != before) {
                Frame();  // the new scene's objects start
                return true;
            }
            if (!engine::SceneManager::loadPending()) {
                // Nothing pending and no new scene means the load was given up; the console error
                // written meanwhile explains it best.
                why = LastError();
                if (why.empty()) why = "scene '" + scene + "' did not load";
                return false;
            }
        }
        why = "scene '" + scene + "' had not loaded after " + std::to_string(kLoadFrameLimit) + " frames";
        return false;
    }

    template <class W>
    W* Widget(const std::string& target, const char* kind, std::string& why) {
        // When the target is not found ResolveTarget has already given the reason; here just the
        // missing component is added.
        GameObject* go = ResolveTarget(target, why);
        if (!go) return nullptr;
        W* w = go->GetComponent<W>();
        if (!w) why = go->path() + " has no " + kind;
        return w;
    }

    // Call it only after AcceptsInput has said no: with interactable set, being inactive is taken
    // as the remaining reason.
    static std::string NotTappable(const engine::Selectable& s, const char* kind) {
        return std::string(kind) + " " + s.gameObject().path() + " is " + (s.interactable ? "not active" : "not interactable");
    }

    // Presses the button object directly, without asking whether something else covers it on the
    // screen. Tap is the command that goes through the pointer routing.
    bool Click(const std::string& target, std::string& why) {
        auto* b = Widget<engine::Button>(target, "Button", why);
        if (!b) return false;
        if (!b->AcceptsInput()) {
            why = NotTappable(*b, "button");
            return false;
        }
        b->Click();
        return true;
    }

    // ---- the pointer: what a finger on the screen does, through the same routing as the window's ----

    static constexpr int kScriptPointer = 1000;

    static engine::Vector2 ScreenSize() {
        return {static_cast<float>(engine::Screen::width), static_cast<float>(engine::Screen::height)};
    }

    // The centre of the target's rectangle on the screen.
    static bool PointAt(const std::string& target, engine::Vector2& at, std::string& why) {
        GameObject* go = ResolveTarget(target, why);
        if (!go) return false;
        auto* rect = go->GetComponent<engine::RectTransform>();
        if (!rect) {
            why = go->path() + " is not on the screen (it has no RectTransform)";
            return false;
        }
        if (!go->activeInHierarchy()) {
            why = go->path() + " is not active";
            return false;
        }
        // Needs a RectTransform on an active object, both checked above. The corners are worked
        // out for the present screen size, so a window command moves the point.
        const auto corners = backend::UiCorners(*rect, ScreenSize());
        // Corners 0 and 2 lie diagonally opposite, so their midpoint is the centre even when the
        // rectangle is turned: (100,100) and (300,200) give (200,150).
        at = (corners[0] + corners[2]) * 0.5f;
        return true;
    }

    bool Tap(const std::string& target, std::string& why) {
        engine::Vector2 at;
        if (!PointAt(target, at, why)) return false;
        // Down reports whether anything took the press. Down and up both fall before the next
        // frame, and whichever object is on top at that point receives them, which need not be the
        // target.
        if (!backend::UiPointer::Down(kScriptPointer, at)) {
            why = "nothing on the screen takes a tap at " + engine::FormatNumber(at.x) + "," + engine::FormatNumber(at.y);
            return false;
        }
        backend::UiPointer::Up(kScriptPointer, at);
        return true;
    }

    // Down at the target's centre, across by dx of the screen's width over a few frames, and up.
    bool Swipe(const std::string& target, float dx, std::string& why) {
        engine::Vector2 at;
        if (!PointAt(target, at, why)) return false;
        if (!backend::UiPointer::Down(kScriptPointer, at)) {
            why = "nothing on the screen takes a press at " + engine::FormatNumber(at.x) + "," + engine::FormatNumber(at.y);
            return false;
        }
        // One frame runs after each of these moves, so the game sees a drag in progress and not a
        // jump.
        constexpr int kSteps = 8;
        // With dx 0.5 on a screen 1280 wide the finger travels 640 pixels, 80 a step; a negative
        // dx goes left.
        const float distance = dx * static_cast<float>(engine::Screen::width);
        engine::Vector2 p = at;
        for (int k = 1; k <= kSteps; ++k) {
            // Measured from the starting point and not from the last step, so rounding does not
            // add up and the last step ends at the full distance.
            p = at + engine::Vector2{distance * static_cast<float>(k) / kSteps, 0};
            backend::UiPointer::Move(kScriptPointer, p);
            if (!Frame()) return true;
        }
        backend::UiPointer::Up(kScriptPointer, p);
        return true;
    }

    bool Window(int width, int height, std::string& why) {
        // A real window is resized by its owner, which may refuse. Without one there are just the
        // two numbers that layout and pointer work from, and Run restores them at the end.
        if (options_.resize) return options_.resize(width, height, why);
        engine::Screen::width = width;
        engine::Screen::height = height;
        return true;
    }

    bool ToggleTo(const std::string& target, bool on, std::string& why) {
        auto* t = Widget<engine::Toggle>(target, "Toggle", why);
        if (!t) return false;
        return TapToggle(*t, on, why);
    }

    // Shared by toggle and autoshoot, and asks for a state rather than a flip: "on" for a toggle
    // that is already on does nothing and succeeds. The input test comes first, so a toggle the
    // player could not touch is an error even when it has the wanted state.
    static bool TapToggle(engine::Toggle& t, bool on, std::string& why) {
        if (!t.AcceptsInput()) {
            why = NotTappable(t, "toggle");
            return false;
        }
        if (t.isOn() != on) t.Click();
        return true;
    }

    bool SliderTo(const std::string& target, float v, std::string& why) {
        auto* s = Widget<engine::Slider>(target, "Slider", why);
        if (!s) return false;
        if (!s->AcceptsInput()) {
            why = NotTappable(*s, "slider");
            return false;
        }
        // Set in one call, not dragged, so no values in between are passed through.
        s->SetValue(v);
        return true;
    }

    // The on-screen controls of the gameplay screen call InputControl's operations.
    bool Control(const std::string& control, bool down, std::string& why) {
        // The script's word on the left, the operation's name on the right. The operation is
        // looked up by that name, so the two must stay in step with the registration.
        static const std::pair<const char*, const char*> kControls[] = {
            {"fire", "Fire"}, {"zoom", "Zoom"}, {"reload", "Reload"}, {"sprint", "Sprint"}, {"crouch", "Crouch"}};
        const char* opName = nullptr;
        for (auto& [word, op] : kControls)
            if (control == word) opName = op;
        if (!opName) {
            why = "unknown control '" + control + "' (fire, zoom, reload, sprint, crouch)";
            return false;
        }
        Component* input = FirstActiveComponent("InputControl", why);
        if (!input) return false;
        const engine::OperationInfo* op = input->classInfo().FindOperation(opName);
        if (!op) {
            why = std::string("InputControl has no operation '") + opName + "'";
            return false;
        }
        // An operation taking a bool hears both edges: "press fire" passes true, "release fire"
        // false. One without a bool acts on the press, and its release succeeds without doing
        // anything.
        if (op->arg == engine::ArgKind::Bool) op->invoke(*input, down);
        else if (down) op->invoke(*input, {});  // a tap control: it acts on the press
        return true;
    }

    bool AutoShoot(bool on, std::string& why) {
        // Tells a missing class apart from a class whose toggle is not on the screen.
        if (!FindClass("InputControl", why)) return false;
        BoundWidget w = FindBoundWidget("InputControl", "AutoShoot", nullptr);
        auto* t = dynamic_cast<engine::Toggle*>(w.widget);
        // The cast gives null for no widget and for a widget that is not a toggle, so one test
        // covers both.
        if (!t) {
            why = "no active toggle bound to InputControl.AutoShoot";
            return false;
        }
        return TapToggle(*t, on, why);
    }

    // Changes the weapon as the on-screen control would, but with the script's value. If a bound
    // control is on the screen it must accept input, and the operation runs on the targets bound
    // to it; with no such control the first active InputControl is called directly.
    bool GunChange(const std::string& valueText, std::string& why) {
        const engine::ClassInfo* cls = FindClass("InputControl", why);
        if (!cls) return false;
        const engine::OperationInfo* op = cls->FindOperation("GunChange");
        if (!op) {
            why = "InputControl has no operation 'GunChange'";
            return false;
        }
        engine::Value arg;
        // The text is converted to whatever type the operation declares, so a bad value is refused
        // before anything is invoked.
        if (!ParseArg(op->arg, valueText, arg, why)) return false;
        BoundWidget w = FindBoundWidget("InputControl", "GunChange", nullptr);
        if (!w.widget) {
            Component* input = FirstActiveComponent("InputControl", why);
            if (!input) return false;
            op->invoke(*input, arg);
            return true;
        }
        // A widget that is not a Selectable has no input state to ask about and goes straight on.
        if (auto* s = dynamic_cast<engine::Selectable*>(w.widget); s && !s->AcceptsInput()) {
            why = NotTappable(*s, "weapon-change control");
            return false;
        }
        for (const engine::Binding& b : w.event->bindings) {
            // The control's event may carry bindings to other components or operations, and these
            // are left out: just the weapon change is wanted.
            if (b.component != "InputControl" || b.operation != "GunChange" || !b.target) continue;
            if (Component* input = b.target->GetComponent(*cls)) op->invoke(*input, arg);
        }
        return true;
    }

    static void Key(const std::string& name, const std::string& action) {
        engine::KeyCode key = engine::KeyCodeFromName(name);
        auto set = [&](bool held) {
            // A name that is no key code is taken as the name of an input button, so one command
            // serves both and an unknown name is not reported.
            if (key != engine::KeyCode::None) engine::Input::SetKey(key, held);
            else engine::Input::SetButton(name, held);
        };
        if (action == "tap") {
            // Both before the next frame: Input reports it as one frame down, then one frame up.
            set(true);
            set(false);
        } else {
            set(action == "down");
        }
    }

    // Where to look at: the centre of the target's collider, else its position.
    static engine::Vector3 AimPoint(GameObject& go) {
        // An object's origin may lie at its feet or beside its shape, where a shot would miss. A
        // disabled collider is ignored.
        if (auto* col = go.GetComponent<engine::Collider>(); col && col->enabled()) return col->bounds().center;
        return go.transform().position();
    }

    // Turns the player's body about the vertical axis and tilts the camera, so that the target
    // ends up in the middle of the view. The final angles are then announced to the aim hooks.
    bool Aim(const std::string& target, std::string& why) {
        GameObject* go = ResolveTarget(target, why);
        if (!go) return false;
        engine::Camera* cam = engine::Camera::main();
        if (!cam) {
            why = "no main camera";
            return false;
        }
        engine::Transform& camT = cam->transform();
        const engine::Vector3 goal = AimPoint(*go);
        float yaw = 0, pitch = 0;
        // Turning the body moves a camera that sits off its axis, so settle in a few passes.
        for (int pass = 0; pass < 4; ++pass) {
            // Worked out again on each pass, as turning the body may have moved the camera since
            // the last one.
            engine::Vector3 d = goal - camT.position();
            // A zero vector has no direction. The limit is on the squared length, so it means
            // closer than 0.00001 units.
            if (d.sqrMagnitude() < 1e-10f) {
                why = "the camera is at the target";
                return false;
            }
            // Yaw is measured from +z towards +x: an offset of (3,0,3) gives 45 degrees.
            yaw = std::atan2(d.x, d.z) * engine::Mathf::Rad2Deg;
            // Negated because a positive pitch looks down: a target one unit up and one ahead
            // gives -45 degrees, which looks up.
            pitch = -std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * engine::Mathf::Rad2Deg;
            if (camT.parent()) {
                engine::Transform& root = camT.root();
                const float camYaw = camT.eulerAngles().y;
                // The root turns by the difference between the wanted heading and the camera's
                // present one. Body and view then face the same way, and movement follows the aim.
                root.Rotate(engine::Vector3::up(), yaw - camYaw, engine::Space::World);
            }
            // Set after the root has turned, since that turn carries the camera along and would
            // spoil a rotation set earlier.
            camT.SetRotation(engine::Quaternion::Euler(pitch, yaw, 0));
            // A camera without a parent turns on the spot, so the first pass is already exact.
            if (!camT.parent()) break;
        }
        // Code that keeps its own look angles can take them over here instead of working from the
        // old ones.
        engine::AutomationHooks::NotifyAim(yaw, pitch);
        return true;
    }

    bool Teleport(const Words& w, std::string& why) {
        engine::Vector3 to;
        if (w.size() == 4) {
            double x, y, z;
            // All three are parsed before anything moves, so one bad number leaves the player in
            // place.
            if (!ParseNumber(w[1], x) || !ParseNumber(w[2], y) || !ParseNumber(w[3], z)) {
                why = "expected three numbers X Y Z";
                return false;
            }
            to = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
        } else {
            GameObject* go = ResolveTarget(w[1], why);
            if (!go) return false;
            to = go->transform().position();
        }
        GameObject* player = GameObject::FindWithTag("Player");
        if (!player) {
            why = "no active object tagged Player";
            return false;
        }
        // The root is moved, not the tagged object: if the tag sits on a child, the child keeps
        // its offset from the point given.
        player->transform().root().SetPosition(to);
        return true;
    }

    // ---- checks ----

    void Expect(const std::string& line, const Words& w) {
        if (w.size() != 4) return Error(line, "usage: expect NAME OP VALUE");
        bool result;
        std::string actual, why;
        // A name that cannot be read is an error of the line; a value that differs is a failed
        // check. Both add to the failures, but they print differently.
        if (!Compare(w[1], w[2], w[3], result, actual, why)) return Error(line, why);
        Check(line, result, w[1] + " is " + Quoted(actual));
    }

    // A player waits for what he sees (a guard showing his head), however long it takes, up to a limit.
    void WaitUntil(const std::string& line, const Words& w) {
        double limit;
        if (w.size() != 5 || !ParseNumber(w[4], limit) || limit < 0)
            return Error(line, "usage: wait-until NAME OP VALUE SECONDS");
        const double n = std::ceil(limit / dt_ - 1e-6);
        // As in wait, the count is checked before it is converted to an integer below.
        if (n > kMaxWaitFrames) return Error(line, "that is more than " + std::to_string(static_cast<long long>(kMaxWaitFrames)) + " frames");
        bool result;
        std::string actual, why;
        // Compares before the first frame, so a limit of 0 tests the present state once. With a
        // limit of 1 s at 0.5 s a frame it compares three times around two frames.
        for (long long i = 0;; ++i) {
            if (!Compare(w[1], w[2], w[3], result, actual, why)) return Error(line, why);
            // If the game closes meanwhile the wait ends, and the check fails on the last value
            // read.
            if (result || i >= static_cast<long long>(n) || !Frame()) break;
        }
        Check(line, result, w[1] + " is still " + Quoted(actual) + " after " + w[4] + " s");
    }

    /// Reads NAME and compares it with want by op; false (with why) when it cannot.
    bool Compare(const std::string& name, const std::string& op, const std::string& want, bool& result,
                 std::string& actual, std::string& why) {
        static const char* kOps[] = {"==", "!=", "<", "<=", ">", ">="};
        // The operator is checked before the value is read, which also lets the last branch of the
        // number comparison stand for ">=" without a test.
        if (std::none_of(std::begin(kOps), std::end(kOps), [&](const char* o) { return op == o; })) {
            why = "unknown comparison '" + op + "' (==, !=, <, <=, >, >=)";
            return false;
        }
        if (!Read(name, actual, why)) return false;
        double a, b;
        if (ParseNumber(actual, a) && ParseNumber(want, b)) {
            // Numbers within 0.0001 count as equal for all six operators, so they agree with each
            // other: 1.00005 is not > 1 but is >= 1 and == 1.
            const bool eq = std::fabs(a - b) <= 1e-4;
            if (op == "==") result = eq;
            else if (op == "!=") result = !eq;
            else if (op == "<") result = a < b && !eq;
            else if (op == "<=") result = a < b || eq;
            else if (op == ">") result = a > b && !eq;
            else result = a > b || eq;
        } else if (op == "==" || op == "!=") {
            // With "==" the result is the comparison itself, with "!=" its opposite. The ordering
            // operators have no meaning for text and end in the error below.
            result = SameText(actual, want) == (op == "==");
        } else {
            why = name + " is " + Quoted(actual) + ", which is not a number";
            return false;
        }
        return true;
    }

    /// A value by name: the driver's own counts of what it has seen, else the game's values.
    bool Read(const std::string& name, std::string& out, std::string& why) {
        constexpr std::string_view kEvents = "count.event.";
        // Game values are read before seenMutex_ is taken. Reading them runs code outside the
        // driver, and a console line written from there needs that mutex.
        if (!name.starts_with(kEvents)) return GetValue(name, out, why);
        const std::string event = name.substr(kEvents.size());
        if (event.empty()) {
            why = "usage: count.event.NAME";
            return false;
        }
        std::lock_guard lock(seenMutex_);
        size_t n = 0;
        // The event's name is its text up to the first space, or all of it without one:
        // count.event.Shot counts "Shot" and "Shot 3" but not "ShotFired". The comparison adds 1
        // or 0.
        for (const std::string& s : events_) n += s.substr(0, s.find(' ')) == event;
        out = std::to_string(n);
        return true;
    }

    void ExpectSeen(const std::string& line, const Words& w) {
        const std::string& cmd = w[0];
        if (w.size() < 2) return Error(line, "usage: " + cmd + " TEXT");
        const std::string text = Join(w, 1);
        const bool negated = cmd.starts_with("expect-no-");
        // Ten and seven are the lengths of "expect-no-" and "expect-", so expect-no-log and
        // expect-log both leave "log".
        const std::string kind = cmd.substr(negated ? 10 : 7);
        // Held until the check has been printed, because hit points into the list and a line added
        // by another thread could move its contents.
        std::lock_guard lock(seenMutex_);
        const std::vector<std::string>& seen = kind == "log" ? logs_ : kind == "event" ? events_ : ads_;
        const std::string* hit = nullptr;
        for (const std::string& s : seen) {
            // Events are matched by their exact first word, the other two kinds by any part of the
            // line. An event name given with a space in it therefore matches nothing.
            bool match = kind == "event" ? s.substr(0, s.find(' ')) == text : s.find(text) != std::string::npos;
            if (match) {
                hit = &s;
                break;
            }
        }
        const char* what = kind == "log" ? "console line" : kind == "event" ? "event" : "advert service line";
        // The list reaches back to the start of the run or the last clear, so a line written long
        // ago still fails an expect-no check.
        if (negated) Check(line, !hit, hit ? std::string(what) + " '" + *hit + "' was written" : "");
        else Check(line, hit != nullptr, std::string("no ") + what + (kind == "event" ? " named '" : " contains '") + text + "'");
    }

    const RunOptions& options_;
    std::ostream& out_;
    // Seconds of game time per frame; stays as the script last set it, also across a relaunch.
    double dt_;
    std::mutex outMutex_;
    std::mutex seenMutex_;
    // What the sinks have recorded; guarded by seenMutex_.
    std::vector<std::string> logs_, events_, ads_;
    std::string lastError_;
    int logSink_ = 0, traceSink_ = 0, sceneListener_ = 0;
    int scenesLoaded_ = 0;
    int passed_ = 0, failed_ = 0;
    // Set once the game has closed: Run then accepts nothing but a relaunch.
    bool ended_ = false;
    // Tells whether the engine has already had its Quit in this life of the game; kept apart from
    // ended_ so that Relaunch knows whether it still has to send one.
    bool quitDelivered_ = false;
    // dataDir_ is the folder in use; tempDir_ stays empty unless that folder was made for this
    // run.
    fs::path dataDir_, tempDir_;
    // Held by pointer so that a batch stays at one address while the list grows.
    std::vector<std::unique_ptr<engine::PlayerPrefs::Batch>> batches_;
};

} // namespace

// Returns 0 when nothing failed and 1 otherwise. The driver resets engine and game state that is
// shared by the whole process, so two scripts must not run at the same time.
int RunScript(const std::string& scriptText, const RunOptions& options, std::ostream& out) {
    // Whoever runs a script (the program, a test, the soak, a fuzzer) plays the real game.
    game::InstallKitSlots();
    Driver driver(options, out);
    return driver.Run(scriptText);
}

} // namespace app
