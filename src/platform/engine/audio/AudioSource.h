#pragma once
// A sound emitter on an object: one main voice (Play, PlayScheduled) plus any number of one-shots,
// all following the source's settings every frame. Disabling or destroying the source stops them.
#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/audio/AudioClip.h"
#include "platform/engine/audio/AudioMixer.h"

namespace engine {

class AudioSource : public Behaviour {
    ENGINE_COMPONENT(AudioSource, Behaviour)
public:
    std::shared_ptr<AudioClip> clip;  // what Play plays
    float volume = 1;        // 0..1
    float pitch = 1;         // playback speed, 0..3
    bool mute = false;       // silent, but playback goes on
    bool loop = false;       // the main voice only
    bool playOnAwake = true;  // plays clip each time the source becomes active and enabled
    bool ignoreListenerPause = false;
    float spatialBlend = 0;  // 0 plain 2D .. 1 fully positioned relative to the listener
    float panStereo = 0;     // -1 left .. 1 right
    int priority = 128;      // 0 most important .. 256 least
    float minDistance = 1;   // metres; full volume within
    float maxDistance = 500;  // metres; attenuation stops growing beyond

    /// Starts clip from the beginning (or from a time set while stopped), restarting the main voice.
    void Play();
    /// Plays after delay seconds of the audio clock.
    void PlayDelayed(float delay);
    /// Starts clip exactly at that audio-clock time (AudioSettings::dspTime).
    void PlayScheduled(double dspTime);
    /// Moves the start of a main voice that has not begun to sound yet.
    void SetScheduledStartTime(double dspTime);
    /// Ends the main voice exactly at that audio-clock time.
    void SetScheduledEndTime(double dspTime);
    /// Stops the main voice and every one-shot of this source.
    void Stop();
    /// Holds every voice of this source where it is.
    void Pause();
    void UnPause();
    /// Plays another voice of clip at volume × volumeScale; the main voice goes on.
    void PlayOneShot(const std::shared_ptr<AudioClip>& oneShotClip, float volumeScale = 1);

    /// From Play until the main voice reaches the end of a non-looping clip, is stopped or paused.
    bool isPlaying() const;
    /// Position of the main voice, seconds into its clip.
    float time() const;
    void SetTime(float seconds);
    /// Position of the main voice in sample frames.
    int timeSamples() const;
    void SetTimeSamples(int frames);

    /// Volume, pitch, pan and flags as the mixer should use them now, spatial blend included.
    VoiceParams CurrentVoiceParams() const;

    void OnActiveAndEnabledChanged(bool now) override;
    ~AudioSource() override;

private:
    void StartMain(double dspTime);

    VoiceHandle main_;
    int mainRate_ = 0;  // frequency of the clip main_ plays (clip may change meanwhile)
    double pendingStart_ = 0;  // seconds into the clip for the next Play
};

} // namespace engine
