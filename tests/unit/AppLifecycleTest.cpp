// The app's life cycle: background and foreground notices reach the components that ask for them,
// hold the audio output and make preferences durable before the call returns; a low-memory warning
// drops only what nothing holds; the windowed backend's SDL events translate to the same notices.
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "TestDataDir.h"
#include "platform/backend/SdlLifecycle.h"
#include "platform/engine/Application.h"
#include "platform/engine/Assets.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Transform.h"
#include "platform/engine/audio/AudioClip.h"
#include "platform/engine/audio/AudioMixer.h"

using namespace engine;
using enginetest::EngineTest;
using enginetest::Journal;
using enginetest::Probe;
namespace fs = std::filesystem;
using Life = Application::LifecycleEvent;

namespace {

// Records its pause notices; can write a preference on the way out, as a game might.
class PauseProbe : public Behaviour {
    ENGINE_COMPONENT(PauseProbe, Behaviour)
public:
    std::string label = "pause";
    std::string prefOnPause;
    void OnApplicationPause(bool paused) override {
        Journal().push_back(label + (paused ? ":paused" : ":resumed"));
        if (paused && !prefOnPause.empty()) PlayerPrefs::SetInt(prefOnPause, 7);
    }
};
ENGINE_REGISTER(PauseProbe) {}

PauseProbe* AddPauseProbe(GameObject* g, const std::string& label) {
    auto* p = g->AddComponent<PauseProbe>();
    p->label = label;
    return p;
}

class AppLifecycle : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Application::ResetLifecycle();
        AudioMixer::Reset();
    }
    void TearDown() override {
        Application::ResetLifecycle();
        AudioMixer::Reset();
        PlayerPrefs::Close();
        EngineTest::TearDown();
    }
};

// The integer a database file holds for key, read from that file alone; nullopt when absent.
std::optional<int> StoredInt(const fs::path& file, const std::string& key) {
    sqlite3* db = nullptr;
    std::optional<int> value;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT ivalue FROM prefs WHERE key = ?1", -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW) value = sqlite3_column_int(st, 0);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    return value;
}

// What a backup that copies the database file, and nothing beside it, would keep.
std::optional<int> IntInACopyOfTheFileAlone(const fs::path& file, const fs::path& copy, const std::string& key) {
    fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
    return StoredInt(copy, key);
}

} // namespace

TEST_F(AppLifecycle, PauseNoticesReachActiveEnabledComponentsInSceneOrderOnceEachWay) {
    GameObject* a = CreateGameObject("a");
    AddPauseProbe(a, "a");
    GameObject* child = CreateGameObject("child");
    child->transform().SetParent(&a->transform(), false);
    AddPauseProbe(child, "child");
    GameObject* off = CreateGameObject("off");
    AddPauseProbe(off, "inactive");
    off->SetActive(false);
    AddPauseProbe(CreateGameObject("disabled"), "disabled")->SetEnabled(false);
    AddPauseProbe(CreateGameObject("b"), "b");
    Frames(1);
    Journal().clear();

    // A phone says it twice (will, then did) and the window loses its focus too: one pause.
    Application::Notify(Life::FocusLost);
    Application::Notify(Life::WillEnterBackground);
    Application::Notify(Life::DidEnterBackground);
    EXPECT_TRUE(Application::inBackground());
    EXPECT_EQ(Journal(), (std::vector<std::string>{"a:paused", "child:paused", "b:paused"}));

    // The system is only getting the app ready: it is not on screen yet.
    Journal().clear();
    Application::Notify(Life::WillEnterForeground);
    EXPECT_TRUE(Application::inBackground());
    EXPECT_TRUE(Journal().empty());
    Application::Notify(Life::DidEnterForeground);
    Application::Notify(Life::FocusGained);
    EXPECT_FALSE(Application::inBackground());
    EXPECT_EQ(Journal(), (std::vector<std::string>{"a:resumed", "child:resumed", "b:resumed"}));

    // Coming back without having gone is nothing.
    Journal().clear();
    Application::EnterForeground();
    EXPECT_TRUE(Journal().empty());
}

TEST_F(AppLifecycle, ComponentsWithoutThePauseCallbackAreNotCalled) {
    // A probe with every other callback: the pause notice is optional, like the rest.
    GameObject* g = CreateGameObject("g");
    g->AddComponent<Probe>()->label = "probe";
    Frames(1);
    Journal().clear();
    Application::EnterBackground();
    Application::EnterForeground();
    EXPECT_TRUE(Journal().empty());
}

TEST_F(AppLifecycle, TheBackgroundHoldsTheAudioClockSilentAndTheForegroundRunsItAgain) {
    AudioMixer::AdvanceSimulated(0.5);
    ASSERT_NEAR(AudioSettings::dspTime(), 0.5, 1e-9);
    Application::EnterBackground();
    EXPECT_TRUE(AudioMixer::suspended());
    AudioMixer::AdvanceSimulated(2.0);
    EXPECT_NEAR(AudioSettings::dspTime(), 0.5, 1e-9);
    EXPECT_EQ(AudioMixer::PeakSinceUpdate(), 0.0f);
    Application::EnterForeground();
    EXPECT_FALSE(AudioMixer::suspended());
    AudioMixer::AdvanceSimulated(0.25);
    EXPECT_NEAR(AudioSettings::dspTime(), 0.75, 1e-9);

    // A stall held by someone else outlasts a trip to the background.
    AudioMixer::SetStalled(true);
    Application::EnterBackground();
    Application::EnterForeground();
    EXPECT_TRUE(AudioMixer::stalled());
    AudioMixer::AdvanceSimulated(1.0);
    EXPECT_NEAR(AudioSettings::dspTime(), 0.75, 1e-9);
}

TEST_F(AppLifecycle, GoingToTheBackgroundLeavesEveryValueInTheDatabaseFileItself) {
    const testdata::TestDataDir dir("lifecycle-prefs");
    const fs::path file = dir / "prefs.db";
    ASSERT_TRUE(PlayerPrefs::Open(file));
    PlayerPrefs::SetInt("totalCoins", 1234);
    // Committed, but in the journal beside the file: a copy of the file alone would lose it.
    ASSERT_EQ(IntInACopyOfTheFileAlone(file, dir / "before.db", "totalCoins"), std::nullopt);

    auto* probe = AddPauseProbe(CreateGameObject("saver"), "saver");
    probe->prefOnPause = "writtenOnTheWayOut";
    Frames(1);
    Application::Notify(Life::WillEnterBackground);
    // Before the call returned: the value, and what a component wrote on the way out.
    EXPECT_EQ(IntInACopyOfTheFileAlone(file, dir / "after.db", "totalCoins"), 1234);
    EXPECT_EQ(StoredInt(dir / "after.db", "writtenOnTheWayOut"), 7);
    // And the store goes on working afterwards.
    Application::Notify(Life::DidEnterForeground);
    PlayerPrefs::SetInt("totalCoins", 1300);
    EXPECT_EQ(PlayerPrefs::GetInt("totalCoins"), 1300);
    PlayerPrefs::Close();
    EXPECT_EQ(StoredInt(file, "totalCoins"), 1300);
}

TEST_F(AppLifecycle, ABatchOpenWhenTheAppGoesAwayCommitsWhatItHolds) {
    const testdata::TestDataDir dir("lifecycle-batch");
    const fs::path file = dir / "prefs.db";
    ASSERT_TRUE(PlayerPrefs::Open(file));
    {
        PlayerPrefs::Batch win;
        PlayerPrefs::SetInt("totalCoins", 1800);
        PlayerPrefs::SetInt("lastLevelUnlock", 2);
        // Sent away in the middle of the decision: the system may end the app before the Batch does.
        Application::EnterBackground();
        EXPECT_EQ(IntInACopyOfTheFileAlone(file, dir / "away.db", "totalCoins"), 1800);
        EXPECT_EQ(StoredInt(dir / "away.db", "lastLevelUnlock"), 2);
        Application::EnterForeground();
        PlayerPrefs::SetInt("gun3", 1);
    }
    EXPECT_FALSE(PlayerPrefs::InBatch());
    PlayerPrefs::Close();
    EXPECT_EQ(StoredInt(file, "gun3"), 1);
    EXPECT_EQ(StoredInt(file, "totalCoins"), 1800);
}

TEST_F(AppLifecycle, LowMemoryDropsWhatNothingHoldsAndKeepsWhatIsInUse) {
    const testdata::TestDataDir root("lifecycle-assets");
    fs::create_directories(root / "prefabs");
    fs::create_directories(root / "scenes");
    fs::create_directories(root / "audio");
    root.Write("prefabs/crate.json", R"({"name": "Crate", "components": [{"type": "Plain"}]})");
    root.Write("prefabs/shot.json", R"({"name": "Shot", "components": [{"type": "Probe", "label": "shot"}]})");
    // The crate only seeds an instance; the gun keeps the shot's template to clone it later.
    root.Write("scenes/Yard.json", R"({"objects": [
        {"prefab": "prefabs/crate.json", "name": "Crate1"},
        {"name": "Gun", "components": [{"type": "Probe", "label": "gun", "other": {"asset": "prefabs/shot.json"}}]}]})");
    for (const char* f : {"button_click.wav", "dry_click.wav"})
        fs::copy_file(fs::path(LONGSHOT_SOURCE_DIR) / "assets/audio" / f, root / "audio" / f);
    Assets::SetRoot(root.path());
    AudioClip::ClearCache();
    struct RootBack {
        ~RootBack() {
            Assets::SetRoot({});
            AudioClip::ClearCache();
        }
    } rootBack;

    std::string err;
    ASSERT_TRUE(SceneManager::LoadSceneNow("Yard", err)) << err;
    ASSERT_EQ(SceneLoader::CachedPrefabCount(), 2);
    std::shared_ptr<AudioClip> held = AudioClip::LoadAsset("audio/button_click.wav", err);
    ASSERT_NE(held, nullptr) << err;
    std::weak_ptr<AudioClip> unheld = AudioClip::LoadAsset("audio/dry_click.wav", err);
    ASSERT_FALSE(unheld.expired());
    int handlerCalls = 0;
    const int textures = Application::AddLowMemoryHandler([&] {
        ++handlerCalls;
        return std::string("3 textures");
    });
    const int quiet = Application::AddLowMemoryHandler([] { return std::string(); });

    enginetest::LogCapture log;
    log.Start();
    Application::Notify(Life::LowMemory);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0],
              "Application: low memory; dropped 1 prefab template, 1 sound, 0 materials, 0 animation clips, 3 textures");
    EXPECT_EQ(handlerCalls, 1);

    // The referenced template is still there and still clones; the crate's went.
    EXPECT_EQ(SceneLoader::CachedPrefabCount(), 1);
    Probe* gun = GameObject::Find("Gun")->GetComponent<Probe>();
    ASSERT_TRUE(gun->other);
    GameObject* shot = Instantiate(*gun->other);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->GetComponent<Probe>()->label, "shot");
    // The held sound is the one a new load gets; the other was let go.
    EXPECT_EQ(AudioClip::LoadAsset("audio/button_click.wav", err), held);
    EXPECT_TRUE(unheld.expired());

    // A scene naming the dropped template loads it again from its file.
    ASSERT_TRUE(SceneManager::LoadSceneNow("Yard", err)) << err;
    EXPECT_NE(GameObject::Find("Crate1"), nullptr);
    EXPECT_EQ(SceneLoader::CachedPrefabCount(), 2);

    Application::RemoveLowMemoryHandler(textures);
    Application::RemoveLowMemoryHandler(quiet);
    Application::LowMemory();
    EXPECT_EQ(handlerCalls, 1);
}

TEST(SdlLifecycle, AppEventsAndWindowFocusBecomeTheEnginesNotices) {
    struct Case {
        Uint32 type;
        Uint8 windowEvent;
        std::optional<Life> expected;
    };
    const Case cases[] = {
        {SDL_APP_WILLENTERBACKGROUND, 0, Life::WillEnterBackground},
        {SDL_APP_DIDENTERBACKGROUND, 0, Life::DidEnterBackground},
        {SDL_APP_WILLENTERFOREGROUND, 0, Life::WillEnterForeground},
        {SDL_APP_DIDENTERFOREGROUND, 0, Life::DidEnterForeground},
        {SDL_APP_LOWMEMORY, 0, Life::LowMemory},
        {SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST, Life::FocusLost},
        {SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED, Life::FocusGained},
        {SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESIZED, std::nullopt},
        {SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED, std::nullopt},
        {SDL_APP_TERMINATING, 0, std::nullopt},
        {SDL_KEYDOWN, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SDL_Event e{};
        e.type = c.type;
        if (c.type == SDL_WINDOWEVENT) e.window.event = c.windowEvent;
        EXPECT_EQ(backend::LifecycleEventOf(e), c.expected) << "event type " << c.type << "/" << int(c.windowEvent);
    }
}
