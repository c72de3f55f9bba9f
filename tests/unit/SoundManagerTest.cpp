// The scene sound manager (switches, music, clicks), the in-game audio object kept across loads, and
// the splash sounds. What plays is read from the mixer: every fixture clip is a constant level, a
// power of two, so one mixed sample tells which clips are sounding.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "EngineTestSupport.h"
#include "TestDataDir.h"
#include "audio/SoundManager.h"
#include "audio/SoundManagerTerrorist.h"
#include "audio/SplashMusic.h"
#include "core/PrefKeys.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Event.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/StaticFields.h"
#include "platform/engine/Transform.h"
#include "platform/engine/audio/AudioListener.h"
#include "platform/engine/audio/AudioMixer.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/ui/Button.h"

using namespace engine;
using game::SoundManager;
using game::SoundManagerTerrorist;
using game::SplashMusic;
namespace fs = std::filesystem;
namespace PrefKeys = game::PrefKeys;

namespace {

const fs::path kAssets = fs::path(LONGSHOT_SOURCE_DIR) / "tests/fixtures/sound";

// Levels of tests/fixtures/sound/audio. The music files loop; the others last one output frame, so
// a one-shot shows in the next sample only.
constexpr float kMusic = 0.5f;     // music.wav
// Sums of these levels are exact in a float and each combination has its own: 0.75 is music plus
// click, 0.53125 is music plus alarm.
constexpr float kClick = 0.25f;    // click.wav
constexpr float kWin = 0.125f;     // win.wav
constexpr float kLose = 0.0625f;   // lose.wav
constexpr float kAlarm = 0.03125f;  // alarm.wav

/// Left channel of the next output frame.
float NextSample() {
    // Two floats because one stereo frame is mixed. Each call moves the mixer on by that frame, so
    // a one-frame clip is heard by the first call after it starts and is gone at the second.
    float frame[2];
    AudioMixer::Mix(frame, 1, 2, 48000);
    return frame[0];
}

// The clip is mono at 48000 Hz, the rate NextSample mixes at, so its level comes out unchanged.
// One frame gives a sound that ends with the next sample; 48000 frames last one second.
std::shared_ptr<AudioClip> Constant(float value, int frames) {
    return AudioClip::Create("constant", std::vector<float>(static_cast<size_t>(frames), value), 1, 48000);
}

// Gives null when the object or the component is missing. Calls that go straight through the
// result rely on the scene holding both.
template <class T>
T* Find(const char* path) {
    GameObject* g = GameObject::Find(path);
    return g ? g->GetComponent<T>() : nullptr;
}

/// A settings switch object of the menu scene, found whether shown or not.
GameObject* Switch(const char* name) {
    const std::string path = std::string("Canvas/Settings/") + name;
    GameObject* found = nullptr;
    World::Get().ForEachObject([&](GameObject& g) {
        if (!found && g.path() == path) found = &g;
    });
    // Reports the failure but lets the test run on with a null result, which Shown reads as not
    // shown.
    if (!found) ADD_FAILURE() << "no " << path;
    return found;
}

bool Shown(const char* name) {
    GameObject* g = Switch(name);
    return g && g->activeSelf();
}

// Calls an operation by its registered name, as scene data does, so a missing registration fails
// here too. The assertion leaves this helper, not the calling test.
void Invoke(Component& c, const char* op, const Value& arg = {}) {
    const OperationInfo* info = c.classInfo().FindOperation(op);
    ASSERT_NE(info, nullptr) << op << " is not registered";
    info->invoke(c, arg);
}

/// A clean world, audio on the null device, assets from the sound fixtures and a preference
/// store of its own in a temporary folder.
class SoundTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ResetAudio();
        // The null device fills the hooks before they go to the engine. They let Frames advance
        // the playing clips, which the checks on playing time need.
        FrameHooks hooks;
        AudioMixer::InstallNullDevice(hooks);
        Engine::SetHooks(hooks);
        Assets::SetRoot(kAssets);
        Assets::ClearSceneFolders();
        ASSERT_TRUE(PlayerPrefs::Open(prefsDir_ / "prefs.db"));
    }
    // The world is cleared before the clip cache and the mixer, since its sources hold clips and
    // voices. The hooks are replaced by empty ones because they are set for the whole process.
    void TearDown() override {
        PlayerPrefs::Close();
        Engine::SetHooks({});
        EngineTest::TearDown();
        Assets::SetRoot({});
        AudioClip::ClearCache();
        ResetAudio();
    }
    // Volume and pause are static, so a value left by one test would change the levels measured in
    // the next.
    static void ResetAudio() {
        AudioMixer::Reset();
        AudioListener::volume = 1;
        AudioListener::pause = false;
    }
    /// A fresh world and preference store, then the scene loaded (not yet started).
    static void Fresh(const char* scene) {
        // Preferences are emptied before the scene loads, and no frame runs here, so a test can
        // still store switches or change fields before start-up reads them.
        ResetAll();
        ResetAudio();
        PlayerPrefs::DeleteAll();
        std::string err;
        ASSERT_TRUE(SceneManager::LoadSceneNow(scene, err)) << err;
    }
    // No value means the key is removed, which is not the same as storing 0: a missing sound key
    // marks a first run.
    static void SetPref(std::string_view key, std::optional<int> value) {
        if (value) PlayerPrefs::SetInt(key, *value);
        else PlayerPrefs::DeleteKey(key);
    }
    static std::optional<int> Pref(std::string_view key) {
        if (!PlayerPrefs::HasKey(key)) return std::nullopt;
        return PlayerPrefs::GetInt(key);
    }
    /// The menu scene started with these switches stored.
    static SoundManager* StartMenu(std::optional<int> sound, std::optional<int> music) {
        // The switches are stored after Fresh has emptied the store and before the one frame in
        // which the manager starts; later they would miss the start.
        Fresh("SoundMenu");
        SetPref(PrefKeys::soundPref, sound);
        SetPref(PrefKeys::musicPref, music);
        Frames(1);
        return Find<SoundManager>("SoundManager");
    }
    static AudioSource* MenuSource() { return Find<AudioSource>("SoundManager"); }

    // Declared before prefsDir_, whose initialiser uses it; members are built in the order they
    // are declared.
    testdata::TestDataDir tmp_{"sound"};
    fs::path prefsDir_ = tmp_ / "prefs";  // not there yet: the preferences make it
};

using SoundManagerTest = SoundTest;
// The in-game audio is heard only with the sound switch on, as the first menu start leaves it.
class SoundManagerTerroristTest : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        PlayerPrefs::SetInt(game::PrefKeys::soundPref, 1);
    }
    // Hides the base version, which deletes the preferences, and stores the switch that SetUp had
    // set once more. Without it the audio would start muted.
    static void Fresh(const char* scene) {
        SoundTest::Fresh(scene);
        PlayerPrefs::SetInt(game::PrefKeys::soundPref, 1);
    }
};
using SplashMusicTest = SoundTest;

} // namespace

// ---- SoundManager ----------------------------------------------------------------------------

TEST_F(SoundManagerTest, StartFollowsTheStoredSwitches) {
    struct Case {
        const char* what;
        std::optional<int> sound, music;            // stored before the scene starts
        std::optional<int> soundAfter, musicAfter;  // stored after
        bool musicPlays;
        bool soundOnShown, musicOnShown;  // the matching "Off" object shows otherwise
    };
    // A missing sound key means a first run: both keys are written as 1, even over a music key of
    // 0. Once the sound key exists nothing is written, and a switch is on only at exactly 1, so 2
    // and 7 stay stored and read as off.
    const std::vector<Case> cases = {
        {"first run", {}, {}, 1, 1, true, true, true},
        {"first run resets a stray music key", {}, 0, 1, 1, true, true, true},
        {"sound off, music on", 0, 1, 0, 1, true, false, true},
        {"sound on, music off", 1, 0, 1, 0, false, true, false},
        {"music key missing reads as off", 1, {}, 1, {}, false, true, false},
        {"only 1 is on", 2, 7, 2, 7, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SoundManager* manager = StartMenu(c.sound, c.music);
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(SoundManager::instance.get(), manager);
        const StaticFields::Accessor* published = StaticFields::Find("SoundManager.instance");
        ASSERT_NE(published, nullptr);
        EXPECT_EQ(published->get(), "SoundManager");
        EXPECT_EQ(manager->classInfo().FindField("audioSource")->getText(*manager), "SoundManager");
        EXPECT_EQ(Pref(PrefKeys::soundPref), c.soundAfter);
        EXPECT_EQ(Pref(PrefKeys::musicPref), c.musicAfter);

        EXPECT_EQ(MenuSource()->isPlaying(), c.musicPlays);
        EXPECT_FLOAT_EQ(NextSample(), c.musicPlays ? kMusic : 0.0f);

        EXPECT_EQ(Shown("SoundOn"), c.soundOnShown);
        EXPECT_EQ(Shown("SoundOff"), !c.soundOnShown);
        EXPECT_EQ(Shown("MusicOn"), c.musicOnShown);
        EXPECT_EQ(Shown("MusicOff"), !c.musicOnShown);
        // The music switch is never seen, whatever its state; the sound switch keeps its size.
        EXPECT_EQ(Switch("MusicOn")->transform().localScale(), Vector3(0, 0, 0));
        EXPECT_EQ(Switch("MusicOff")->transform().localScale(), Vector3(0, 0, 0));
        EXPECT_EQ(Switch("SoundOn")->transform().localScale(), Vector3(1, 1, 1));
    }
}

TEST_F(SoundManagerTest, ClicksAndResultSoundsNeedTheSoundSwitch) {
    struct Case {
        int sound;
        bool heard;
    };
    for (const Case& c : std::vector<Case>{{1, true}, {0, false}, {2, false}}) {
        SCOPED_TRACE("soundPref " + std::to_string(c.sound));
        SoundManager* manager = StartMenu(c.sound, 1);
        // The music switch alone decides the music at scene start.
        ASSERT_FLOAT_EQ(NextSample(), kMusic);

        ASSERT_TRUE(Find<Button>("Canvas/Play")->Click());
        // The one-shots last one frame, so each sample holds the music and the sound just
        // triggered: 0.5 + 0.25 for the click. With the switch at 0 or 2 the same press leaves
        // 0.5.
        EXPECT_FLOAT_EQ(NextSample(), kMusic + (c.heard ? kClick : 0));
        ASSERT_TRUE(Find<Button>("Canvas/Win")->Click());  // bound by asset path
        EXPECT_FLOAT_EQ(NextSample(), kMusic + (c.heard ? kWin : 0));
        manager->PlayOneShotSound(manager->LevelFailSound);
        EXPECT_FLOAT_EQ(NextSample(), kMusic + (c.heard ? kLose : 0));
        // One-shots go on top: the music is not restarted or stopped.
        EXPECT_TRUE(MenuSource()->isPlaying());
        EXPECT_EQ(MenuSource()->clip, manager->bgSound);
    }
}

TEST_F(SoundManagerTest, MusicStartsWithTheMusicSwitchButResumesWithTheSoundSwitch) {
    struct Case {
        int sound, music;
        bool atStart;     // scene start and PlayBgSound
        bool afterResume;  // StopBgMusic then ResumeBgMusic (the pause menu)
    };
    // The two paths read different switches. With sound 0 and music 1 the music plays at scene
    // start and through PlayBgSound but stays silent after ResumeBgMusic; with 1 and 0 it is the
    // other way round.
    const std::vector<Case> cases = {
        {1, 1, true, true},
        {0, 1, true, false},
        {1, 0, false, true},
        {0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("sound " + std::to_string(c.sound) + " music " + std::to_string(c.music));
        SoundManager* manager = StartMenu(c.sound, c.music);
        AudioSource* source = MenuSource();
        EXPECT_EQ(source->isPlaying(), c.atStart);
        // Moves the music off its beginning, so that a time of 0 below proves a restart.
        Frames(30);

        // Whatever the source held, the music comes back from its beginning.
        for (auto [op, plays] : {std::pair{"PlayBgSound", c.atStart}, std::pair{"ResumeBgMusic", c.afterResume}}) {
            SCOPED_TRACE(op);
            Invoke(*manager, "StopBgMusic");
            EXPECT_FALSE(source->isPlaying());
            EXPECT_FLOAT_EQ(NextSample(), 0.0f);
            // A foreign clip takes the place of the music, so an operation that merely played the
            // source would give 0.03125 instead of 0.5.
            source->clip = Constant(kAlarm, 48000);
            Invoke(*manager, op);
            EXPECT_EQ(source->isPlaying(), plays);
            if (plays) {
                EXPECT_EQ(source->clip, manager->bgSound);
                // Read before NextSample, which would itself move the position on by a frame.
                EXPECT_FLOAT_EQ(source->time(), 0.0f);
                EXPECT_FLOAT_EQ(NextSample(), kMusic);
            }
            Frames(30);
        }
    }
}

TEST_F(SoundManagerTest, SwitchButtonsFlipTheirObjectsAndPreferences) {
    struct Case {
        const char* what;
        int sound, music;
        const char* button;  // under Canvas/Settings
        int soundAfter, musicAfter;
        bool soundOnShown, musicOnShown;
        bool musicPlays;
    };
    // The button named is the object being pressed, so SoundOn turns the sound off and SoundOff
    // turns it on. In the last row the stored switch and the playing differ: pressing MusicOff
    // stores 1, but starting the music also needs the sound switch.
    const std::vector<Case> cases = {
        {"sound off leaves the music", 1, 1, "SoundOn", 0, 1, false, true, true},
        {"sound on", 0, 1, "SoundOff", 1, 1, true, true, true},
        {"music off stops it", 1, 1, "MusicOn", 1, 0, true, false, false},
        {"music on plays it", 1, 0, "MusicOff", 1, 1, true, true, true},
        {"music on stays silent while the sound is off", 0, 0, "MusicOff", 0, 1, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartMenu(c.sound, c.music);
        ASSERT_TRUE(Find<Button>((std::string("Canvas/Settings/") + c.button).c_str())->Click());
        EXPECT_EQ(Pref(PrefKeys::soundPref), c.soundAfter);
        EXPECT_EQ(Pref(PrefKeys::musicPref), c.musicAfter);
        EXPECT_EQ(Shown("SoundOn"), c.soundOnShown);
        EXPECT_EQ(Shown("SoundOff"), !c.soundOnShown);
        EXPECT_EQ(Shown("MusicOn"), c.musicOnShown);
        EXPECT_EQ(Shown("MusicOff"), !c.musicOnShown);
        EXPECT_EQ(MenuSource()->isPlaying(), c.musicPlays);
        EXPECT_FLOAT_EQ(NextSample(), c.musicPlays ? kMusic : 0.0f);
    }
}

TEST_F(SoundManagerTest, MissingSwitchObjectsAndSourceAreSkipped) {
    // No source and no switch objects: every operation runs and nothing sounds.
    auto* bare = World::Get().CreateGameObject("Bare")->AddComponent<SoundManager>();
    // Clips are given so that the silence checked below comes from the missing source and not from
    // missing sounds.
    bare->bgSound = bare->buttonSound = Constant(kMusic, 48000);
    Frames(1);
    EXPECT_EQ(SoundManager::instance.get(), bare);
    EXPECT_EQ(Pref(PrefKeys::soundPref), 1);
    EXPECT_EQ(bare->classInfo().FindField("audioSource")->getText(*bare), "null");
    // Goes through the registered table, so an operation added later is covered without a change
    // here. Those that take text get an asset path, the others an empty value.
    for (const OperationInfo& op : SoundManager::StaticClass().operations)
        op.invoke(*bare, op.arg == ArgKind::String ? Value{std::string("audio/win.wav")} : Value{});
    bare->PlayOneShotSound(bare->bgSound);
    EXPECT_EQ(AudioMixer::ActiveVoiceCount(), 0);
    EXPECT_FLOAT_EQ(NextSample(), 0.0f);

    // One object of a switch without its partner: start leaves it as it was (the music one still
    // shrinks), and the presses still move it.
    ResetAll();
    // The first part left the keys stored. Without them start-up is a first run with both switches
    // on, which would show soundOn and hide musicOff if the pairs were complete.
    PlayerPrefs::DeleteAll();
    GameObject* soundOn = World::Get().CreateGameObject("SoundOn");
    GameObject* musicOff = World::Get().CreateGameObject("MusicOff");
    soundOn->SetActive(false);
    auto* half = World::Get().CreateGameObject("Half")->AddComponent<SoundManager>();
    half->soundOnButton = soundOn;
    half->musicOffButton = musicOff;
    Frames(1);
    EXPECT_FALSE(soundOn->activeSelf());
    EXPECT_TRUE(musicOff->activeSelf());
    EXPECT_EQ(musicOff->transform().localScale(), Vector3(0, 0, 0));
    EXPECT_EQ(soundOn->transform().localScale(), Vector3(1, 1, 1));
    // Pressing an Off object switches on, so the first call shows soundOn and the second hides
    // musicOff, each without its partner.
    half->SoundOfPress();
    half->MusicOfPress();
    EXPECT_TRUE(soundOn->activeSelf());
    EXPECT_FALSE(musicOff->activeSelf());
}

// ---- SoundManagerTerrorist -------------------------------------------------------------------

TEST_F(SoundManagerTerroristTest, SfxSwitchMutesWhateverIsSoundSays) {
    Fresh("SoundMissionA");
    Frames(1);
    SoundManagerTerrorist* audio = SoundManagerTerrorist::Instance.get();
    ASSERT_NE(audio, nullptr);
    audio->voiceover1 = Constant(kClick, 1);
    ASSERT_FLOAT_EQ(NextSample(), kMusic);

    struct Step {
        const char* op;
        Value arg;
        bool heard;
        bool isSound;
    };
    // The steps build on one another. PlayMuteSound and PlayUnMuteSound set both the mute and
    // isSound, while PlaySFXSound sets the mute and leaves isSound, so the two can disagree, as in
    // the second and fifth steps.
    const std::vector<Step> steps = {
        {"PlayMuteSound", {}, false, false},
        {"PlaySFXSound", true, true, false},  // unmutes though isSound stays false
        {"PlaySFXSound", false, false, false},
        {"PlayUnMuteSound", {}, true, true},
        {"PlaySFXSound", false, false, true},
        {"PlaySFXSound", true, true, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.op) + " " + ValueToText(s.arg));
        Invoke(*audio, s.op, s.arg);
        Frames(1);
        EXPECT_EQ(audio->isSound, s.isSound);
        // Voice-overs ride the same source, so they follow the switch as well.
        audio->PlayVoice1();
        // The voice clip lasts one frame, so it must be sampled straight after PlayVoice1. Heard
        // gives 0.5 + 0.25; muted gives 0 because loop and voice share the source.
        EXPECT_FLOAT_EQ(NextSample(), s.heard ? kMusic + kClick : 0.0f);
    }
}

TEST_F(SoundManagerTerroristTest, WithTheSoundSwitchOffTheLoopStaysMutedAndNoVoiceIsPlayed) {
    Fresh("SoundMissionA");
    // Fresh has just stored 1, so the switch is turned off here, before the frame in which
    // start-up reads it.
    PlayerPrefs::SetInt(game::PrefKeys::soundPref, 0);
    Frames(1);
    SoundManagerTerrorist* audio = SoundManagerTerrorist::Instance.get();
    ASSERT_NE(audio, nullptr);
    audio->voiceover1 = Constant(kClick, 1);
    EXPECT_FLOAT_EQ(NextSample(), 0.0f) << "muted at start";
    audio->PlaySFXSound(true);
    audio->PlayVoice1();
    Frames(1);
    EXPECT_FLOAT_EQ(NextSample(), 0.0f) << "a mission's unmute and the voice-over tick stay silent";
    EXPECT_TRUE(audio->GetComponent<AudioSource>()->mute);

    // The switch turned on: what the mission asked for is heard.
    PlayerPrefs::SetInt(game::PrefKeys::soundPref, 1);
    audio->SoundSwitchChanged();
    Frames(1);
    EXPECT_FALSE(audio->GetComponent<AudioSource>()->mute);
}

TEST_F(SoundManagerTerroristTest, IsSoundCountsOnlyAtStart) {
    struct Case {
        bool atStart, afterStart;
    };
    for (const Case& c : std::vector<Case>{{false, true}, {true, false}}) {
        SCOPED_TRACE(c.atStart ? "on at start" : "off at start");
        Fresh("SoundMissionA");
        // Instance is already set by the load, before any frame, which leaves room to change
        // isSound ahead of start-up.
        SoundManagerTerrorist::Instance->isSound = c.atStart;
        Frames(1);
        SoundManagerTerrorist::Instance->isSound = c.afterStart;
        Frames(2);
        EXPECT_FLOAT_EQ(NextSample(), c.atStart ? kMusic : 0.0f);
    }
}

TEST_F(SoundManagerTerroristTest, VoiceOperationsPlayTheirClipsWithFiveAndSixCrossed) {
    GameObject* go = World::Get().CreateGameObject("TerroristAudio");
    go->AddComponent<AudioSource>();
    auto* audio = go->AddComponent<SoundManagerTerrorist>();
    std::vector<std::shared_ptr<AudioClip>*> slots = {&audio->voiceover1, &audio->voiceover2, &audio->voiceover3,
                                                       &audio->voiceover4, &audio->voiceover5, &audio->voiceover6};
    // A level of 0.1 * n identifies voiceover n. The source has no clip of its own, so a sample
    // holds the voice alone.
    for (size_t i = 0; i < slots.size(); ++i) *slots[i] = Constant(0.1f * static_cast<float>(i + 1), 1);
    Frames(1);

    struct Case {
        const char* op;
        int voiceover;  // 1-based
    };
    // PlayVoice5 plays voiceover6 at 0.6 and PlayVoice6 plays voiceover5 at 0.5, a slot that
    // PlayPrevBtnSound shares. Straightening the numbers would change which voice a caller gets.
    const std::vector<Case> cases = {{"PlayVoice1", 1}, {"PlayVoice2", 2}, {"PlayVoice3", 3},
                                     {"PlayVoice4", 4}, {"PlayVoice5", 6}, {"PlayVoice6", 5},
                                     {"PlayPrevBtnSound", 5}};
    for (const Case& c : cases) {
        Invoke(*audio, c.op);
        EXPECT_FLOAT_EQ(NextSample(), 0.1f * static_cast<float>(c.voiceover)) << c.op;
    }
    audio->voiceover3 = nullptr;
    audio->PlayVoice3();
    EXPECT_FLOAT_EQ(NextSample(), 0.0f);
}

TEST_F(SoundManagerTerroristTest, TheCopyInTheNextSceneRemovesItselfAndTheFirstPlaysOn) {
    Fresh("SoundMissionA");
    // Kept as a Ref because it turns false once its component is destroyed; a raw pointer could
    // not show that the first one survived the loads.
    Ref<SoundManagerTerrorist> first = SoundManagerTerrorist::Instance;
    ASSERT_TRUE(first);
    Frames(30);
    AudioSource* source = first->GetComponent<AudioSource>();
    const float playedFor = source->time();
    // The loop must be well past its start, or the later comparison could not tell playing on from
    // starting again.
    ASSERT_GT(playedFor, 0.4f);

    for (const char* scene : {"SoundMissionB", "SoundMissionA"}) {
        SCOPED_TRACE(scene);
        SceneManager::LoadScene(scene);
        Frames(1);  // the load happens at the end of this frame
        ASSERT_EQ(SceneManager::activeSceneName(), scene);
        ASSERT_TRUE(first);
        // The scene's copy is already out of play, before its first frame.
        EXPECT_EQ(FindObjectsOfType<SoundManagerTerrorist>().size(), 1u);
        EXPECT_EQ(SoundManagerTerrorist::Instance, first);
        // The first object has moved to the persistent scene, which is why unloading the scene it
        // came from does not destroy it.
        EXPECT_EQ(first->gameObject().scene(), World::Get().persistentScene());
        EXPECT_FLOAT_EQ(NextSample(), kMusic);  // the copy's own loop never sounds
        EXPECT_EQ(AudioMixer::ActiveVoiceCount(), 1);
        Frames(1);
        EXPECT_EQ(FindObjectsOfType<SoundManagerTerrorist>(true).size(), 1u);
    }
    // The same voice went on through both loads.
    EXPECT_GT(source->time(), playedFor);
}

TEST_F(SoundManagerTerroristTest, ASecondInOneWorldRemovesItselfAtOnce) {
    std::vector<Ref<SoundManagerTerrorist>> made;
    for (float level : {kMusic, kAlarm}) {
        GameObject* go = World::Get().CreateGameObject("TerroristAudio");
        auto* source = go->AddComponent<AudioSource>();
        source->clip = Constant(level, 48000);
        source->loop = true;
        // The check for a duplicate runs as the component is added, not in the first frame, so the
        // source is made ready before it.
        made.emplace_back(go->AddComponent<SoundManagerTerrorist>());
    }
    EXPECT_EQ(SoundManagerTerrorist::Instance, made[0]);
    // The second object is switched off at this point but still exists; it is destroyed by the end
    // of the next frame, when its Ref turns false.
    EXPECT_FALSE(made[1]->gameObject().activeSelf());
    Frames(1);
    EXPECT_FALSE(made[1]);
    ASSERT_TRUE(made[0]);
    EXPECT_EQ(SoundManagerTerrorist::Instance, made[0]);
    EXPECT_FLOAT_EQ(NextSample(), kMusic);
}

// ---- SplashMusic -----------------------------------------------------------------------------

TEST_F(SplashMusicTest, AnimationEventsStartTheirOwnSource) {
    auto* splash = World::Get().CreateGameObject("Splash")->AddComponent<SplashMusic>();
    std::vector<AudioSource*> sources;
    for (float level : {kMusic, kClick, kWin}) {
        auto* s = World::Get().CreateGameObject("Speaker")->AddComponent<AudioSource>();
        // Off, so that a source plays because its operation ran and not by itself in the first
        // frame.
        s->playOnAwake = false;
        s->clip = Constant(level, 48000);
        sources.push_back(s);
    }
    splash->firstSound = sources[0];
    splash->secondSound = sources[1];
    splash->logoSound = sources[2];
    Frames(1);

    struct Case {
        const char* op;
        int source;  // index into sources; -1: none
    };
    const std::vector<Case> cases = {{"PlayFirstSound", 0}, {"PlaySecondSound", 1}, {"PlayLogoSound", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        // The way the splash animation calls it: a data binding to the operation.
        Event event;
        // The binding names the component type and the operation as text. A renamed or
        // unregistered operation would still compile, but its source would stay silent and the
        // check below would fail.
        event.bindings.push_back({&splash->gameObject(), "SplashMusic", c.op, {}, false});
        event.Invoke();
        for (int i = 0; i < 3; ++i) EXPECT_EQ(sources[static_cast<size_t>(i)]->isPlaying(), i == c.source) << i;
        for (AudioSource* s : sources) s->Stop();
    }

    // With its source missing the operation does nothing. The loop above has stopped the other
    // sources, so the voice count must be 0.
    splash->secondSound = nullptr;
    splash->PlaySecondSound();
    EXPECT_EQ(AudioMixer::ActiveVoiceCount(), 0);
}
