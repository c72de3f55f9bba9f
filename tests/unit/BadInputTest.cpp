// Bad input of every kind a player or a packager can hand the game, each run through the real binary
// on a data folder that holds saved progress: the run must end with a clear message and the
// expected exit status, and the progress must still be there afterwards (or, where the save file
// itself was the bad input, that file must be kept byte for byte beside the fresh one).
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The path in the environment wins over the one built in at compile time, which is read only when
// the variable is unset. A path that does not exist gives an empty string, the same as no path at
// all, and the test skips on that.
std::string Binary() {
    const char* binary = std::getenv("LONGSHOT_BINARY");
#ifdef LONGSHOT_BINARY_PATH
    if (!binary) binary = LONGSHOT_BINARY_PATH;
#endif
    return binary && fs::exists(binary) ? binary : "";
}

// A file that cannot be opened reads as an empty string, so a caller cannot tell it from an empty
// file.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The temporary stream is destroyed at the end of its statement, so the text is flushed and the
// file closed before the caller starts the game on it.
void WriteFile(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

// The search resumes after the inserted text, not at the match. Longshot() replaces a quote with
// text that itself contains quotes, so searching again from the match would never end. An empty
// search text is not allowed, for the same reason.
std::string Replace(std::string s, const std::string& from, const std::string& to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
    return s;
}

// The shell's own lookup decides, so Xvfb has to be on the PATH of the test process.
bool HaveXvfb() { return std::system("command -v Xvfb >/dev/null 2>&1") == 0; }

// The saved progress every case starts from.
const std::map<std::string, std::string> kProgress = {
    {"totalCoins", "4321"}, {"lastLevelUnlock", "7"}, {"gun2", "1"}};

// Chooses what the test checks once the case has run: the seeded values, or the bytes of the
// set-aside file.
enum class Progress {
    Kept,      // the seeded values read back afterwards
    Replaced,  // the case replaced prefs.db: that file is kept as prefs.db.corrupt-1, byte for byte
};

// One case's folder: the data folder, extra scene files, an assets folder that may differ from the
// real one in a few files, and the script.
struct Fixture {
    fs::path dir, data, scenes, assets;
    // Filled in by the cases that replace prefs.db, and compared with prefs.db.corrupt-1 after the
    // run.
    std::string replacedBytes;
    // A connection that prepare opens and release closes, so that its lock on prefs.db lasts for
    // the whole run of the game.
    sqlite3* holder = nullptr;

    // The game sees these files only when the case passes --scenes {dir}/scenes.
    void Scene(const std::string& name, const std::string& json) const { WriteFile(scenes / (name + ".json"), json); }
    // The real assets, each entry linked, but these files (paths inside assets) with other text.
    void Assets(const std::map<std::string, std::string>& files) {
        // From here on the case uses its own folder instead of the real assets. The test reads
        // this field after prepare has run, so the change reaches the command line.
        assets = dir / "assets";
        const fs::path real = fs::path(LONGSHOT_SOURCE_DIR) / "assets";
        // Held in a std::function because the lambda calls itself for subfolders.
        std::function<void(const fs::path&, const fs::path&)> link = [&](const fs::path& from, const fs::path& to) {
            fs::create_directories(to);
            for (const auto& entry : fs::directory_iterator(from)) {
                const std::string rel = fs::relative(entry.path(), real).string();
                bool inside = false;
                // A folder that holds one of the changed files has to be a real folder here, since
                // a link would lead back into the real assets. With prefabs/huge.json changed,
                // "prefabs" is created and walked, while its other entries and the other top-level
                // ones are linked whole. The added slash stops a name that is merely the start of
                // another from matching.
                for (const auto& [path, text] : files) inside = inside || path.starts_with(rel + "/");
                if (inside) link(entry.path(), to / entry.path().filename());
                else if (!files.count(rel)) fs::create_symlink(entry.path(), to / entry.path().filename());
            }
        };
        link(real, assets);
        // Written after the linking, which left these paths out. If one were linked, this write
        // would go through the link and overwrite the real asset.
        for (const auto& [path, text] : files) WriteFile(assets / path, text);
    }
    // Call it from prepare, after the seeding run has made the real store. The bytes are
    // remembered so that the test can compare them with the file the game set aside.
    void ReplaceStore(const std::string& bytes) {
        fs::remove(data / "prefs.db");
        WriteFile(data / "prefs.db", bytes);
        replacedBytes = bytes;
    }
};

struct Case {
    std::string name;
    std::string args;    // {script}, {dir}, {data} are filled in; --data-dir and --assets are added
    std::string script;  // written to {script}
    // The exit status expected from the game. The cases use 0, 1 and 2, so the -1 that Longshot()
    // gives for an abnormal end matches none of them.
    int status;
    std::vector<std::string> mentions;  // each appears in the output (standard output and error)
    // Runs after the progress is seeded and before the game starts, so it can damage, lock or
    // replace a store that already exists.
    std::function<void(Fixture&)> prepare = nullptr;
    // Runs straight after the game ends and before the progress is read back, to undo what would
    // block that reading, such as a lock or a permission.
    std::function<void(Fixture&)> release = nullptr;
    Progress progress = Progress::Kept;
    // Runs the game under the Xvfb wrapper script. Such a case is counted as skipped where Xvfb is
    // not installed.
    bool windowed = false;
    bool unprivileged = false;  // permissions are the point, and root ignores them
    // Past this limit the timeout command ends the run with its own status, 124, which fails the
    // case. The two cases on unbounded time allow 15 seconds. Their expected times come to about a
    // third of a second of game time per frame: 600 frames give about 200 seconds and 40 frames
    // about 13.3.
    int timeoutSeconds = 60;
    int fillers = 0;            // extra saved entries around the progress
};

// The status stays -1 if the shell did not exit normally; the text holds standard output and error
// together, in the order written.
struct Outcome {
    int status = -1;
    std::string out;
};

// Builds one shell line and runs it. The wrappers nest from the outside in: timeout, the Xvfb
// script, setpriv, then the game, so the time limit covers everything and only the game changes
// user. The redirections belong to the shell, which still runs as the test's user, so the output
// file can be written even in an unprivileged case.
Outcome Longshot(const Fixture& f, const std::string& args, bool windowed, bool unprivileged, int timeoutSeconds) {
    std::string command = "cd " + f.dir.string() + " && ";
    // A leak report changes the exit status in a sanitizer build, so leak checking is off for
    // windowed runs and the status stays the game's own.
    if (windowed) command += "ASAN_OPTIONS=detect_leaks=0 ";
    // With HOME in the case folder, whatever is looked up through it stays out of the real user's
    // files.
    command += "HOME=" + f.dir.string() + " timeout " + std::to_string(timeoutSeconds) + " ";
    if (windowed) command += "sh " LONGSHOT_SOURCE_DIR "/tests/scripts/with-xvfb.sh ";
    // Root passes permission checks that would stop a player, so the game drops to an ordinary
    // user id. A test that is not run as root needs no change of user.
    if (unprivileged && geteuid() == 0) command += "setpriv --reuid=65534 --regid=65534 --clear-groups -- ";
    command += Binary() + " " + args + " >" + (f.dir / "out").string() + " 2>&1 </dev/null";
    // Headless runs must work without a display, so both display variables are removed. The line
    // uses cd and &&, which env cannot run itself, so it goes to a new shell as one quoted
    // argument, and each single quote inside is closed, escaped and reopened.
    if (!windowed) command = "env -u DISPLAY -u WAYLAND_DISPLAY sh -c '" + Replace(command, "'", "'\\''") + "'";
    Outcome r;
    const int status = std::system(command.c_str());
    // std::system returns a wait status, not an exit code, and WEXITSTATUS means something only
    // after a normal exit.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = ReadFile(f.dir / "out");
    return r;
}

// Used to seed the progress and to read it back. It passes no --assets, so files changed by a case
// do not affect either run, and it stays the test's own user. Its output replaces that of the
// previous run in the same folder, which Longshot() has already read into memory.
Outcome Headless(const Fixture& f, const std::string& script) {
    WriteFile(f.dir / "helper.script", script);
    return Longshot(f, "--headless --data-dir " + f.data.string() + " --script " + (f.dir / "helper.script").string(),
                    false, false, 120);
}

// Depth 1 gives {"objects": [{"name": "a", "children": []}]}. The text is well formed at any
// depth, so the nesting is the one thing to complain about.
std::string DeepChildren(int depth) {
    std::string s = "{\"objects\": [";
    for (int i = 0; i < depth; ++i) s += "{\"name\": \"a\", \"children\": [";
    for (int i = 0; i < depth; ++i) s += "]}";
    return s + "]}";
}

// Depth 2 gives {"a": {"a": 1}}. Each level adds six characters before the next brace, so 200
// levels fill 1200 columns and the brace of level 201 stands at column 1201, the position the
// settings case expects.
std::string DeepObject(int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += "{\"a\": ";
    s += "1";
    for (int i = 0; i < depth; ++i) s += "}";
    return s;
}

// The file is someone else's and may be read but not written; as root, it is made root's and the
// game runs as another user.
void MakeReadOnly(const fs::path& p) {
    // No change of owner is needed as root, because the file was created by this process or by the
    // seeding run and is already root's.
    if (geteuid() == 0) chmod(p.c_str(), 0644);
    else chmod(p.c_str(), 0444);
}

std::vector<Case> Cases() {
    // Used both in the script and in the expected message, so the message has to repeat the name
    // in full.
    const std::string longName(300, 'A');
    // Positions in the expected messages are line and column, both counted from 1. In
    // {"dataFolder": 1e309} the number starts at the 16th character, hence 1:16. Members left out
    // of a row keep the defaults of Case, so a row that sets a late member has to spell out those
    // before it.
    std::vector<Case> cases = {
        // ---- numbers out of range in every JSON reader
        {"a settings file with a number out of range", "--headless --settings {dir}/s.json --script {script}",
         "get prefs.int.totalCoins\n", 0, {"s.json:1:16: number out of range: 1e309", "using the default settings"},
         [](Fixture& f) { WriteFile(f.dir / "s.json", "{\"dataFolder\": 1e309}"); }},
        {"the data folder's settings.json with a number out of range, read at every start",
         "--headless --script {script}", "expect prefs.int.totalCoins == 4321\n", 0,
         {"settings.json:1:7: number out of range: -1e400", "using the default settings"},
         [](Fixture& f) { WriteFile(f.data / "settings.json", "{\"x\": -1e400}"); }},
        {"a scene with a number out of range", "--headless --scenes {dir}/scenes --script {script}", "load Huge\n", 1,
         {"Huge.json:1:28: number out of range: 1e309"},
         [](Fixture& f) { f.Scene("Huge", "{\"objects\": [{\"position\": [1e309, 0, 0]}]}"); }},
        {"a prefab with a number out of range", "--headless --scenes {dir}/scenes --script {script}", "load UsesHuge\n",
         1, {"prefabs/huge.json:1:25: number out of range: 2e308"},
         [](Fixture& f) {
             // 2e308 is just above the largest double, about 1.8e308. The expected message names
             // the prefab file, not the scene that uses it.
             f.Assets({{"prefabs/huge.json", "{\"name\": \"P\", \"scale\": [2e308, 1, 1]}"}});
             f.Scene("UsesHuge", "{\"objects\": [{\"prefab\": \"prefabs/huge.json\"}]}");
         }},
        {"input bindings with a number out of range (windowed script)", "--script {script}", "get scene\n", 0,
         {"input.json:1:32: number out of range: 1e999"},
         [](Fixture& f) { f.Assets({{"input.json", "{\"axes\": {\"Mouse X\": {\"scale\": 1e999}}}"}}); }, nullptr,
         Progress::Kept, true},
        {"a whole-number field given as 1e30", "--headless --scenes {dir}/scenes --script {script}", "load Big\n", 1,
         {"Big.json: object 'C': field 'DemoCounter.value': 1e+30 is out of range"},
         [](Fixture& f) {
             // 1e30 fits a double, so the JSON itself reads well and the refusal has to come from
             // the whole-number field. That is why the message names the object and field instead
             // of a line and column.
             f.Scene("Big", "{\"objects\": [{\"name\": \"C\", \"components\": [{\"type\": \"DemoCounter\", \"value\": 1e30}]}]}");
         }},
        // ---- input.json's complaints in a windowed script
        {"a bad input binding reaches a windowed script's log", "--script {script}", "expect-log \"unknown key\"\n", 0,
         {"log: ", "buttons.Fire1[0]: unknown key"},
         [](Fixture& f) { f.Assets({{"input.json", "{\"buttons\": {\"Fire1\": [\"Mose0\"]}}"}}); }, nullptr,
         Progress::Kept, true},

        // ---- save files that cannot be opened, and damaged ones
        {"a save file unreadable to the player", "--headless --script {script}", "get prefs.int.totalCoins\n", 0,
         {"could not be opened", "left it as it is", "in memory only"},
         [](Fixture& f) { chmod((f.data / "prefs.db").c_str(), geteuid() == 0 ? 0600 : 0000); },
         [](Fixture& f) { chmod((f.data / "prefs.db").c_str(), 0644); }, Progress::Kept, false, true},
        {"a save file read-only to the player", "--headless --script {script}",
         "expect prefs.int.totalCoins == 4321\nset prefs.int.totalCoins 1\n", 0,
         {"read-only to this user", "left it as it is and loaded its", "nothing is saved"},
         [](Fixture& f) { MakeReadOnly(f.data / "prefs.db"); },
         [](Fixture& f) { chmod((f.data / "prefs.db").c_str(), 0644); }, Progress::Kept, false, true},
        {"a save file with a damaged page: what still reads is carried over", "--headless --script {script}",
         "expect prefs.int.totalCoins == 4321\n", 0,
         {"is corrupt", "moved it to", "entries that still read", "could not be read and are lost"},
         [](Fixture& f) {
             const fs::path db = f.data / "prefs.db";
             // Opened for reading and writing together, because writing alone would truncate the
             // file and leave nothing to carry over.
             std::fstream io(db, std::ios::binary | std::ios::in | std::ios::out);
             // Only the last 4096 bytes are overwritten. The 300 fillers of 150 characters make
             // the file well over 45,000 bytes, so most of it, the start included, stays intact.
             io.seekp(static_cast<std::streamoff>(fs::file_size(db) - 4096));
             io << std::string(4096, '\x5A');
         },
         nullptr, Progress::Kept, false, false, 60, 300},
        {"garbage in place of the save file", "--headless --script {script}", "get prefs.int.totalCoins\n", 0,
         {"is corrupt", "moved it to"},
         [](Fixture& f) { f.ReplaceStore(std::string(3000, 'x') + "not a database at all"); }, nullptr,
         Progress::Replaced},
        {"someone else's database at the save file's path", "--headless --script {script}", "get scene\n", 0,
         {"has an unexpected layout (no prefs table, but table scores)", "moved it to"},
         [](Fixture& f) {
             // Without this, SQLite would open the seeded store and add the table to it, and the
             // prefs table would still be there.
             fs::remove(f.data / "prefs.db");
             sqlite3* db = nullptr;
             sqlite3_open((f.data / "prefs.db").c_str(), &db);
             sqlite3_exec(db, "CREATE TABLE scores(x); INSERT INTO scores VALUES(99);", nullptr, nullptr, nullptr);
             sqlite3_close(db);
             // Read after the close, when the connection has finished with the file, so these are
             // the bytes the game will find.
             f.replacedBytes = ReadFile(f.data / "prefs.db");
         },
         nullptr, Progress::Replaced},
        {"a save file locked by another copy of the game", "--headless --script {script}", "get scene\n", 0,
         {"database is locked", "left it as it is"},
         [](Fixture& f) {
             sqlite3_open((f.data / "prefs.db").c_str(), &f.holder);
             // In exclusive locking mode the commit ends the transaction but keeps the file lock,
             // which lasts until release closes the connection. No transaction is left open during
             // the run.
             sqlite3_exec(f.holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;", nullptr, nullptr, nullptr);
         },
         [](Fixture& f) { sqlite3_close(f.holder); }},

        // ---- paths the system refuses
        {"a --data-dir past the path limit",
         "--headless --data-dir " + (fs::temp_directory_path() / std::string(5000, 'd')).string() + " --script {script}",
         "get scene\n", 2, {"--data-dir: the path is", "more than the system allows"}},
        {"--scenes \"\"", "--headless --scenes \"\" --script {script}", "get scene\n", 2,
         {"--scenes: expected a file or folder name, got an empty one"}},
        {"load with a 300-character scene name", "--headless --script {script}", "load " + longName + "\n", 1,
         {"no scene named '" + longName + "'"}},
        {"screenshot \"\"", "--script {script}", "load EngineDemo\nscreenshot \"\"\n", 1,
         {"screenshot: expected a file or folder name, got an empty one"}, nullptr, nullptr, Progress::Kept, true},
        {"a screenshot path past the name limit", "--script {script}",
         "load EngineDemo\nscreenshot " + std::string(300, 's') + ".png\n", 1, {"is 304 bytes long, more than the system allows"},
         nullptr, nullptr, Progress::Kept, true},
        {"a screenshot into a folder", "--script {script}", "load EngineDemo\nscreenshot {dir}\n", 1,
         {"could not write", "Is a directory"}, nullptr, nullptr, Progress::Kept, true},
        {"a screenshot over a read-only file", "--script {script}", "load EngineDemo\nscreenshot {dir}/shot.png\n", 1,
         {"could not write", "Permission denied"},
         [](Fixture& f) {
             // The file has to exist before its permissions change. The folder itself is open to
             // everyone, so the refusal comes from the file alone.
             WriteFile(f.dir / "shot.png", "an older picture");
             MakeReadOnly(f.dir / "shot.png");
         },
         nullptr, Progress::Kept, true, true},

        // ---- nesting past a sane depth
        {"scene children 40,000 deep", "--headless --scenes {dir}/scenes --script {script}", "load Deep\n", 1,
         {"Deep.json:1:", "nested deeper than 200 levels"}, [](Fixture& f) { f.Scene("Deep", DeepChildren(40000)); }},
        {"a settings file nested 200,000 deep", "--headless --settings {dir}/deep.json --script {script}",
         "expect prefs.int.totalCoins == 4321\n", 0, {"deep.json:1:1201: nested deeper than 200 levels"},
         [](Fixture& f) { WriteFile(f.dir / "deep.json", DeepObject(200000)); }},

        // ---- time without bounds
        {"set timeScale 100000", "--headless --script {script}",
         "load EngineDemo\nset timeScale 100000\nframes 600\nexpect time > 199\nexpect time < 202\n", 0,
         {" passed, 0 failed"}, nullptr,
         nullptr, Progress::Kept, false, false, 15},
        {"--dt 10000", "--headless --dt 10000 --script {script}", "load EngineDemo\nframes 40\nexpect time > 13\n", 0,
         {" passed, 0 failed"}, nullptr, nullptr, Progress::Kept, false, false, 15},
        // ---- float to integer casts
        {"wait 1e300", "--headless --script {script}", "wait 1e300\n", 1,
         {"error wait 1e300: that is more than 1000000000 frames"}},
        {"--dt inf", "--headless --dt inf --script {script}", "get scene\n", 2,
         {"--dt: must be a number above 0 and at most 1000000, got inf"}},
        {"dt 1e300 in a script", "--headless --script {script}", "dt 1e300\n", 1, {"usage: dt SECONDS"}},
        // ---- the automation clock
        {"a script that never sets the clock", "--headless --script {script}", "get clock.utc\nget clock.local\n", 0,
         {"value clock.utc = 2024-01-01T00:00:00", "value clock.local = 00:00:00"}},

        // ---- bad input that was already handled well
        {"a scene with a syntax error", "--headless --scenes {dir}/scenes --script {script}", "load Broken\n", 1,
         {"Broken.json:2:1: syntax error"}, [](Fixture& f) { f.Scene("Broken", "{\"objects\": [\n"); }},
        {"a scene with an unknown component", "--headless --scenes {dir}/scenes --script {script}", "load Odd\n", 1,
         {"Odd.json: object 'Thing': unknown component type 'Teleporter'"},
         [](Fixture& f) { f.Scene("Odd", "{\"objects\": [{\"name\": \"Thing\", \"components\": [{\"type\": \"Teleporter\"}]}]}"); }},
        {"a prefab that contains itself", "--headless --scenes {dir}/scenes --script {script}", "load Loop\n", 1,
         {"prefab prefabs/loop.json contains itself"},
         [](Fixture& f) {
             // The prefab lists itself as a child, so expanding it without a check would never
             // end.
             f.Assets({{"prefabs/loop.json", "{\"name\": \"L\", \"children\": [{\"prefab\": \"prefabs/loop.json\"}]}"}});
             f.Scene("Loop", "{\"objects\": [{\"prefab\": \"prefabs/loop.json\"}]}");
         }},
        {"a garbage script", "--headless --script {script}", std::string("\x7f" "ELF\x01\x02 \xff\xfe junk\n\"open quote\n"),
         1, {"unknown command", "a quote is not closed"}},
        {"an unknown option", "--headless --no-such-option --script {script}", "get scene\n", 2, {"--no-such-option"}},
        {"a level out of range", "--headless --level 99 --script {script}", "get scene\n", 2, {"--level"}},
    };
    return cases;
}

} // namespace

// Each case goes through the same steps: seed the progress with the game, prepare the bad input,
// run the game, release, check the result, then read the progress back with a second headless run.
// The order matters, since prepare works on the seeded store and the reading needs what release
// undoes.
TEST(BadInput, EveryCaseEndsWithAClearMessageAndTheProgressKept) {
    if (Binary().empty()) GTEST_SKIP() << "LONGSHOT_BINARY is not set";
    const bool xvfb = HaveXvfb();
    // The process id keeps test processes that run at the same time in separate folders.
    const fs::path root = fs::temp_directory_path() / ("longshot-badinput-" + std::to_string(getpid()));
    fs::remove_all(root);
    int skipped = 0;
    const std::vector<Case> cases = Cases();
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // Adds the case name to each failure below, as the loop carries on after a failed EXPECT.
        SCOPED_TRACE(c.name);
        if (c.windowed && !xvfb) {
            ++skipped;
            continue;
        }
        Fixture f;
        f.dir = root / std::to_string(i);
        f.data = f.dir / "data";
        f.scenes = f.dir / "scenes";
        // The default; prepare may point it at a changed copy.
        f.assets = fs::path(LONGSHOT_SOURCE_DIR) / "assets";
        fs::create_directories(f.data);
        fs::create_directories(f.scenes);
        // Another user (the unprivileged cases) may use the folders, as the player's own.
        chmod(root.c_str(), 0777);
        // Set explicitly because the umask limits the permissions of newly created folders.
        chmod(f.dir.c_str(), 0777);
        chmod(f.data.c_str(), 0777);

        // Seeding through the game's own script commands gives the store the layout the game
        // expects. The map is sorted, so the first value set is gun2.
        std::string seed = "prefs batch begin\n";
        for (const auto& [key, value] : kProgress) seed += "set prefs.int." + key + " " + value + "\n";
        for (int n = 0; n < c.fillers; ++n) seed += "set prefs.string.filler" + std::to_string(n) + " " + std::string(150, 'f') + "\n";
        seed += "prefs batch end\n";
        ASSERT_NE(Headless(f, seed).status, -1);
        if (c.prepare) c.prepare(f);

        const fs::path script = f.dir / "case.script";
        WriteFile(script, Replace(c.script, "{dir}", f.dir.string()));
        std::string args = Replace(Replace(c.args, "{script}", script.string()), "{dir}", f.dir.string());
        // A case that tests --data-dir itself brings its own, and a second one would get in its
        // way.
        if (args.find("--data-dir") == std::string::npos) args += " --data-dir " + f.data.string();
        args += " --assets " + f.assets.string();
        const Outcome r = Longshot(f, args, c.windowed, c.unprivileged, c.timeoutSeconds);
        if (c.release) c.release(f);

        EXPECT_EQ(r.status, c.status) << r.out.substr(0, 3000);
        // Each text is searched for on its own, so their order in the output does not matter.
        for (const std::string& m : c.mentions) EXPECT_NE(r.out.find(m), std::string::npos) << m << "\n" << r.out.substr(0, 3000);
        // This is what the C++ runtime prints when an exception goes uncaught.
        EXPECT_EQ(r.out.find("terminate called"), std::string::npos) << r.out.substr(0, 3000);

        // Compared inside EXPECT_TRUE so that a failure does not print the raw bytes of both
        // files.
        if (c.progress == Progress::Replaced) {
            EXPECT_TRUE(ReadFile(f.data / "prefs.db.corrupt-1") == f.replacedBytes) << "the bad file is kept as it was";
        }
        // Afterwards the store opens cleanly, and holds the progress.
        const Outcome after = Headless(f, "get prefs.int.totalCoins\nget prefs.int.lastLevelUnlock\nget prefs.int.gun2\n");
        // A line from the store at this point would mean that it still has something to complain
        // about after the case.
        EXPECT_EQ(after.out.find("PlayerPrefs:"), std::string::npos) << after.out;
        if (c.progress == Progress::Kept) {
            // The newline is part of the searched text, so 4321 does not match a longer number
            // such as 43210.
            for (const auto& [key, value] : kProgress)
                EXPECT_NE(after.out.find("value prefs.int." + key + " = " + value + "\n"), std::string::npos)
                    << key << "\n" << after.out;
        }
    }
    // With an error code, a failed clean-up does not throw and fail the test.
    std::error_code ec;
    fs::remove_all(root, ec);
    // The test as a whole still counts as passed, so the number of cases left out is printed here.
    if (skipped) std::cout << "[ SKIPPED  ] " << skipped << " windowed cases: no Xvfb\n";
}
