// The mixer against its audio clock: sample-accurate scheduling, clip ends with pitch and
// resampling, the null device and stalls, muting, voice stealing.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/audio/AudioClip.h"
#include "platform/engine/audio/AudioMixer.h"

using namespace engine;

namespace {

// One level throughout, so the output shows the gain applied whatever the position in the clip.
// Length is in frames: 10 stereo frames need 20 floats.
std::shared_ptr<AudioClip> Constant(float value, int frames, int rate = 48000, int channels = 1) {
    return AudioClip::Create("constant", std::vector<float>(static_cast<size_t>(frames * channels), value), channels, rate);
}

/// Stereo output of `frames` frames mixed in blocks of `block`.
std::vector<float> MixBlocks(int frames, int block) {
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    // The last block is cut to what is left: 1024 frames in blocks of 100 end with one of 24.
    for (int at = 0; at < frames; at += block)
        AudioMixer::Mix(out.data() + at * 2, std::min(block, frames - at), 2, 48000);
    return out;
}

// Either channel counts; index 961 is the right side of frame 480. Returns -1 when the buffer is
// silent.
int FirstNonZeroFrame(const std::vector<float>& stereo) {
    for (size_t i = 0; i < stereo.size(); ++i)
        if (stereo[i] != 0.0f) return static_cast<int>(i / 2);
    return -1;
}

// The mixer is static, so it is reset on both sides of a test; a leftover voice or clock time
// would shift the positions and counts checked here.
class AudioMixerTest : public ::testing::Test {
protected:
    void SetUp() override { AudioMixer::Reset(); }
    void TearDown() override { AudioMixer::Reset(); }
};

} // namespace

TEST_F(AudioMixerTest, ScheduledVoiceStartsOnItsSampleWhateverTheBlockSize) {
    struct Case {
        double mixedBefore;  // seconds already on the clock
        double at;           // scheduled dsp time
        int block;
        int expectedFrame;   // first sounding frame, counted from when the voice was scheduled
    };
    // At 48 kHz 0.01 s is 480 frames. With blocks of 256 that lies 224 frames into the second
    // block, so a start rounded to a block edge would fail.
    const std::vector<Case> cases = {
        {0, 0.01, 1, 480},
        {0, 0.01, 256, 480},
        {0.5, 0.5 + 123.0 / 48000, 100, 123},
        {0.25, 0.1, 64, 0},  // already past: starts at once
    };
    auto clip = Constant(0.5f, 48000);
    for (const Case& c : cases) {
        AudioMixer::Reset();
        AudioMixer::AdvanceSimulated(c.mixedBefore);
        VoiceHandle v = AudioMixer::Start(clip, {}, {}, false, 1, c.at);
        EXPECT_TRUE(AudioMixer::IsPlaying(v));  // a scheduled voice counts as playing
        std::vector<float> out = MixBlocks(1024, c.block);
        EXPECT_EQ(FirstNonZeroFrame(out), c.expectedFrame) << "at " << c.at << " block " << c.block;
        EXPECT_FLOAT_EQ(out.back(), 0.5f);
    }
}

TEST_F(AudioMixerTest, ClockFollowsSimulatedTimeAndHoldsWhileStalled) {
    VoiceHandle v = AudioMixer::Start(Constant(0.1f, 48000 * 10), {}, {}, false);
    // Each step is 800 frames, so sixty make 48000.
    for (int i = 0; i < 60; ++i) AudioMixer::AdvanceSimulated(1.0 / 60);
    EXPECT_DOUBLE_EQ(AudioSettings::dspTime(), 1.0);
    EXPECT_DOUBLE_EQ(AudioMixer::Position(v), 48000.0);

    AudioMixer::SetStalled(true);
    for (int i = 0; i < 30; ++i) AudioMixer::AdvanceSimulated(1.0 / 60);
    // Filled with ones so that the silence checked below has to be written by Mix.
    std::vector<float> out(64 * 2, 1.0f);
    AudioMixer::Mix(out.data(), 64, 2, 48000);
    EXPECT_DOUBLE_EQ(AudioSettings::dspTime(), 1.0);
    EXPECT_DOUBLE_EQ(AudioMixer::Position(v), 48000.0);
    EXPECT_EQ(FirstNonZeroFrame(out), -1);  // a stalled device outputs silence

    AudioMixer::SetStalled(false);
    // Adds 24000 frames to the 48000 held. Had the 30 stalled steps been made up, the voice would
    // stand at 96000.
    AudioMixer::AdvanceSimulated(0.5);
    EXPECT_DOUBLE_EQ(AudioSettings::dspTime(), 1.5);
    EXPECT_DOUBLE_EQ(AudioMixer::Position(v), 72000.0);
}

// A frame of hours keeps the clock exact but mixes no more than its last second; the voices move on
// as if they had played it.
TEST_F(AudioMixerTest, AVeryLongFrameSkipsAllButItsLastSecond) {
    VoiceParams loop;
    loop.loop = true;
    VoiceHandle looping = AudioMixer::Start(Constant(0.1f, 48000), loop, {}, false);
    VoiceHandle shortOne = AudioMixer::Start(Constant(0.1f, 4800), {}, {}, false);
    // This start lies inside the last second, so the voice begins in the stretch that is really
    // mixed.
    VoiceHandle later = AudioMixer::Start(Constant(0.1f, 48000 * 2), {}, {}, false, 1, 3599.5);
    AudioMixer::AdvanceSimulated(3600.25);
    EXPECT_DOUBLE_EQ(AudioSettings::dspTime(), 3600.25);
    EXPECT_TRUE(AudioMixer::IsPlaying(looping));
    // 3600.25 s into a one-second loop is frame 12000 of a pass.
    EXPECT_NEAR(AudioMixer::Position(looping), 0.25 * 48000, 1);
    EXPECT_FALSE(AudioMixer::IsAlive(shortOne));
    EXPECT_NEAR(AudioMixer::Position(later), 0.75 * 48000, 1);
}

TEST_F(AudioMixerTest, NonLoopingVoiceEndsAfterItsLengthOverPitch) {
    struct Case {
        int clipRate;
        int clipFrames;
        float pitch;
        int outputFrames;  // at 48 kHz
    };
    // Output length is clip frames / clip rate * 48000 / pitch: the last row is 0.1 s, 4800 output
    // frames, and 3200 at pitch 1.5.
    const std::vector<Case> cases = {
        {48000, 4800, 1.0f, 4800},
        {48000, 4800, 2.0f, 2400},
        {48000, 4800, 0.5f, 9600},
        {24000, 2400, 1.0f, 4800},  // resampled on play
        {96000, 9600, 1.5f, 3200},
    };
    for (const Case& c : cases) {
        AudioMixer::Reset();
        VoiceParams p;
        p.pitch = c.pitch;
        VoiceHandle v = AudioMixer::Start(Constant(0.5f, c.clipFrames, c.clipRate), p, {}, false);
        int mixed = 0;
        float frame[2];
        // One frame at a time makes the count exact. The cap ends the loop if the voice does not
        // stop.
        while (AudioMixer::IsPlaying(v) && mixed < 20000) {
            AudioMixer::Mix(frame, 1, 2, 48000);
            ++mixed;
        }
        EXPECT_EQ(mixed, c.outputFrames) << c.clipRate << " Hz at pitch " << c.pitch;
    }
}

TEST_F(AudioMixerTest, LoopingVoiceWrapsAndKeepsPlaying) {
    VoiceParams p;
    p.loop = true;
    VoiceHandle v = AudioMixer::Start(Constant(0.5f, 1000), p, {}, false);
    // 2500 frames wrap the 1000-frame clip twice and leave it at 500. Blocks of 512 put both wraps
    // inside a block.
    std::vector<float> out = MixBlocks(2500, 512);
    EXPECT_TRUE(AudioMixer::IsPlaying(v));
    EXPECT_DOUBLE_EQ(AudioMixer::Position(v), 500.0);
    for (float s : out) ASSERT_FLOAT_EQ(s, 0.5f);
}

// A clip at the mix rate plays sample for sample, panned, across blocks and loop wraps; muted for a
// while, it goes on from where it would have been.
TEST_F(AudioMixerTest, ClipAtTheMixRatePlaysSampleForSampleAndResumesWhereItWouldBe) {
    std::vector<float> ramp(1000);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i) / 1000.0f;
    VoiceParams p;
    p.loop = true;
    p.volume = 0.5f;
    p.pan = 0.5f;
    VoiceHandle v = AudioMixer::Start(AudioClip::Create("ramp", ramp, 1, 48000), p, {}, false);
    std::vector<float> out = MixBlocks(2500, 333);
    for (int k = 0; k < 2500; ++k) {
        const float s = ramp[static_cast<size_t>(k % 1000)];
        // Pan 0.5 scales the left side by 1 - 0.5 and leaves the right alone, on top of volume
        // 0.5.
        ASSERT_EQ(out[2 * k], s * 0.5f * 0.5f) << k;
        ASSERT_EQ(out[2 * k + 1], s * 0.5f) << k;
    }
    VoiceParams muted = p;
    muted.mute = true;
    AudioMixer::SetParams(v, muted);
    EXPECT_EQ(FirstNonZeroFrame(MixBlocks(700, 256)), -1);
    AudioMixer::SetParams(v, p);
    out = MixBlocks(10, 10);
    // The 700 muted frames count, so the voice resumes at 3200 % 1000 = 200.
    EXPECT_EQ(out[1], ramp[(2500 + 700) % 1000] * 0.5f);
}

// A clip at another rate is resampled by blending neighbouring frames, up to its last frame, the
// same whatever the block size; checked against the blend worked out frame by frame here.
TEST_F(AudioMixerTest, ResampledClipBlendsNeighbouringFramesToItsEnd) {
    for (int channels : {1, 2}) {
        SCOPED_TRACE(testing::Message() << channels << " channel clip");
        AudioMixer::Reset();
        const int frames = 500;
        std::vector<float> clip(static_cast<size_t>(frames * channels));
        for (size_t i = 0; i < clip.size(); ++i) clip[i] = std::sin(static_cast<float>(i) * 0.37f) * 0.8f;
        VoiceParams p;
        p.volume = 0.7f;
        VoiceHandle v = AudioMixer::Start(AudioClip::Create("tone", clip, channels, 22050), p, {}, false);
        // The step is 0.459375 clip frames, so 500 frames last 1089 output frames; the other 111
        // check the silence after the end.
        const std::vector<float> out = MixBlocks(1200, 256);
        // Results are compared exactly, so this must round as the mixer does: the position is
        // summed step by step, not computed as k * step, and the blend comes before the volume.
        // Reordering either can change the last bits.
        double position = 0;
        const double step = 22050.0 / 48000;
        for (int k = 0; k < 1200; ++k) {
            float l = 0, r = 0;
            if (position < frames) {
                const int i0 = static_cast<int>(position);
                // The last frame has no right neighbour and blends with itself.
                const int i1 = std::min(i0 + 1, frames - 1);
                const float frac = static_cast<float>(position - i0);
                auto at = [&](int f, int c) { return clip[static_cast<size_t>(f * channels + std::min(c, channels - 1))]; };
                l = (at(i0, 0) + (at(i1, 0) - at(i0, 0)) * frac) * 0.7f;
                r = (at(i0, 1) + (at(i1, 1) - at(i0, 1)) * frac) * 0.7f;
                position += step;
            }
            ASSERT_EQ(out[2 * static_cast<size_t>(k)], l) << k;
            ASSERT_EQ(out[2 * static_cast<size_t>(k) + 1], r) << k;
        }
        EXPECT_FALSE(AudioMixer::IsPlaying(v));
    }
}

TEST_F(AudioMixerTest, MutedVoiceIsSilentButAdvances) {
    VoiceParams muted;
    muted.mute = true;
    VoiceHandle quiet = AudioMixer::Start(Constant(0.5f, 4800), muted, {}, false);
    // A clip of zeros played unmuted is the reference: it adds no sound, but its position shows
    // how far an unmuted voice moves.
    VoiceHandle loud = AudioMixer::Start(Constant(0.0f, 4800), {}, {}, false);
    std::vector<float> out = MixBlocks(1000, 1000);
    EXPECT_EQ(FirstNonZeroFrame(out), -1);
    EXPECT_DOUBLE_EQ(AudioMixer::Position(quiet), AudioMixer::Position(loud));
    EXPECT_DOUBLE_EQ(AudioMixer::Position(quiet), 1000.0);
    MixBlocks(3800, 3800);
    EXPECT_FALSE(AudioMixer::IsPlaying(quiet));
}

TEST_F(AudioMixerTest, ScheduledEndCutsTheVoiceOnItsSample) {
    VoiceHandle v = AudioMixer::Start(Constant(0.5f, 48000), {}, {}, false);
    // The clock is at 0, so the end falls on frame 300, inside the third block of 128; frame 299
    // is the last one heard.
    AudioMixer::SetScheduledEndTime(v, 300.0 / 48000);
    std::vector<float> out = MixBlocks(512, 128);
    EXPECT_FLOAT_EQ(out[299 * 2], 0.5f);
    EXPECT_FLOAT_EQ(out[300 * 2], 0.0f);
    EXPECT_FALSE(AudioMixer::IsPlaying(v));
}

TEST_F(AudioMixerTest, PanAndChannelLayouts) {
    struct Case {
        int clipChannels;
        float pan;
        int outChannels;
        std::vector<float> frame;  // first output frame
    };
    // Panning turns down the far side and leaves the near one: -0.5 halves right to 0.25. A stereo
    // clip on one channel stays at 0.5, so its sides are not added to 1.0.
    const std::vector<Case> cases = {
        {1, 0.0f, 2, {0.5f, 0.5f}},
        {1, 1.0f, 2, {0.0f, 0.5f}},
        {1, -0.5f, 2, {0.5f, 0.25f}},
        {2, 0.0f, 2, {0.5f, 0.5f}},
        {2, 0.0f, 1, {0.5f}},
    };
    for (const Case& c : cases) {
        AudioMixer::Reset();
        VoiceParams p;
        p.pan = c.pan;
        AudioMixer::Start(Constant(0.5f, 10, 48000, c.clipChannels), p, {}, false);
        std::vector<float> out(static_cast<size_t>(c.outChannels));
        AudioMixer::Mix(out.data(), 1, c.outChannels, 48000);
        EXPECT_EQ(out, c.frame) << c.clipChannels << " channels, pan " << c.pan << ", out " << c.outChannels;
    }
}

TEST_F(AudioMixerTest, FullPoolStealsTheOldestOneShot) {
    auto clip = Constant(0.1f, 48000);
    std::vector<VoiceHandle> mains;
    // These are older than both one-shots, so the steal below shows that age alone does not pick
    // the voice.
    for (int i = 0; i < AudioMixer::kMaxVoices - 2; ++i) mains.push_back(AudioMixer::Start(clip, {}, {}, false));
    VoiceHandle oldShot = AudioMixer::Start(clip, {}, {}, true);
    VoiceHandle newShot = AudioMixer::Start(clip, {}, {}, true);
    ASSERT_EQ(AudioMixer::ActiveVoiceCount(), AudioMixer::kMaxVoices);

    VoiceHandle extra = AudioMixer::Start(clip, {}, {}, false);
    EXPECT_TRUE(AudioMixer::IsPlaying(extra));
    EXPECT_FALSE(AudioMixer::IsPlaying(oldShot));
    EXPECT_TRUE(AudioMixer::IsPlaying(newShot));
    for (VoiceHandle m : mains) EXPECT_TRUE(AudioMixer::IsPlaying(m));
    EXPECT_EQ(AudioMixer::ActiveVoiceCount(), AudioMixer::kMaxVoices);
}

TEST_F(AudioMixerTest, DeviceThreadCanPullWhileTheGameChangesVoices) {
    auto clip = Constant(0.01f, 480);
    std::atomic<bool> done{false};
    std::thread device([&] {
        std::vector<float> buf(256 * 2);
        while (!done.load()) AudioMixer::Mix(buf.data(), 256, 2, 48000);
    });
    for (int i = 0; i < 2000; ++i) {
        // Mixes one-shots with main voices, and starts 48 frames ahead with starts at once, since
        // -1 is already past. Some voices, such as the one at i = 15, are stopped right after
        // being scheduled.
        VoiceHandle v = AudioMixer::Start(clip, {}, {}, i % 2 == 0, 1, i % 3 == 0 ? AudioSettings::dspTime() + 0.001 : -1);
        if (i % 5 == 0) AudioMixer::Stop(v);
        AudioMixer::Update();
    }
    // The flag must be set before the join, or the device loop would not end.
    done.store(true);
    device.join();
    // The threads interleave differently from run to run, so the pool limit is what can be checked
    // here.
    EXPECT_LE(AudioMixer::ActiveVoiceCount(), AudioMixer::kMaxVoices);
}

TEST_F(AudioMixerTest, NullDeviceIsTheAdvanceAudioHook) {
    FrameHooks hooks;
    bool rendered = false;
    hooks.render = [&] { rendered = true; };
    AudioMixer::InstallNullDevice(hooks);
    // Calling an empty std::function throws, so a missing hook must stop the test here.
    ASSERT_TRUE(hooks.advanceAudio);
    hooks.advanceAudio(0.25);
    hooks.render();
    EXPECT_TRUE(rendered);
    EXPECT_DOUBLE_EQ(AudioSettings::dspTime(), 0.25);
}
