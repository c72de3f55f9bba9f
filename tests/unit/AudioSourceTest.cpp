// AudioSource and AudioListener on objects: play state, one-shots, lifecycle, settings that follow
// the source, and fields reached through the registry.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "EngineTestSupport.h"
#include "TestDataDir.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Transform.h"
#include "platform/engine/audio/AudioListener.h"
#include "platform/engine/audio/AudioMixer.h"
#include "platform/engine/audio/AudioSource.h"

using namespace engine;

namespace {

std::shared_ptr<AudioClip> Constant(float value, int frames, int rate = 48000) {
    return AudioClip::Create("constant", std::vector<float>(static_cast<size_t>(frames), value), 1, rate);
}

/// First left-channel value of the next output frame.
float NextSample() {
    float frame[2];
    // Reading a sample also moves the clock and the playing voices on by one frame.
    AudioMixer::Mix(frame, 1, 2, 48000);
    return frame[0];
}

class AudioSourceTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        AudioMixer::Reset();
        AudioListener::volume = 1;
        AudioListener::pause = false;
        FrameHooks hooks;
        AudioMixer::InstallNullDevice(hooks);
        Engine::SetHooks(hooks);
    }
    void TearDown() override {
        Engine::SetHooks({});
        EngineTest::TearDown();
        AudioMixer::Reset();
        AudioListener::volume = 1;
        AudioListener::pause = false;
    }
    AudioSource* NewSource(std::shared_ptr<AudioClip> clip) {
        // The object is active before the clip is set, so a source made here is silent until a
        // test plays it.
        auto* src = World::Get().CreateGameObject("Speaker")->AddComponent<AudioSource>();
        src->clip = std::move(clip);
        return src;
    }
};

} // namespace

TEST_F(AudioSourceTest, PlaysUntilTheClipEndsAccountingPitch) {
    AudioSource* src = NewSource(Constant(0.5f, 4800));  // 0.1 s
    src->pitch = 2;
    EXPECT_FALSE(src->isPlaying());
    src->Play();
    EXPECT_TRUE(src->isPlaying());
    Frames(3);  // 0.05 s of audio: exactly the clip at double speed
    EXPECT_FALSE(src->isPlaying());
    src->Play();
    Frames(2);
    EXPECT_TRUE(src->isPlaying());
    // Two frames are 1/30 s, doubled by the pitch: time is the place in the clip, not the time
    // spent playing.
    EXPECT_NEAR(src->time(), 0.0666f, 1e-3f);
    src->Stop();
    EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioSourceTest, PlayOnAwakeStartsOnEnableAndDisablingOrDestroyingStops) {
    GameObject* go = World::Get().CreateGameObject("Radio");
    // Inactive first, so that the clip and loop are set before enabling starts the playback.
    go->SetActive(false);
    auto* src = go->AddComponent<AudioSource>();
    src->clip = Constant(0.5f, 48000);
    src->loop = true;
    EXPECT_FALSE(src->isPlaying());
    go->SetActive(true);
    EXPECT_TRUE(src->isPlaying());
    // The one-shot takes a voice of its own, which disabling the source must stop as well as the
    // main one.
    src->PlayOneShot(Constant(0.1f, 48000));
    EXPECT_EQ(AudioMixer::ActiveVoiceCount(), 2);

    src->SetEnabled(false);
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(AudioMixer::ActiveVoiceCount(), 0);
    src->Play();  // a disabled source refuses
    EXPECT_EQ(AudioMixer::ActiveVoiceCount(), 0);

    src->SetEnabled(true);
    EXPECT_TRUE(src->isPlaying());
    World::Get().QueueDestroy(go);
    // The destroy is queued, so a frame has to run before it is carried out.
    Frames(1);
    EXPECT_EQ(AudioMixer::ActiveVoiceCount(), 0);
}

TEST_F(AudioSourceTest, OneShotsOverlapWithoutStoppingTheMainVoice) {
    AudioSource* src = NewSource(Constant(0.25f, 48000));
    src->Play();
    auto shot = Constant(0.125f, 480);  // 10 ms
    src->PlayOneShot(shot);
    src->PlayOneShot(shot, 0.5f);
    // Voices are summed, and the second shot is scaled by its own 0.5: 0.4375 in total.
    EXPECT_FLOAT_EQ(NextSample(), 0.25f + 0.125f + 0.0625f);
    EXPECT_TRUE(src->isPlaying());
    // 800 frames pass, more than the 480 of a shot.
    Frames(1);  // the one-shots end, the main voice goes on
    EXPECT_TRUE(src->isPlaying());
    EXPECT_EQ(AudioMixer::ActiveVoiceCount(), 1);
    EXPECT_FLOAT_EQ(NextSample(), 0.25f);

    src->PlayOneShot(nullptr);  // a null clip plays nothing
    AudioSource* empty = NewSource(nullptr);
    empty->Play();
    EXPECT_FALSE(empty->isPlaying());
    EXPECT_EQ(AudioMixer::ActiveVoiceCount(), 1);
}

TEST_F(AudioSourceTest, VoicesFollowTheSourceAndTheListenerEachFrame) {
    AudioSource* src = NewSource(Constant(0.5f, 48000 * 5));
    src->Play();
    src->PlayOneShot(Constant(0.5f, 48000 * 5), 0.5f);
    EXPECT_FLOAT_EQ(NextSample(), 0.75f);

    src->volume = 0.5f;
    AudioListener::volume = 0.5f;
    // Update carries the changed fields to the playing voices, the one-shot included: 0.75 * 0.5 *
    // 0.5 = 0.1875.
    AudioMixer::Update();
    EXPECT_FLOAT_EQ(NextSample(), 0.1875f);

    src->mute = true;
    const float before = src->time();
    Frames(6);
    EXPECT_FLOAT_EQ(NextSample(), 0.0f);
    EXPECT_NEAR(src->time() - before, 0.1f, 1e-3f);  // muted, still advancing

    src->mute = false;
    // Unlike mute, a listener pause holds the position, so time must not move at all.
    AudioListener::pause = true;
    const float paused = src->time();
    Frames(6);
    EXPECT_FLOAT_EQ(src->time(), paused);
    EXPECT_FLOAT_EQ(NextSample(), 0.0f);
}

TEST_F(AudioSourceTest, PauseHoldsThePositionAndUnPauseResumes) {
    AudioSource* src = NewSource(Constant(0.5f, 48000));
    src->Play();
    Frames(6);
    src->Pause();
    EXPECT_FALSE(src->isPlaying());
    const float at = src->time();
    Frames(6);
    EXPECT_FLOAT_EQ(src->time(), at);
    src->UnPause();
    EXPECT_TRUE(src->isPlaying());
    Frames(6);
    EXPECT_NEAR(src->time(), 0.2f, 1e-3f);
}

TEST_F(AudioSourceTest, PlayScheduledWaitsForTheAudioClock) {
    AudioSource* src = NewSource(Constant(0.5f, 48000));
    Frames(30);  // the clock is at 0.5 s
    // Due at 0.75 s on the clock. After 12 more frames the clock is at 0.7 s and after 6 more at
    // 0.8 s, which is 0.05 s into the clip.
    src->PlayScheduled(AudioSettings::dspTime() + 0.25);
    // A source waiting for its time counts as playing.
    EXPECT_TRUE(src->isPlaying());
    Frames(12);  // 0.2 s: not yet sounding
    EXPECT_FLOAT_EQ(src->time(), 0.0f);
    Frames(6);  // 0.3 s: sounding for 0.05 s
    EXPECT_NEAR(src->time(), 0.05f, 1e-4f);
}

TEST_F(AudioSourceTest, SpatialBlendAttenuatesWithDistanceAndPansToTheSide) {
    World::Get().CreateGameObject("Ears")->AddComponent<AudioListener>();
    AudioSource* src = NewSource(Constant(0.5f, 10));
    src->transform().SetPosition({10, 0, 0});
    src->minDistance = 1;

    struct Case {
        float blend;
        float volume;
        float pan;
    };
    // At ten times minDistance the full spatial gain is 1 / 10. Half blend lies midway between
    // flat and spatial: (1 + 0.1) / 2 = 0.55, and pan goes halfway to the side.
    for (const Case& c : std::vector<Case>{{0, 1, 0}, {1, 0.1f, 1}, {0.5f, 0.55f, 0.5f}}) {
        src->spatialBlend = c.blend;
        VoiceParams p = src->CurrentVoiceParams();
        EXPECT_FLOAT_EQ(p.volume, c.volume) << c.blend;
        EXPECT_FLOAT_EQ(p.pan, c.pan) << c.blend;
    }
}

TEST_F(AudioSourceTest, RegistryReadsPlayStateAndLoadsClipsByPath) {
    namespace fs = std::filesystem;
    const testdata::TestDataDir dir("audiosource");
    fs::create_directories(dir / "audio");
    {
        // 4 frames of 16-bit mono silence at 8 kHz.
        const unsigned char wav[] = {'R', 'I', 'F', 'F', 44, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                                     1, 0, 1, 0, 0x40, 0x1F, 0, 0, 0x80, 0x3E, 0, 0, 2, 0, 16, 0,
                                     'd', 'a', 't', 'a', 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        std::ofstream(dir / "audio/tick.wav", std::ios::binary).write(reinterpret_cast<const char*>(wav), sizeof wav);
    }
    Assets::SetRoot(dir);
    AudioSource* src = NewSource(nullptr);
    const ClassInfo& info = AudioSource::StaticClass();
    std::string err;
    ASSERT_TRUE(info.FindField("clip")->setText(*src, "audio/tick.wav", err)) << err;
    ASSERT_TRUE(src->clip);
    EXPECT_EQ(src->clip->samplesCount(), 4);
    // A path that cannot be loaded makes setText return false, with the path in the message.
    EXPECT_FALSE(info.FindField("clip")->setText(*src, "audio/none.wav", err));
    EXPECT_NE(err.find("audio/none.wav"), std::string::npos) << err;

    src->clip = Constant(0.5f, 48000);
    const FieldInfo* playing = info.FindField("isPlaying");
    EXPECT_EQ(playing->getText(*src), "false");
    info.FindOperation("Play")->invoke(*src, Value{});
    EXPECT_EQ(playing->getText(*src), "true");
    // Writing a read-only field reports success and changes nothing, so the voice plays on.
    EXPECT_TRUE(playing->setText(*src, "false", err));
    EXPECT_TRUE(src->isPlaying());  // read-only
    // Seeking half a second into a 48 kHz clip is sample 24000.
    ASSERT_TRUE(info.FindField("time")->setText(*src, "0.5", err)) << err;
    EXPECT_EQ(info.FindField("timeSamples")->getText(*src), "24000");

    // The root and the clip cache are static, so both are cleared to keep this test's directory
    // and clips from reaching the next one.
    Assets::SetRoot({});
    AudioClip::ClearCache();
}
