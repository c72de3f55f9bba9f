#include "platform/engine/audio/AudioMixer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>

#include "platform/engine/Engine.h"
#include "platform/engine/audio/AudioClip.h"
#include "platform/engine/audio/AudioListener.h"
#include "platform/engine/audio/AudioSource.h"

namespace engine {

namespace {

constexpr int64_t kAsSoonAsPossible = std::numeric_limits<int64_t>::min();
constexpr int64_t kNever = std::numeric_limits<int64_t>::max();
constexpr int kScratchFrames = 1024;
constexpr double kMaxMixedSeconds = 1.0;

enum class VoiceState : uint8_t { Free, Playing, Paused, Ended };

struct Voice {
    VoiceState state = VoiceState::Free;
    std::shared_ptr<AudioClip> clip;  // released on the game thread only
    const float* data = nullptr;
    int64_t frames = 0;
    int clipChannels = 1;
    int clipRate = 1;
    double position = 0;  // clip frames
    int64_t startFrame = kAsSoonAsPossible;
    int64_t endFrame = kNever;
    bool started = false;  // has sounded at least one frame; its start time is then fixed
    VoiceParams params;
    float volumeScale = 1;
    bool oneShot = false;
    ObjectId owner;
    uint64_t serial = 0;
};

struct State {
    std::mutex mutex;
    std::array<Voice, AudioMixer::kMaxVoices> voices;
    int64_t clock = 0;  // frames mixed at `rate`
    int rate = AudioMixer::kDefaultSampleRate;
    bool stalled = false;
    bool suspended = false;
    float master = 1;
    bool listenerPaused = false;
    uint64_t nextSerial = 1;
    double simulatedCarry = 0;  // fraction of a frame owed by the null device
    float peak = 0;             // loudest sample mixed since the last Update
    std::array<float, kScratchFrames * 2> scratch{};
    std::atomic<double> dspTime{0};
    std::atomic<int> publishedRate{AudioMixer::kDefaultSampleRate};
};

State& S() {
    static State* s = new State;  // sources destroyed during static teardown still stop their voices
    return *s;
}

Voice* Find(State& s, VoiceHandle h) {
    if (h.slot < 0 || h.slot >= AudioMixer::kMaxVoices) return nullptr;
    Voice& v = s.voices[static_cast<size_t>(h.slot)];
    return v.serial == h.serial && v.state != VoiceState::Free ? &v : nullptr;
}

bool Alive(const Voice& v) { return v.state == VoiceState::Playing || v.state == VoiceState::Paused; }

int64_t ToFrame(double seconds, int rate) { return static_cast<int64_t>(std::llround(seconds * rate)); }

// Stopping only marks the voice: its clip is dropped by Update or by the next Start of that slot.
void End(Voice& v) {
    if (Alive(v)) v.state = VoiceState::Ended;
}

int PickSlot(State& s) {
    int best = -1;
    for (int i = 0; i < AudioMixer::kMaxVoices; ++i) {
        VoiceState st = s.voices[static_cast<size_t>(i)].state;
        if (st == VoiceState::Free || st == VoiceState::Ended) return i;
    }
    // All busy: the oldest one-shot, else the least important (then oldest) voice.
    for (int i = 0; i < AudioMixer::kMaxVoices; ++i) {
        const Voice& v = s.voices[static_cast<size_t>(i)];
        if (best < 0) { best = i; continue; }
        const Voice& b = s.voices[static_cast<size_t>(best)];
        if (v.oneShot != b.oneShot) {
            if (v.oneShot) best = i;
            continue;
        }
        if (!v.oneShot && v.params.priority != b.params.priority) {
            if (v.params.priority > b.params.priority) best = i;
            continue;
        }
        if (v.serial < b.serial) best = i;
    }
    return best;
}

void Rebase(State& s, int rate) {
    // A device at another rate: keep the clock and every schedule at the same time in seconds.
    auto convert = [&](int64_t f) {
        if (f == kAsSoonAsPossible || f == kNever) return f;
        return static_cast<int64_t>(std::llround(static_cast<double>(f) * rate / s.rate));
    };
    s.clock = convert(s.clock);
    for (Voice& v : s.voices) {
        v.startFrame = convert(v.startFrame);
        v.endFrame = convert(v.endFrame);
    }
    s.rate = rate;
    s.publishedRate.store(rate);
}

/// Mixes the voice into out; false when it added nothing (silent, or not sounding in this span).
bool MixVoice(State& s, Voice& v, float* out, int frames, int channels) {
    if (s.listenerPaused && !v.params.ignoreListenerPause) return false;
    const int64_t t0 = s.clock;
    int64_t first = v.started || v.startFrame == kAsSoonAsPossible ? 0 : std::max<int64_t>(0, v.startFrame - t0);
    if (first >= frames) return false;
    int64_t last = frames;
    bool endsHere = false;
    if (v.endFrame != kNever && v.endFrame - t0 <= frames) {
        last = v.endFrame - t0;
        endsHere = true;
        if (last <= first) {
            v.state = VoiceState::Ended;
            return false;
        }
    }
    if (!v.started) {
        v.started = true;
        v.startFrame = t0 + first;
    }

    const double step = static_cast<double>(std::clamp(v.params.pitch, 0.0f, 3.0f)) * v.clipRate / s.rate;
    const float gain = v.params.mute ? 0.0f : v.params.volume * v.volumeScale * s.master;
    const float pan = std::clamp(v.params.pan, -1.0f, 1.0f);
    const float gl = gain * (pan > 0 ? 1 - pan : 1.0f);
    const float gr = gain * (pan < 0 ? 1 + pan : 1.0f);
    const int cc = v.clipChannels;
    const int64_t n = v.frames;
    const double length = static_cast<double>(n);
    // One frame on: false when a one-shot voice has run out (it is then ended), a loop wraps.
    auto advance = [&] {
        v.position += step;
        if (v.position < length) return true;
        if (!v.params.loop) {
            v.state = VoiceState::Ended;
            return false;
        }
        v.position = std::fmod(v.position, length);
        return true;
    };
    if (gl == 0 && gr == 0) {
        // Silence: only the position moves, step by step as below, so the voice ends or wraps
        // on the same frame and sounds the same when it is heard again.
        for (int64_t i = first; i < last; ++i)
            if (!advance()) return false;
        if (endsHere) v.state = VoiceState::Ended;
        return false;
    }
    if (step == 1.0 && channels == 2 && v.position == std::floor(v.position)) {
        // A clip at the mix rate, unpitched: whole frames, no blending between neighbours (the
        // general loop below gives the same samples, with a blend weight of exactly 0).
        int64_t i = first;
        while (i < last) {
            const int64_t at = static_cast<int64_t>(v.position);
            const int64_t run = std::min(last - i, n - at);
            const float* a = v.data + at * cc;
            float* o = out + i * 2;
            if (cc == 2) {
                for (int64_t k = 0; k < run; ++k) {
                    o[2 * k] += a[2 * k] * gl;
                    o[2 * k + 1] += a[2 * k + 1] * gr;
                }
            } else {
                for (int64_t k = 0; k < run; ++k) {
                    o[2 * k] += a[k] * gl;
                    o[2 * k + 1] += a[k] * gr;
                }
            }
            i += run;
            v.position += static_cast<double>(run);
            if (v.position >= length) {
                if (!v.params.loop) {
                    v.state = VoiceState::Ended;
                    return true;
                }
                v.position = std::fmod(v.position, length);
            }
        }
        if (endsHere) v.state = VoiceState::Ended;
        return true;
    }
    int64_t i = first;
    if (channels == 2 && step > 0) {
        // Far from the clip's end, the blend partner is the next frame and no end is reached:
        // the same sums as below, without their checks. The count keeps two frames in hand
        // against the rounding of the repeated additions.
        const double room = (length - 2 - v.position) / step - 2;
        const int64_t safe = room > 0 ? std::min<int64_t>(last - i, static_cast<int64_t>(room)) : 0;
        const float* data = v.data;
        double position = v.position;
        float* o = out + i * 2;
        for (int64_t k = 0; k < safe; ++k, o += 2) {
            const int64_t i0 = static_cast<int64_t>(position);
            const float frac = static_cast<float>(position - static_cast<double>(i0));
            const float* a = data + i0 * cc;
            const float l = a[0] + (a[cc] - a[0]) * frac;
            const float r = cc == 2 ? a[1] + (a[3] - a[1]) * frac : l;
            o[0] += l * gl;
            o[1] += r * gr;
            position += step;
        }
        v.position = position;
        i += safe;
    }
    for (; i < last; ++i) {
        const int64_t i0 = std::min(static_cast<int64_t>(v.position), n - 1);
        const int64_t i1 = i0 + 1 < n ? i0 + 1 : (v.params.loop ? 0 : i0);
        const float frac = static_cast<float>(v.position - static_cast<double>(i0));
        const float* a = v.data + i0 * cc;
        const float* b = v.data + i1 * cc;
        const float l = a[0] + (b[0] - a[0]) * frac;
        const float r = cc == 2 ? a[1] + (b[1] - a[1]) * frac : l;
        float* o = out + i * channels;
        if (channels == 1) {
            o[0] += 0.5f * (l * gl + r * gr);
        } else {
            o[0] += l * gl;
            o[1] += r * gr;
        }
        if (!advance()) return true;
    }
    if (endsHere) v.state = VoiceState::Ended;
    return true;
}

// What MixVoice does to a voice's schedule and position over `frames`, without producing samples.
void SkipVoice(State& s, Voice& v, int64_t frames) {
    if (s.listenerPaused && !v.params.ignoreListenerPause) return;
    const int64_t t0 = s.clock;
    int64_t first = v.started || v.startFrame == kAsSoonAsPossible ? 0 : std::max<int64_t>(0, v.startFrame - t0);
    if (first >= frames) return;
    int64_t last = frames;
    bool endsHere = false;
    if (v.endFrame != kNever && v.endFrame - t0 <= frames) {
        last = v.endFrame - t0;
        endsHere = true;
        if (last <= first) {
            v.state = VoiceState::Ended;
            return;
        }
    }
    if (!v.started) {
        v.started = true;
        v.startFrame = t0 + first;
    }
    const double step = static_cast<double>(std::clamp(v.params.pitch, 0.0f, 3.0f)) * v.clipRate / s.rate;
    const double length = static_cast<double>(v.frames);
    v.position += step * static_cast<double>(last - first);
    if (v.position >= length) {
        if (!v.params.loop) {
            v.state = VoiceState::Ended;
            return;
        }
        v.position = std::fmod(v.position, length);
    }
    if (endsHere) v.state = VoiceState::Ended;
}

void SkipLocked(State& s, int64_t frames) {
    if (s.stalled || frames <= 0) return;
    for (Voice& v : s.voices)
        if (v.state == VoiceState::Playing) SkipVoice(s, v, frames);
    s.clock += frames;
    s.dspTime.store(static_cast<double>(s.clock) / s.rate);
}

void MixLocked(State& s, float* out, int frames, int channels, int rate) {
    std::fill(out, out + static_cast<size_t>(frames) * static_cast<size_t>(channels), 0.0f);
    if (s.stalled || s.suspended || frames <= 0 || channels <= 0) return;
    if (rate > 0 && rate != s.rate) Rebase(s, rate);
    bool heard = false;
    for (Voice& v : s.voices)
        if (v.state == VoiceState::Playing) heard = MixVoice(s, v, out, frames, channels) || heard;
    // Silence needs no clamping and raises no peak. The peak is kept in a local: out might alias
    // s.peak as far as the compiler knows, which would make it store the peak on every sample.
    if (heard) {
        float peak = s.peak;
        for (size_t i = 0, total = static_cast<size_t>(frames) * static_cast<size_t>(channels); i < total; ++i) {
            out[i] = std::clamp(out[i], -1.0f, 1.0f);
            peak = std::max(peak, std::fabs(out[i]));
        }
        s.peak = peak;
    }
    s.clock += frames;
    s.dspTime.store(static_cast<double>(s.clock) / s.rate);
}

} // namespace

double AudioSettings::dspTime() { return S().dspTime.load(); }

float AudioMixer::PeakSinceUpdate() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.peak;
}
int AudioSettings::outputSampleRate() { return S().publishedRate.load(); }

VoiceHandle AudioMixer::Start(std::shared_ptr<AudioClip> clip, const VoiceParams& params, ObjectId owner, bool oneShot,
                              float volumeScale, double startDspTime, double startSeconds) {
    if (!clip || clip->samplesCount() == 0) return {};
    State& s = S();
    std::shared_ptr<AudioClip> released;
    std::lock_guard lock(s.mutex);
    int slot = PickSlot(s);
    Voice& v = s.voices[static_cast<size_t>(slot)];
    released = std::move(v.clip);  // dropped after the lock, on this thread
    v = Voice{};
    v.data = clip->samples().data();
    v.frames = clip->samplesCount();
    v.clipChannels = clip->channels();
    v.clipRate = clip->frequency();
    v.clip = std::move(clip);
    v.position = std::clamp(startSeconds * v.clipRate, 0.0, static_cast<double>(v.frames - 1));
    v.startFrame = startDspTime < 0 ? kAsSoonAsPossible : ToFrame(startDspTime, s.rate);
    v.params = params;
    v.volumeScale = volumeScale;
    v.oneShot = oneShot;
    v.owner = owner;
    v.serial = s.nextSerial++;
    v.state = VoiceState::Playing;
    return {slot, v.serial};
}

void AudioMixer::Stop(VoiceHandle voice) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    if (Voice* v = Find(s, voice)) End(*v);
}

void AudioMixer::StopOwner(ObjectId owner) {
    if (owner.index == 0) return;
    State& s = S();
    std::lock_guard lock(s.mutex);
    for (Voice& v : s.voices)
        if (v.owner == owner) End(v);
}

void AudioMixer::PauseOwner(ObjectId owner, bool paused) {
    if (owner.index == 0) return;
    State& s = S();
    std::lock_guard lock(s.mutex);
    for (Voice& v : s.voices) {
        if (v.owner != owner || !Alive(v)) continue;
        v.state = paused ? VoiceState::Paused : VoiceState::Playing;
    }
}

bool AudioMixer::IsPlaying(VoiceHandle voice) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    Voice* v = Find(s, voice);
    return v && v->state == VoiceState::Playing;
}

bool AudioMixer::IsAlive(VoiceHandle voice) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    Voice* v = Find(s, voice);
    return v && Alive(*v);
}

double AudioMixer::Position(VoiceHandle voice) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    Voice* v = Find(s, voice);
    return v && Alive(*v) ? v->position : 0.0;
}

void AudioMixer::Seek(VoiceHandle voice, double frame) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    if (Voice* v = Find(s, voice); v && Alive(*v))
        v->position = std::clamp(frame, 0.0, static_cast<double>(v->frames - 1));
}

void AudioMixer::SetScheduledStartTime(VoiceHandle voice, double dspTime) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    if (Voice* v = Find(s, voice); v && Alive(*v) && !v->started) v->startFrame = ToFrame(dspTime, s.rate);
}

void AudioMixer::SetScheduledEndTime(VoiceHandle voice, double dspTime) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    if (Voice* v = Find(s, voice); v && Alive(*v)) v->endFrame = ToFrame(dspTime, s.rate);
}

void AudioMixer::SetParams(VoiceHandle voice, const VoiceParams& params) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    if (Voice* v = Find(s, voice); v && Alive(*v)) v->params = params;
}

int AudioMixer::ActiveVoiceCount() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return static_cast<int>(std::count_if(s.voices.begin(), s.voices.end(), [](const Voice& v) { return Alive(v); }));
}

void AudioMixer::Update() {
    State& s = S();
    struct Work {
        int slot;
        uint64_t serial;
        ObjectId owner;
        bool oneShot;
        bool stop = false;
        VoiceParams params;
    };
    std::array<Work, kMaxVoices> work;
    std::array<std::shared_ptr<AudioClip>, kMaxVoices> released;
    int count = 0;
    {
        std::lock_guard lock(s.mutex);
        s.peak = 0;
        for (int i = 0; i < kMaxVoices; ++i) {
            Voice& v = s.voices[static_cast<size_t>(i)];
            if (v.state == VoiceState::Ended) {
                released[static_cast<size_t>(i)] = std::move(v.clip);
                v.state = VoiceState::Free;
            } else if (Alive(v) && v.owner.index != 0) {
                work[static_cast<size_t>(count++)] = {i, v.serial, v.owner, v.oneShot, false, v.params};
            }
        }
    }
    // Sources are read outside the lock so the audio thread never waits on transform math.
    for (int i = 0; i < count; ++i) {
        Work& w = work[static_cast<size_t>(i)];
        auto* src = dynamic_cast<AudioSource*>(ObjectTable::Get(w.owner));
        if (!src) {
            w.stop = true;
            continue;
        }
        w.params = src->CurrentVoiceParams();
        if (w.oneShot) w.params.loop = false;
    }
    std::lock_guard lock(s.mutex);
    s.master = std::max(0.0f, AudioListener::volume);
    s.listenerPaused = AudioListener::pause;
    for (int i = 0; i < count; ++i) {
        const Work& w = work[static_cast<size_t>(i)];
        Voice& v = s.voices[static_cast<size_t>(w.slot)];
        if (v.serial != w.serial || !Alive(v)) continue;
        if (w.stop) End(v);
        else v.params = w.params;
    }
}

void AudioMixer::Mix(float* out, int frames, int channels, int rate) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    MixLocked(s, out, frames, channels, rate);
}

void AudioMixer::AdvanceSimulated(double realSeconds) {
    State& s = S();
    if (!(realSeconds > 0)) return;
    {
        std::lock_guard lock(s.mutex);
        if (s.stalled || s.suspended) {
            s.peak = 0;  // nothing was mixed this frame
            return;
        }
    }
    Update();
    std::lock_guard lock(s.mutex);
    s.simulatedCarry += realSeconds * s.rate;
    // The epsilon keeps 1/60 s at 48 kHz at exactly 800 frames despite rounding in the delta.
    auto frames = static_cast<int64_t>(std::floor(s.simulatedCarry + 1e-6));
    s.simulatedCarry -= static_cast<double>(frames);
    // A frame mixes at most kMaxMixedSeconds, the end of it; the output before that is skipped as
    // a device that fell behind skips it, so a very long frame costs no more than a short one.
    const auto mixable = static_cast<int64_t>(kMaxMixedSeconds * s.rate);
    if (frames > mixable) {
        SkipLocked(s, frames - mixable);
        frames = mixable;
    }
    while (frames > 0) {
        int chunk = static_cast<int>(std::min<int64_t>(frames, kScratchFrames));
        MixLocked(s, s.scratch.data(), chunk, 2, s.rate);
        frames -= chunk;
    }
}

void AudioMixer::InstallNullDevice(FrameHooks& hooks) {
    hooks.advanceAudio = [](double realSeconds) { AdvanceSimulated(realSeconds); };
}

void AudioMixer::SetStalled(bool stalled) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.stalled = stalled;
}

bool AudioMixer::stalled() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.stalled;
}

void AudioMixer::SetSuspended(bool suspended) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.suspended = suspended;
}

bool AudioMixer::suspended() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.suspended;
}

void AudioMixer::Reset() {
    State& s = S();
    std::array<std::shared_ptr<AudioClip>, kMaxVoices> released;
    std::lock_guard lock(s.mutex);
    for (size_t i = 0; i < s.voices.size(); ++i) {
        released[i] = std::move(s.voices[i].clip);
        s.voices[i] = Voice{};
    }
    s.clock = 0;
    s.rate = kDefaultSampleRate;
    s.publishedRate.store(kDefaultSampleRate);
    s.stalled = false;
    s.suspended = false;
    s.master = 1;
    s.listenerPaused = false;
    s.simulatedCarry = 0;
    s.dspTime.store(0);
}

} // namespace engine
