/*
 * Turns the component's fields into voices of the shared mixer. Play, PlayDelayed and
 * PlayScheduled differ just in the clock time they hand to StartMain, which replaces the single
 * voice behind main_. One-shots are started under the same owner id but their handles are dropped,
 * so later calls reach them by owner. A position set while no main voice is alive waits in
 * pendingStart_ until the next start uses it.
 */
#include "platform/engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Codecs.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Transform.h"
#include "platform/engine/audio/AudioListener.h"

namespace engine {

ENGINE_REGISTER(AudioSource) {
    c.field("clip", &AudioSource::clip, "asset path of a .wav or .ogg, default null")
        .field("volume", &AudioSource::volume, "0..1, default 1")
        .field("pitch", &AudioSource::pitch, "playback speed 0..3, default 1")
        .field("mute", &AudioSource::mute, "default false")
        .field("loop", &AudioSource::loop, "default false")
        .field("playOnAwake", &AudioSource::playOnAwake, "plays when enabled, default true")
        .field("ignoreListenerPause", &AudioSource::ignoreListenerPause, "default false")
        .field("spatialBlend", &AudioSource::spatialBlend, "0 = 2D .. 1 = 3D, default 0")
        .field("panStereo", &AudioSource::panStereo, "-1 left .. 1 right, default 0")
        .field("priority", &AudioSource::priority, "0 most important .. 256, default 128")
        .field("minDistance", &AudioSource::minDistance, "metres, default 1")
        .field("maxDistance", &AudioSource::maxDistance, "metres, default 500")
        // Read-only: setting it has no effect (clones must not start playing through it).
        .property<bool>("isPlaying", [](const AudioSource& a) { return a.isPlaying(); }, [](AudioSource&, const bool&) {},
                        "read-only")
        .property<float>("time", [](const AudioSource& a) { return a.time(); },
                         [](AudioSource& a, const float& v) { a.SetTime(v); }, "seconds into the clip")
        .property<int>("timeSamples", [](const AudioSource& a) { return a.timeSamples(); },
                       [](AudioSource& a, const int& v) { a.SetTimeSamples(v); }, "sample frames into the clip")
        .op("Play", &AudioSource::Play)
        .op("PlayDelayed", &AudioSource::PlayDelayed)
        .op("Stop", &AudioSource::Stop)
        .op("Pause", &AudioSource::Pause)
        .op("UnPause", &AudioSource::UnPause);
}

// A negative dspTime means as soon as possible. Both early returns come before any state changes,
// so a voice already sounding goes on and pendingStart_ is kept.
void AudioSource::StartMain(double dspTime) {
    if (!clip) return;  // nothing to play is not an error
    if (!isActiveAndEnabled()) {
        Debug::LogWarning("AudioSource on '" + name() + "': cannot play a disabled audio source");
        return;
    }
    // Must come before the assignment below, which overwrites the handle of the old main voice;
    // without it the old voice would play on beside the new one.
    AudioMixer::Stop(main_);
    main_ = AudioMixer::Start(clip, CurrentVoiceParams(), objectId(), false, 1, dspTime, pendingStart_);
    mainRate_ = clip->frequency();
    // Used up by this start, so the next Play begins at 0 unless a position is set again.
    pendingStart_ = 0;
}

void AudioSource::Play() { StartMain(-1); }

// A clock at 10.0 and a delay of 0.5 give a start at 10.5; a negative delay counts as 0.
void AudioSource::PlayDelayed(float delay) { StartMain(AudioSettings::dspTime() + std::max(0.0f, delay)); }

// Raised to 0 because the mixer reads a negative time as "no schedule".
void AudioSource::PlayScheduled(double dspTime) { StartMain(std::max(0.0, dspTime)); }

void AudioSource::SetScheduledStartTime(double dspTime) { AudioMixer::SetScheduledStartTime(main_, dspTime); }

void AudioSource::SetScheduledEndTime(double dspTime) { AudioMixer::SetScheduledEndTime(main_, dspTime); }

void AudioSource::Stop() {
    // Goes by owner rather than by main_ so that one-shots end too.
    AudioMixer::StopOwner(objectId());
    main_ = {};
    pendingStart_ = 0;
}

void AudioSource::Pause() { AudioMixer::PauseOwner(objectId(), true); }

void AudioSource::UnPause() { AudioMixer::PauseOwner(objectId(), false); }

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShotClip, float volumeScale) {
    if (!oneShotClip) return;
    if (!isActiveAndEnabled()) {
        Debug::LogWarning("AudioSource on '" + name() + "': cannot play a disabled audio source");
        return;
    }
    VoiceParams p = CurrentVoiceParams();
    // A one-shot of a looping source would otherwise start as a loop, with no handle kept to stop
    // it alone.
    p.loop = false;
    // volumeScale has a floor of 0 but no ceiling, so 2 doubles the gain.
    AudioMixer::Start(oneShotClip, p, objectId(), true, std::max(0.0f, volumeScale));
}

bool AudioSource::isPlaying() const { return AudioMixer::IsPlaying(main_); }

float AudioSource::time() const {
    // A paused voice still counts as alive and reports where it is held; the rate test guards the
    // division below.
    if (!AudioMixer::IsAlive(main_) || mainRate_ <= 0) return static_cast<float>(pendingStart_);
    return static_cast<float>(AudioMixer::Position(main_) / mainRate_);
}

void AudioSource::SetTime(float seconds) {
    if (!isActiveAndEnabled()) return;  // a clone being built copies this too; it must start from 0
    seconds = std::max(0.0f, seconds);
    // The mixer seeks in frames of the clip being played, hence mainRate_ and not clip's rate: 0.5
    // s at 44100 Hz is frame 22050.
    if (AudioMixer::IsAlive(main_)) AudioMixer::Seek(main_, static_cast<double>(seconds) * mainRate_);
    else pendingStart_ = seconds;
}

int AudioSource::timeSamples() const {
    // Rounded because SetTimeSamples stores frames as seconds, and the product may come back just
    // below the whole number.
    if (!AudioMixer::IsAlive(main_)) return clip ? static_cast<int>(std::lround(pendingStart_ * clip->frequency())) : 0;
    return static_cast<int>(AudioMixer::Position(main_));
}

void AudioSource::SetTimeSamples(int frames) {
    if (!isActiveAndEnabled()) return;
    frames = std::max(0, frames);
    // Without a live voice or a clip there is no rate to convert with, so the request is dropped;
    // SetTime keeps its seconds in that case.
    if (AudioMixer::IsAlive(main_)) AudioMixer::Seek(main_, frames);
    else if (clip) pendingStart_ = static_cast<double>(frames) / clip->frequency();
}

// The public fields may hold any value, so volume, pan and blend are limited here, on the way to
// the mixer. Pitch and priority pass unchanged.
VoiceParams AudioSource::CurrentVoiceParams() const {
    VoiceParams p;
    p.volume = std::clamp(volume, 0.0f, 1.0f);
    p.pitch = pitch;
    p.pan = std::clamp(panStereo, -1.0f, 1.0f);
    p.mute = mute;
    p.loop = loop;
    p.ignoreListenerPause = ignoreListenerPause;
    p.priority = priority;
    const float blend = std::clamp(spatialBlend, 0.0f, 1.0f);
    // With no blend or no current listener the sound stays plain 2D.
    const AudioListener* ears = blend > 0 ? AudioListener::current() : nullptr;
    if (ears) {
        Vector3 d = transform().position() - ears->transform().position();
        float dist = d.magnitude();
        // Inverse-distance rolloff: full volume within minDistance, no further drop past maxDistance.
        float inner = std::max(minDistance, 1e-3f);
        // The inner radius is at least 1 mm, which keeps the division defined, and the upper bound
        // is raised to it because std::clamp needs ordered bounds. With distances 1 and 500, a
        // source 4 m away gets 0.25; at a blend of 0.5 the volume factor is then 0.625.
        float att = inner / std::clamp(dist, inner, std::max(inner, maxDistance));
        // The direction's share along the listener's right axis serves as pan. Nearer than 0.1 mm
        // there is no usable direction, so the sound is centred.
        float side = dist > 1e-4f ? Vector3::Dot(d * (1.0f / dist), ears->transform().right()) : 0.0f;
        p.volume *= Mathf::Lerp(1.0f, att, blend);
        p.pan = std::clamp(Mathf::Lerp(p.pan, side, blend), -1.0f, 1.0f);
    }
    return p;
}

// Disabling goes through Stop, which also clears pendingStart_, so a source enabled again plays
// from the start of its clip.
void AudioSource::OnActiveAndEnabledChanged(bool now) {
    if (now) {
        if (playOnAwake && clip) Play();
    } else {
        Stop();
    }
}

// The voices live in the mixer, not in this object, and would outlast it.
AudioSource::~AudioSource() { AudioMixer::StopOwner(objectId()); }

} // namespace engine
