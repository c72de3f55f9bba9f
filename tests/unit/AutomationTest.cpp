// The automation driver run in-process on script text, plus the program's handling of bad input.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TestDataDir.h"
#include "app/Automation.h"
#include "platform/engine/AutomationHooks.h"
#include "platform/engine/Input.h"
#include "platform/engine/Settings.h"
#include "platform/engine/StaticFields.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/Transform.h"

namespace fs = std::filesystem;

namespace {

// Has matches whole lines, and Last is the closing count, or empty when nothing was printed.
struct ScriptRun {
    int status = 0;
    std::vector<std::string> lines;
    std::string text;

    bool Has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
    std::string Last() const { return lines.empty() ? "" : lines.back(); }
};

// Without a dataDir, preferences do not carry over from one call to the next; tests that need them
// to last pass one.
ScriptRun RunText(const std::string& script, app::RunOptions options = {}) {
    std::ostringstream out;
    ScriptRun r;
    r.status = app::RunScript(script, options, out);
    r.text = out.str();
    std::istringstream in(r.text);
    for (std::string line; std::getline(in, line);) r.lines.push_back(line);
    return r;
}

} // namespace

TEST(Automation, AnUnknownCommandIsAnErrorAndTheScriptGoesOn) {
    ScriptRun r = RunText("bogus 1 2\nexpect timeScale == 1\n");
    // One line for each command and then the count. An error counts as failed, and one failure
    // makes the status 1.
    ASSERT_EQ(r.lines.size(), 3u) << r.text;
    EXPECT_EQ(r.lines[0], "error bogus 1 2: unknown command 'bogus'");
    EXPECT_EQ(r.lines[1], "ok expect timeScale == 1");
    EXPECT_EQ(r.lines[2], "1 passed, 1 failed");
    EXPECT_EQ(r.status, 1);
}

TEST(Automation, BlankAndCommentLinesAreIgnoredAndLinesAreEchoedTrimmed) {
    // Trimming touches the ends; the three spaces inside are echoed as written but split words
    // like one.
    ScriptRun r = RunText("\n# a comment\n   expect   scene == Untitled   \n\t\n");
    EXPECT_EQ(r.lines, (std::vector<std::string>{"ok expect   scene == Untitled", "1 passed, 0 failed"}));
    EXPECT_EQ(r.status, 0);
}

TEST(Automation, QuotedWordsHoldSpacesAndValuesWithSpacesPrintQuoted) {
    // Neither set nor a successful get enters the count, which leaves one pass and two failures:
    // the check against two and the line whose quote stays open. An unset preference reads as
    // empty text.
    ScriptRun r = RunText(
        "set prefs.string.name \"two  words\"\n"
        "get prefs.string.name\n"
        "expect prefs.string.name == \"two  words\"\n"
        "expect prefs.string.name == two\n"
        "get prefs.string.missing\n"
        "set prefs.string.x \"open\n");
    EXPECT_TRUE(r.Has("value prefs.string.name = \"two  words\"")) << r.text;
    EXPECT_TRUE(r.Has("ok expect prefs.string.name == \"two  words\"")) << r.text;
    EXPECT_TRUE(r.Has("FAIL expect prefs.string.name == two: prefs.string.name is \"two  words\"")) << r.text;
    EXPECT_TRUE(r.Has("value prefs.string.missing = \"\"")) << r.text;
    EXPECT_TRUE(r.Has("error set prefs.string.x \"open: a quote is not closed")) << r.text;
    EXPECT_EQ(r.Last(), "1 passed, 2 failed");
}

TEST(Automation, ErrorsNameWhatIsMissing) {
    struct Case {
        const char* line;
        const char* output;
    };
    // Locked and Reset both exist: the first is not interactable, and the second sits under Pause,
    // which is not active. The clock row names a day that its year does not have, so the calendar
    // is checked and not the pattern alone.
    const std::vector<Case> cases = {
        {"get component.Counter.NoSuchClass.value", "unknown class 'NoSuchClass'"},
        {"get component.Counter.DemoCounter.nothing", "DemoCounter has no field 'nothing'"},
        {"get component.Nowhere.DemoCounter.value", "no object 'Nowhere'"},
        {"get component.Floor.DemoCounter.value", "Floor has no DemoCounter"},
        {"click Nowhere", "no object 'Nowhere'"},
        {"click tag:Nobody", "no active object with tag 'Nobody'"},
        {"click bound:DemoCounter.Explode", "no active widget bound to DemoCounter.Explode"},
        {"click bound:DemoCounter.Add(6)", "no active widget bound to DemoCounter.Add(6)"},
        {"click class:NoSuchClass", "unknown class 'NoSuchClass'"},
        {"click Label", "Canvas/Label has no Button"},
        {"click Locked", "button Canvas/Locked is not interactable"},
        {"click Reset", "button Canvas/Pause/Reset is not active"},
        {"get weapon.bulletsLeft", "no active WeaponBehavior"},
        {"get NoSuchState.killCounter", "unknown class 'NoSuchState'"},
        {"ads reward 5 coins", "no rewarded video is being shown"},
        {"press fire", "no active InputControl"},
        {"press trigger", "unknown control 'trigger' (fire, zoom, reload, sprint, crouch)"},
        {"set time 3", "time can only be read"},
        {"set timeScale fast", "expected a number, got 'fast'"},
        {"get nonsense", "unknown value name 'nonsense'"},
        {"set clock.utc 2023-02-29T00:00:00", "expected a UTC time YYYY-MM-DDTHH:MM:SS, got '2023-02-29T00:00:00'"},
        {"load Nowhere", "no scene named 'Nowhere'"},
        {"frames -1", "usage: frames N (N >= 0)"},
        {"screenshot shot.png", "screenshot needs a window"},
        {"expect scene ~ EngineDemo", "unknown comparison '~' (==, !=, <, <=, >, >=)"},
    };
    // Rows such as Floor and Locked need the scene's objects. Loading adds nothing to the count.
    std::string script = "load EngineDemo\n";
    for (const Case& c : cases) script += std::string(c.line) + "\n";
    ScriptRun r = RunText(script);
    for (const Case& c : cases)
        EXPECT_TRUE(r.Has(std::string("error ") + c.line + ": " + c.output)) << c.line << "\n" << r.text;
    EXPECT_EQ(r.Last(), "0 passed, " + std::to_string(cases.size()) + " failed");
}

TEST(Automation, ClickNeedsAnActiveInteractableButtonAndRunsItsBindingsAtOnce) {
    // No frames run between a click and the next check, so the bindings ran inside the click.
    // AddFive makes the value 5, and Locked, once interactable, puts it back to 0.
    ScriptRun r = RunText(
        "load EngineDemo\n"
        "click Locked\n"
        "expect component.Counter.DemoCounter.value == 0\n"
        "set button.Locked.interactable true\n"
        "click AddFive\n"
        "expect component.Counter.DemoCounter.value == 5\n"
        "click Locked\n"
        "expect component.Counter.DemoCounter.value == 0\n");
    EXPECT_TRUE(r.Has("error click Locked: button Canvas/Locked is not interactable")) << r.text;
    EXPECT_EQ(r.Last(), "3 passed, 1 failed");
}

TEST(Automation, ExpectComparesNumbersAsNumbersAndEverythingElseAsText) {
    struct Case {
        const char* check;
        const char* result;  // ok, FAIL or error
    };
    // Numbers are equal within a small tolerance: 0.00009 apart passes, 0.0002 does not. Ordering
    // uses it too, so 0.5 < 0.50001 fails, being counted as equal, while 0.5 <= 0.49995 passes.
    // Lists are compared number by number and must have the same length. Ordering plain text is an
    // error, but a number tested for equality with text just fails.
    const std::vector<Case> cases = {
        {"expect prefs.float.x == 0.50009", "ok"},   {"expect prefs.float.x == 0.5002", "FAIL"},
        {"expect prefs.float.x != 0.50009", "FAIL"}, {"expect prefs.float.x != 0.6", "ok"},
        {"expect prefs.float.x < 0.6", "ok"},        {"expect prefs.float.x < 0.50001", "FAIL"},
        {"expect prefs.float.x <= 0.49995", "ok"},   {"expect prefs.float.x > 0.4", "ok"},
        {"expect prefs.float.x >= 0.6", "FAIL"},     {"expect prefs.float.x == +0.5", "ok"},
        {"expect prefs.int.n == 3", "ok"},           {"expect prefs.int.n == 3.00001", "ok"},
        {"expect prefs.string.s == abc", "ok"},      {"expect prefs.string.s == ABC", "FAIL"},
        {"expect prefs.string.s != ABC", "ok"},      {"expect prefs.string.s == abc ", "ok"},
        {"expect prefs.string.v == 1,2,3", "ok"},    {"expect prefs.string.v == 1.00001,2,3", "ok"},
        {"expect prefs.string.v == 1,2", "FAIL"},    {"expect prefs.string.s < abd", "error"},
        {"expect prefs.float.x == abc", "FAIL"},
    };
    std::string script = "set prefs.float.x 0.5\nset prefs.int.n 3\nset prefs.string.s abc\nset prefs.string.v 1,2,3\n";
    for (const Case& c : cases) script += std::string(c.check) + "\n";
    ScriptRun r = RunText(script);
    int failed = 0;
    for (const Case& c : cases) {
        std::string line = c.check;
        while (line.back() == ' ') line.pop_back();  // lines are echoed trimmed
        const std::string result = c.result;
        // A passed line is echoed with nothing added, so it must match in full; FAIL and error
        // lines go on with a reason, so their beginning is compared.
        const std::string want = result == "ok" ? "ok " + line : result + " " + line + ": ";
        bool found = std::any_of(r.lines.begin(), r.lines.end(), [&](const std::string& out) {
            return result == "ok" ? out == want : out.starts_with(want);
        });
        EXPECT_TRUE(found) << c.check << " should be " << c.result << "\n" << r.text;
        if (result != "ok") ++failed;
    }
    EXPECT_EQ(r.Last(), std::to_string(cases.size() - failed) + " passed, " + std::to_string(failed) + " failed");
}

TEST(Automation, TheSameScriptTwiceGivesTheSameBytes) {
    // The script reads what could vary between runs: preferences, time, ticks, aim and error text.
    // The second run must start as fresh as the first, or values the first one stored would show.
    const std::string script =
        "load EngineDemo\n"
        "click Increment\n"
        "slider Step 3\n"
        "click Increment\n"
        "wait 2.5\n"
        "get component.*.DemoCounter.ticks\n"
        "get time\n"
        "aim tag:Target\n"
        "get component.Player.Transform.eulerAngles\n"
        "get component.Main Camera.Transform.eulerAngles\n"
        "teleport Far\n"
        "frames 10\n"
        "get component.Player.Transform.position\n"
        "load Nowhere\n"
        "get prefs.int.demo.count\n";
    ScriptRun a = RunText(script);
    ScriptRun b = RunText(script);
    // Two runs that stopped early would also print the same text.
    EXPECT_GT(a.lines.size(), 10u);
    EXPECT_EQ(a.text, b.text);
    EXPECT_EQ(a.text.find("longshot-run-"), std::string::npos) << "the temporary folder must not show";
}

TEST(Automation, ABrokenSceneIsAnErrorNamingFileObjectAndFieldAndTheSceneStays) {
    const testdata::TestDataDir dir("automation");
    // The bad value sits two objects deep, so the error has to give the path Menu/Counter and not
    // just Counter.
    fs::path file = dir.Write("Broken.json", R"({"objects": [
        {"name": "Menu", "children": [{"name": "Counter", "components": [{"type": "DemoCounter", "step": "many"}]}]}
    ]})");
    app::RunOptions options;
    options.sceneFolders = {dir.path()};
    // The two checks after the failed load would fail if the world were cleared before the file
    // had been read.
    ScriptRun r = RunText("load EngineDemo\nload Broken\nexpect scene == EngineDemo\nexpect text.Label == \"Count: 0\"\n", options);
    std::string error;
    for (const std::string& line : r.lines)
        if (line.starts_with("error load Broken: ")) error = line;
    ASSERT_FALSE(error.empty()) << r.text;
    EXPECT_NE(error.find(file.string()), std::string::npos) << error;
    EXPECT_NE(error.find("Menu/Counter"), std::string::npos) << error;
    EXPECT_NE(error.find("DemoCounter.step"), std::string::npos) << error;
    EXPECT_EQ(r.Last(), "2 passed, 1 failed");
}

TEST(Automation, ScenesDirectiveAddsAFolderRelativeToTheScript) {
    const testdata::TestDataDir dir("automation");
    fs::create_directories(dir.path() / "scripts");
    fs::create_directories(dir.path() / "scenes");
    dir.Write("scenes/Tiny.json", R"({"objects": [{"name": "Only"}]})");
    app::RunOptions options;
    options.scriptDir = dir.path() / "scripts";
    // The first line is read as a directive, though it looks like a comment. From scriptDir,
    // ../scenes leads to the folder that holds Tiny.json.
    ScriptRun r = RunText("# scenes: ../scenes\nload Tiny\nexpect scene == Tiny\nexpect object.Only.active == true\n", options);
    EXPECT_EQ(r.lines, (std::vector<std::string>{"scene: Tiny", "ok expect scene == Tiny",
                                                 "ok expect object.Only.active == true", "2 passed, 0 failed"}));
}

TEST(Automation, IncludeRunsAnotherFilesLinesInPlaceRelativeToTheIncludingFile) {
    const testdata::TestDataDir dir("automation-include");
    fs::create_directories(dir.path() / "scripts/parts");
    dir.Write("scripts/parts/outer.part", "expect timeScale == 1\ninclude inner.part\n");
    dir.Write("scripts/parts/inner.part", "# a comment\nset timeScale 2\n");
    dir.Write("scripts/parts/self.part", "include self.part\n");
    app::RunOptions options;
    options.scriptDir = dir.path() / "scripts";
    // Includes are expanded before the first command runs: the three include errors come out ahead
    // of the check that opens outer.part. inner.part is found beside outer.part, not in scriptDir,
    // and sets timeScale between the two checks, so they see 1 and then 2. The depth limit is what
    // ends a file that includes itself.
    ScriptRun r = RunText("include parts/outer.part\nexpect timeScale == 2\ninclude parts/missing.part\n"
                          "include parts/self.part\ninclude a b\n",
                          options);
    ASSERT_EQ(r.lines.size(), 6u) << r.text;
    EXPECT_TRUE(r.lines[0].starts_with("error include parts/missing.part: cannot read ")) << r.lines[0];
    EXPECT_TRUE(r.lines[1].starts_with("error include self.part: includes nest deeper than 16")) << r.lines[1];
    EXPECT_EQ(r.lines[2], "error include a b: include takes one file");
    EXPECT_EQ(r.lines[3], "ok expect timeScale == 1");
    EXPECT_EQ(r.lines[4], "ok expect timeScale == 2");
    EXPECT_EQ(r.lines[5], "2 passed, 3 failed");
}

TEST(Automation, WaitUntilRunsFramesUntilTheCheckHoldsOrItsTimeRunsOut) {
    // The wait ends on the first frame where the check holds, so time passes 0.5 by no more than a
    // frame: at 1/60 s, about 0.517. The second wait gives up after 0.1 s and counts as failed,
    // but the script goes on.
    ScriptRun r = RunText("wait-until time >= 0.5 2\nexpect time < 0.52\nwait-until time > 100 0.1\n"
                          "expect time < 0.65\nwait-until time 1 2\nwait-until time ~ 1 2\n");
    ASSERT_EQ(r.lines.size(), 7u) << r.text;
    EXPECT_EQ(r.lines[0], "ok wait-until time >= 0.5 2");
    EXPECT_EQ(r.lines[1], "ok expect time < 0.52");
    EXPECT_TRUE(r.lines[2].starts_with("FAIL wait-until time > 100 0.1: time is still ")) << r.lines[2];
    EXPECT_EQ(r.lines[3], "ok expect time < 0.65");
    EXPECT_EQ(r.lines[4], "error wait-until time 1 2: usage: wait-until NAME OP VALUE SECONDS");
    EXPECT_EQ(r.lines[5], "error wait-until time ~ 1 2: unknown comparison '~' (==, !=, <, <=, >, >=)");
    EXPECT_EQ(r.lines[6], "3 passed, 3 failed");
}

TEST(Automation, QuitEndsTheScriptCountingWhatRan) {
    // Had bogus run, it would have counted as failed.
    ScriptRun r = RunText("expect scene == Untitled\nquit\nbogus\n");
    EXPECT_EQ(r.lines, (std::vector<std::string>{"ok expect scene == Untitled", "1 passed, 0 failed"}));
}

TEST(Automation, RelaunchStartsTheGameAfreshWithTheSameStoreAndMayFollowAQuit) {
    // A relaunch empties what the game holds in memory, here the scene and the static killCounter,
    // and keeps the preferences and the clock that was set. It works with or without a quit before
    // it. The last quit has no relaunch after it, so bogus is not run.
    ScriptRun r = RunText(
        "set clock.utc 2024-05-01T12:00:00\n"
        "set prefs.int.coins 120\n"
        "set Constants.killCounter 4\n"
        "load EngineDemo\n"
        "quit\n"
        "relaunch\n"
        "expect scene == Untitled\n"
        "expect Constants.killCounter == 0\n"
        "expect prefs.int.coins == 120\n"
        "expect clock.utc == 2024-05-01T12:00:00\n"
        "load EngineDemo\n"
        "relaunch\n"
        "expect scene == Untitled\n"
        "quit\n"
        "bogus\n");
    EXPECT_EQ(r.Last(), "5 passed, 0 failed") << r.text;
    EXPECT_FALSE(r.Has("error bogus: unknown command 'bogus'")) << r.text;
}

TEST(Automation, TapGoesToWhatIsDrawnOnTopWhereverTheScreenPutsIt) {
    // A tap goes to a place on the screen, so unlike click it is no error when the button does not
    // respond: tapping Locked, or AddFive under the panel, leaves the value at 5. In the smaller
    // window Increment must be found at its new place, which gives 6. The two failures are Spare
    // and the undersized window.
    ScriptRun r = RunText(
        "load EngineDemo\n"
        "tap AddFive\n"
        "expect component.Counter.DemoCounter.value == 5\n"
        "tap Locked\n"
        "expect component.Counter.DemoCounter.value == 5\n"
        // The pause panel lies over the buttons: the tap is its, not theirs.
        "set object.Pause.active true\n"
        "tap AddFive\n"
        "expect component.Counter.DemoCounter.value == 5\n"
        "set object.Pause.active false\n"
        "window 640 360\n"
        "tap Increment\n"
        "expect component.Counter.DemoCounter.value == 6\n"
        "tap Spare\n"
        "window 1 1\n");
    EXPECT_EQ(r.Last(), "4 passed, 2 failed") << r.text;
    EXPECT_TRUE(r.Has("error tap Spare: Targets/Spare is not on the screen (it has no RectTransform)")) << r.text;
    EXPECT_TRUE(r.Has("error window 1 1: usage: window WIDTH HEIGHT (pixels, 16 to 8192)")) << r.text;
    // The run gives the screen's size back.
    EXPECT_EQ(engine::Screen::width, 1280);
    EXPECT_EQ(engine::Screen::height, 720);
}

TEST(Automation, PreferencesLiveInTheDataFolderAndSurviveRuns) {
    const testdata::TestDataDir dir("automation");
    app::RunOptions options;
    options.dataDir = dir.path();
    RunText("set prefs.int.coins 120\n", options);
    EXPECT_TRUE(fs::exists(dir.path() / "prefs.db"));
    ScriptRun r = RunText("expect prefs.int.coins == 120\n", options);
    EXPECT_EQ(r.Last(), "1 passed, 0 failed") << r.text;
    // Without a data folder every run starts empty.
    EXPECT_EQ(RunText("expect prefs.has.coins == false\n").Last(), "1 passed, 0 failed");
}

// A script's batch is one decision of the game: its writes land when the batch ends, together.
TEST(Automation, PreferenceBatchesCommitTheirWritesWhenTheyEnd) {
    const testdata::TestDataDir dir("automation");
    app::RunOptions options;
    options.dataDir = dir.path();
    // This value must survive the failed commit.
    RunText("set prefs.int.totalCoins 500\n", options);
    // A second connection holds the write lock: the batch's one commit fails, and none of it lands.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir.path() / "prefs.db").c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock at once, without a write of its own, so the run
    // below can read its preferences but cannot commit them.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // Inside the batch the script already reads its own 200, although nothing has been stored. The
    // second batch end has nothing to close.
    ScriptRun r = RunText(
        "prefs batch begin\nset prefs.int.gun2 1\nset prefs.int.totalCoins 200\nexpect prefs.int.totalCoins == 200\n"
        "prefs batch end\nprefs batch end\nprefs batch\n",
        options);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(r.Has("ok expect prefs.int.totalCoins == 200")) << r.text;
    EXPECT_TRUE(r.Has("error prefs batch end: no prefs batch has begun")) << r.text;
    EXPECT_TRUE(r.Has("error prefs batch: usage: prefs fresh, prefs batch begin or prefs batch end")) << r.text;
    // One message lists both keys, since the writes fail together. The run after it finds 500 and
    // no gun2, which rules out a half-saved batch.
    EXPECT_NE(r.text.find("log: PlayerPrefs: could not save 'gun2', save 'totalCoins'"), std::string::npos) << r.text;
    EXPECT_EQ(RunText("expect prefs.int.totalCoins == 500\nexpect prefs.has.gun2 == false\n", options).Last(),
              "2 passed, 0 failed");

    // Unlocked, the same batch lands whole; one still open at the end of the script is committed.
    RunText("prefs batch begin\nset prefs.int.gun2 1\nset prefs.int.totalCoins 200\n", options);
    EXPECT_EQ(RunText("expect prefs.int.totalCoins == 200\nexpect prefs.int.gun2 == 1\n", options).Last(),
              "2 passed, 0 failed");
}

TEST(Automation, KeysTapForOneFrameAndLookAxesLastOneFrame) {
    // The probes let the script read input as static fields, at the moment it asks. They capture
    // nothing, so they stay callable after this test returns.
    engine::StaticFields::Accessor space{"Probe.space", "bool",
                                         [] { return engine::Input::GetKey(engine::KeyCode::Space) ? "true" : "false"; },
                                         nullptr};
    engine::StaticFields::Add(space);
    engine::StaticFields::Add({"Probe.lookX", "float",
                               [] { return std::to_string(static_cast<int>(engine::Input::GetAxisRaw("Mouse X"))); },
                               nullptr});
    engine::StaticFields::Add({"Probe.moveY", "float",
                               [] { return std::to_string(static_cast<int>(engine::Input::GetAxisRaw("Vertical"))); },
                               nullptr});
    // Input given before frames shows in the frame that follows. In the second frame the key is up
    // again and the look axis is back at 0, while the move axis stays at 1. A key set down, unlike
    // a tap, is still held after three frames.
    ScriptRun r = RunText(
        "key space tap\nlook 7 0\nmove 0 1\n"
        "frames 1\nexpect Probe.space == true\nexpect Probe.lookX == 7\nexpect Probe.moveY == 1\n"
        "frames 1\nexpect Probe.space == false\nexpect Probe.lookX == 0\nexpect Probe.moveY == 1\n"
        "key space down\nframes 3\nexpect Probe.space == true\n"
        "get Probe.nothing\n");
    EXPECT_TRUE(r.Has("error get Probe.nothing: Probe has no static field 'nothing'")) << r.text;
    EXPECT_EQ(r.Last(), "7 passed, 1 failed") << r.text;
}

TEST(Automation, StaticFieldsAndServiceHooksAnswerTheirNames) {
    // Static because the registry is handed its address; a plain local would leave that pointer
    // dangling after the test.
    static int killCounter = 0;
    engine::StaticFields::Add("TestState.killCounter", &killCounter);
    std::string remoteCoins = "10";
    std::vector<std::string> adsCommands;
    // Both functions ignore the name they are given. They hold remoteCoins by reference, as the
    // command below holds adsCommands, so both are removed before the test ends.
    int value = engine::AutomationHooks::AddValue(
        "fake.", {[&](std::string_view, std::string& out, std::string&) {
                        out = remoteCoins;
                        return true;
                    },
                    [&](std::string_view, std::string_view v, std::string&) {
                        remoteCoins = v;
                        return true;
                    }});
    // words holds what follows the command name, so fakeads alone gives an empty list. Returning
    // false turns err into the error line.
    int command = engine::AutomationHooks::AddCommand("fakeads", [&](const std::vector<std::string>& words, std::string& err) {
        if (words.empty()) {
            err = "usage: fakeads close";
            return false;
        }
        adsCommands.push_back(words[0]);
        return true;
    });
    // Setting the int to many is refused and leaves 4 in place. That error and the bare fakeads
    // are the two failures.
    ScriptRun r = RunText(
        "set TestState.killCounter 4\nexpect TestState.killCounter == 4\nset TestState.killCounter many\n"
        "set fake.coins 25\nexpect fake.coins == 25\nfakeads close\nfakeads\n");
    engine::AutomationHooks::Remove(value);
    engine::AutomationHooks::Remove(command);
    EXPECT_EQ(killCounter, 4);
    EXPECT_EQ(remoteCoins, "25");
    EXPECT_EQ(adsCommands, std::vector<std::string>{"close"});
    EXPECT_TRUE(r.Has("error fakeads: usage: fakeads close")) << r.text;
    EXPECT_EQ(r.Last(), "2 passed, 2 failed") << r.text;
}

TEST(Automation, AimTurnsTheBodyAndTheCameraToTheTargetsColliderCentre) {
    struct Case {
        const char* target;
        engine::Vector3 centre;
    };
    // EngineDemo: Near has a box one metre up its centre, Far a sphere at its position.
    const std::vector<Case> cases = {{"Near", {3, 1.5f, 5}}, {"Far", {-10, 4, 40}}, {"Spare", {0, 1, 2}}};
    for (const Case& c : cases) {
        // Starts below zero to tell a listener that was not called from a perfect aim, which gives
        // 0.
        float err = -1;
        float bodyTilt = -1;
        // Measured inside the listener, while the script's scene is loaded; it need not be there
        // after RunText returns. The locals are captured by reference, so the listener is removed
        // before the loop moves on.
        int id = engine::AutomationHooks::AddAimListener([&](float, float) {
            engine::Transform& cam = engine::Camera::main()->transform();
            engine::Vector3 want = (c.centre - cam.position()).normalized();
            // For small angles this length is close to the angle in radians, so 0.001 allows about
            // 0.06 degrees.
            err = (cam.forward() - want).magnitude();
            // The root may turn about y, so x and z must stay at zero; the camera takes the tilt.
            engine::Vector3 body = cam.root().eulerAngles();
            bodyTilt = std::abs(body.x) + std::abs(body.z);
        });
        ScriptRun r = RunText(std::string("load EngineDemo\naim ") + c.target + "\n");
        engine::AutomationHooks::Remove(id);
        EXPECT_EQ(r.Last(), "0 passed, 0 failed") << r.text;
        EXPECT_GE(err, 0) << c.target;
        EXPECT_LT(err, 1e-3f) << c.target;
        EXPECT_LT(bodyTilt, 1e-3f) << c.target << ": the body only turns about y";
    }
}

TEST(Settings, UserFileMergesOverDefaultsAndDottedKeysReachNestedValues) {
    const testdata::TestDataDir dir("automation");
    fs::path defaults = dir.Write("settings.json", R"({"applicationIdentifier": "com.a", "ads": {"banner": {"High": "b-high", "All": "b-all"}},
        "links": {"store": "market://details?id="}, "volume": 0.5, "count": 3, "on": true})");
    // Banner gives High and nothing else. Merging goes down into nested objects, so All stays from
    // the defaults; replacing ads as a whole would lose b-all.
    fs::path user = dir.Write("user.json", R"({"ads": {"banner": {"High": "mine"}}, "volume": 1})");
    std::string err;
    ASSERT_TRUE(engine::Settings::LoadDefaults(defaults, err)) << err;
    ASSERT_TRUE(engine::Settings::MergeFile(user, err)) << err;
    engine::Settings::Set("links.web", "https://x.example/");
    EXPECT_EQ(engine::Settings::GetString("ads.banner.High"), "mine");
    EXPECT_EQ(engine::Settings::GetString("ads.banner.All"), "b-all");
    EXPECT_EQ(engine::Settings::GetString("links.store"), "market://details?id=");
    EXPECT_EQ(engine::Settings::GetString("links.web"), "https://x.example/");
    EXPECT_EQ(engine::Settings::GetDouble("volume"), 1.0);
    EXPECT_EQ(engine::Settings::GetInt("count"), 3);
    // The 7 is the fallback for a value that is not a number: volume is now the user's 1, but the
    // identifier is text.
    EXPECT_EQ(engine::Settings::GetInt("volume", 7), 1);
    EXPECT_EQ(engine::Settings::GetInt("applicationIdentifier", 7), 7);
    EXPECT_TRUE(engine::Settings::GetBool("on"));
    EXPECT_EQ(engine::Settings::GetString("ads.missing.x", "none"), "none");
    // Settings are static, so they are emptied for the tests that follow.
    engine::Settings::Clear();
}

TEST(Settings, ABrokenFileIsReportedWithLineAndColumnAndChangesNothing) {
    const testdata::TestDataDir dir("automation");
    fs::path defaults = dir.Write("settings.json", R"({"volume": 0.5})");
    fs::path broken = dir.Write("broken.json", "{\n  \"volume\": 1,\n  \"links\": {oops}\n}\n");
    const std::string before = "{\n  \"volume\": 1,\n  \"links\": {oops}\n}\n";
    std::string err;
    ASSERT_TRUE(engine::Settings::LoadDefaults(defaults, err));
    // The broken file sets volume to 1 ahead of the mistake on its third line. The value staying
    // at 0.5 shows that nothing is merged until the file has parsed.
    EXPECT_FALSE(engine::Settings::MergeFile(broken, err));
    EXPECT_NE(err.find(broken.string() + ":3:"), std::string::npos) << err;
    EXPECT_EQ(engine::Settings::GetDouble("volume"), 0.5);
    std::ifstream in(broken);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before) << "the user's file is left as it was";
    // Valid JSON is not enough: the top level has to be an object, not a list.
    EXPECT_FALSE(engine::Settings::LoadDefaults(dir.Write("list.json", "[1, 2]"), err));
    EXPECT_NE(err.find("expected a JSON object"), std::string::npos) << err;
    engine::Settings::Clear();
}

// The program itself, when the build says where it is (LONGSHOT_BINARY).
TEST(Program, BadInputIsOneLineOnStandardErrorWithStatusTwo) {
    // The environment variable wins over the path built in at compile time, so another binary can
    // be tested without rebuilding. With neither, the test is skipped, not failed.
    const char* binary = std::getenv("LONGSHOT_BINARY");
#ifdef LONGSHOT_BINARY_PATH
    if (!binary) binary = LONGSHOT_BINARY_PATH;
#endif
    if (!binary || !fs::exists(binary)) GTEST_SKIP() << "LONGSHOT_BINARY is not set";
    const testdata::TestDataDir dir("automation");
    struct Case {
        std::string args;
        std::string mention;
    };
    // The rows give a script file that does not exist, an unknown option, a seed that is not a
    // number and a time step of zero. In the last two the option must be reported, not the script
    // x.
    const std::vector<Case> cases = {
        {"--headless --script " + (dir.path() / "missing.script").string(), "missing.script"},
        {"--headless --no-such-option", "--no-such-option"},
        {"--headless --seed twelve --script x", "--seed"},
        {"--headless --dt 0 --script x", "--dt"},
    };
    for (const Case& c : cases) {
        fs::path out = dir.path() / "out.txt", err = dir.path() / "err.txt";
        // Output and errors go to separate files so each can be checked by itself. The shell
        // creates both even when nothing is written, so the size check has a file to read.
        std::string command = std::string(binary) + " " + c.args + " >" + out.string() + " 2>" + err.string();
        // system returns a wait status, not the exit code, so it has to be unpacked: on Linux,
        // exit code 2 arrives as 512.
        int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << c.args;
        EXPECT_EQ(WEXITSTATUS(status), 2) << c.args;
        std::ifstream in(err);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        ASSERT_EQ(lines.size(), 1u) << c.args;
        EXPECT_NE(lines[0].find(c.mention), std::string::npos) << lines[0];
        EXPECT_EQ(fs::file_size(out), 0u) << c.args;
    }
}
