/*
 * Puts the game's static state, settings, saved data and scene folders into a known condition
 * around each test, and collects what the game writes while the test runs. SetUp redirects the
 * data folder, loads the default settings, resets the game and then adds the sinks. A test calls
 * Load, acts through Click and PressKey, lets frames pass with Run, and reads objects by path or
 * searches the collected lines. TearDown removes the sinks first and then resets the same state,
 * so nothing leaks into the next test of the process.
 */
#pragma once
// A gameplay scene from tests/fixtures/mission/scenes (the mission manager with its dialogues,
// texts and buttons, the advert manager and the in-game audio) and what a test reads back: console
// lines, analytics events, advert service lines, objects by path.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "TestDataDir.h"
#include "ads/AdsHandler.h"
#include "ads/RemoteValues.h"
#include "core/Constants.h"
#include "mission/SceneUIManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Codecs.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Input.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Random.h"
#include "platform/engine/ScreenCapture.h"
#include "platform/engine/Settings.h"
#include "platform/engine/Trace.h"
#include "platform/engine/UserData.h"
#include "platform/engine/render/RenderSettings.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"
#include "platform/sdk/Analytics.h"
#include "platform/sdk/Services.h"

namespace missiontest {

namespace fs = std::filesystem;

// Built from the source directory given at compile time, so the tests do not depend on the working
// directory.
inline const fs::path kMissionFixtures = fs::path(LONGSHOT_SOURCE_DIR) / "tests/fixtures/mission";

class MissionTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Comes before ResetGame and the first scene, so what the game saves from here on goes to
        // the test's temporary folder.
        engine::UserData::SetDataDir(dataDir_);
        std::string err;
        // A fatal failure here leaves SetUp before the sinks exist. GoogleTest then skips the test
        // body but still calls TearDown.
        ASSERT_TRUE(engine::Settings::LoadDefaults(engine::Assets::Root() / "settings.json", err)) << err;
        engine::Assets::ClearSceneFolders();
        engine::Assets::AddSceneFolder(kMissionFixtures / "scenes");
        ResetGame();
        // Added after the reset, so its messages are not collected. An error goes into both logs_
        // and errors_.
        logSink_ = engine::Debug::AddSink([this](engine::LogLevel level, const std::string& line) {
            logs_.push_back(line);
            if (level == engine::LogLevel::Error) errors_.push_back(line);
        });
        // Lines on the Event channel go to events_, those of every other channel to ads_.
        traceSink_ = engine::Trace::AddSink([this](engine::TraceChannel channel, const std::string& line) {
            (channel == engine::TraceChannel::Event ? events_ : ads_).push_back(line);
        });
    }

    void TearDown() override {
        // Both sinks capture this fixture, so they have to go before it is destroyed.
        engine::Debug::RemoveSink(logSink_);
        engine::Trace::RemoveSink(traceSink_);
        EngineTest::TearDown();
        ResetGame();
        sdk::Analytics::Reset();
        engine::Assets::ClearSceneFolders();
        engine::Assets::SetRoot({});
        engine::Settings::Clear();
        engine::UserData::SetDataDir({});
    }

    // Statics outlive scenes and tests, which is why this runs both before and after a test. The
    // fixed random seed makes runs repeatable.
    static void ResetGame() {
        engine::PlayerPrefs::DeleteAll();
        engine::Input::Reset();
        engine::Random::InitState(1);
        engine::Application::Reset();
        engine::ScreenCapture::Reset();
        engine::RenderSettings::Reset();
        sdk::Services::Reset();
        game::AdsHandler::ResetStatics();
        game::RemoteValues::Reset();
        game::Constants::ResetToInitialValues();
    }

    /// Loads the scene and runs its first frame, so its objects have started.
    void Load(const std::string& scene) {
        std::string err;
        // A failed ASSERT leaves just this helper. The calling test goes on, and Manager() may
        // then be null.
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow(scene, err)) << err;
        Frames(1);
        ASSERT_NE(Manager(), nullptr) << scene << " has no started SceneUIManager";
    }

    // Null until a scene's manager has started. Ask again after a scene change, since an older
    // pointer belongs to the scene that is gone.
    static game::SceneUIManager* Manager() { return game::SceneUIManager::instance.get(); }

    /// Frames of 1/60 s of real time for about `seconds`.
    static void Run(double seconds) { Frames(static_cast<int>(std::lround(seconds * 60))); }

    /// An object by path, active or not.
    static engine::GameObject* Obj(const std::string& path) { return engine::detail::FindAnyByPath(path); }
    // False for an empty reference as well as for an object that is off itself or under a parent
    // that is off.
    static bool Active(const engine::Ref<engine::GameObject>& obj) { return obj && obj->activeInHierarchy(); }
    static bool Active(const std::string& path) {
        // A path that matches nothing also counts as not active, so a misspelt one passes an
        // EXPECT_FALSE.
        engine::GameObject* g = Obj(path);
        return g && g->activeInHierarchy();
    }
    static std::string TextOf(const engine::Ref<engine::Text>& t) { return t ? t->text : "<no text>"; }

    /// Taps a button of the scene as a player would.
    static void Click(const std::string& path) {
        engine::GameObject* g = Obj(path);
        ASSERT_NE(g, nullptr) << path;
        auto* b = g->GetComponent<engine::Button>();
        ASSERT_NE(b, nullptr) << path;
        ASSERT_TRUE(b->Click()) << path << " is not tappable";
    }

    /// Down for one frame, then up.
    static void PressKey(engine::KeyCode key) {
        engine::Input::SetKey(key, true);
        Frames(1);
        // No frame runs after the release. A test that needs one with the key up must run it
        // itself.
        engine::Input::SetKey(key, false);
    }

    bool Logged(const std::string& text) const { return Contains(logs_, text, false); }
    bool LoggedLine(const std::string& line) const { return Contains(logs_, line, true); }
    bool Event(const std::string& name) const { return Contains(events_, name, true); }
    bool AdsLine(const std::string& text) const { return Contains(ads_, text, false); }
    // Starts a new stretch of observation, so later checks see only what follows.
    void ClearSeen() {
        logs_.clear();
        errors_.clear();
        events_.clear();
        ads_.clear();
    }

    // With `whole` the line must equal the text; otherwise the text may stand anywhere in it.
    static bool Contains(const std::vector<std::string>& lines, const std::string& text, bool whole) {
        for (auto& l : lines)
            if (whole ? l == text : l.find(text) != std::string::npos) return true;
        return false;
    }

    // Declared before dataDir_, which is built from it: members are initialised in order of
    // declaration.
    testdata::TestDataDir tmp_{"mission"};
    fs::path dataDir_ = tmp_ / "data";  // not there yet: the game makes it
    std::vector<std::string> logs_, errors_, events_, ads_;
    int logSink_ = 0, traceSink_ = 0;
};

} // namespace missiontest
