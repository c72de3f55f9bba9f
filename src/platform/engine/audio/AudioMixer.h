#pragma once
// The one mixer of the process: a fixed pool of voices mixed sample-accurately against the audio
// clock. The game thread starts and changes voices; Mix may run on the device's audio thread. One
// mutex guards the voices and the clock, and Mix never allocates.
//
// Backends: the null device (headless) calls AdvanceSimulated from the frame's advanceAudio hook;
// a real device calls Update from that hook and Mix from its callback.
#include <cstdint>
#include <memory>

#include "platform/engine/Object.h"

namespace engine {

class AudioClip;
struct FrameHooks;

struct AudioSettings {
    /// Seconds of output mixed so far (the audio clock); holds still while the output is stalled.
    static double dspTime();
    /// Frames per second of the output: 48000 unless a device mixes at another rate.
    static int outputSampleRate();
};

/// Names one voice; reads as ended once that voice finishes or its slot is reused.
struct VoiceHandle {
    int slot = -1;
    uint64_t serial = 0;
    bool valid() const { return slot >= 0; }
};

/// What a voice plays with. Voices started by a source take these from it again every Update.
struct VoiceParams {
    float volume = 1;  // linear gain, including the listener's distance attenuation
    float pitch = 1;   // playback speed, clamped to 0..3
    float pan = 0;     // -1 left .. 1 right
    bool mute = false;  // silent, but the clip still advances
    bool loop = false;
    bool ignoreListenerPause = false;
    int priority = 128;  // 0 most important .. 256 least; decides which voice is stolen
};

class AudioMixer {
public:
    static constexpr int kMaxVoices = 64;
    static constexpr int kDefaultSampleRate = 48000;

    /// Starts clip at audio-clock time startDspTime (negative: as soon as possible), from
    /// startSeconds into the clip. owner is the AudioSource whose settings the voice follows (or none).
    /// When every voice is busy the oldest one-shot, else the least important voice, is stolen.
    /// Invalid handle for a null or empty clip.
    static VoiceHandle Start(std::shared_ptr<AudioClip> clip, const VoiceParams& params, ObjectId owner, bool oneShot,
                             float volumeScale = 1, double startDspTime = -1, double startSeconds = 0);
    static void Stop(VoiceHandle voice);
    /// Stops every voice the owner started.
    static void StopOwner(ObjectId owner);
    /// Pauses or resumes every voice the owner started.
    static void PauseOwner(ObjectId owner, bool paused);
    /// Scheduled or sounding, not paused and not ended.
    static bool IsPlaying(VoiceHandle voice);
    /// Playing or paused.
    static bool IsAlive(VoiceHandle voice);
    /// Position in clip sample frames (fractional); 0 for an ended voice.
    static double Position(VoiceHandle voice);
    /// Moves a live voice to that clip frame (clamped into the clip).
    static void Seek(VoiceHandle voice, double frame);
    static void SetScheduledStartTime(VoiceHandle voice, double dspTime);
    /// The voice ends at that audio-clock time, to the sample.
    static void SetScheduledEndTime(VoiceHandle voice, double dspTime);
    static void SetParams(VoiceHandle voice, const VoiceParams& params);
    /// Voices playing or paused.
    static int ActiveVoiceCount();
    /// The loudest sample (0..1) mixed since the last Update, that is during this frame.
    static float PeakSinceUpdate();

    /// Game thread, once a frame before mixing: takes the sources' and the listener's settings
    /// into their voices and releases the clips of ended voices.
    static void Update();
    /// Fills out with the next frames (interleaved, channels wide) at rate and advances the clock;
    /// silence without advancing while stalled. Safe from the audio thread.
    static void Mix(float* out, int frames, int channels, int rate);

    /// The null device: mixes realSeconds of output into scratch space (after Update), unless stalled.
    /// Of a frame longer than a second only the last second is mixed; the voices skip the rest.
    static void AdvanceSimulated(double realSeconds);
    /// Sets hooks.advanceAudio to the null device, leaving the other hooks alone.
    static void InstallNullDevice(FrameHooks& hooks);

    /// A stalled output stops the audio clock and every voice until it runs again.
    static void SetStalled(bool stalled);
    static bool stalled();
    /// The app is in the background: the output is silent and the clock and every voice hold, as
    /// in a stall, until it comes back. Kept apart from SetStalled, which a test may hold meanwhile.
    static void SetSuspended(bool suspended);
    static bool suspended();

    /// Stops every voice, sets the clock to 0 at 48000 Hz and runs again (tests, a fresh run).
    static void Reset();
};

} // namespace engine
