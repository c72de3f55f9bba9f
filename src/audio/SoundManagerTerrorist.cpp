/*
 * Works out one audio source's mute flag from two inputs, the mission's last request and the
 * stored sound switch, and plays voice clips on the same source. Mute changes all go through Mute,
 * which remembers the request in unmuted_ and lets the source be heard only if soundPref is 1 as
 * well. SoundSwitchChanged replays that request, so the mission and the switch can change in
 * either order.
 */
#include "audio/SoundManagerTerrorist.h"

#include "core/Persistent.h"
#include "core/PrefKeys.h"
#include "platform/engine/Codecs.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/PlayerPrefs.h"

namespace game {

ENGINE_REGISTER(SoundManagerTerrorist) {
    c.field("isSound", &SoundManagerTerrorist::isSound, "true; the loop source is unmuted at start")
        .field("voiceover1", &SoundManagerTerrorist::voiceover1, "voice-over clip")
        .field("voiceover2", &SoundManagerTerrorist::voiceover2, "voice-over clip")
        .field("voiceover3", &SoundManagerTerrorist::voiceover3, "voice-over clip")
        .field("voiceover4", &SoundManagerTerrorist::voiceover4, "voice-over clip")
        .field("voiceover5", &SoundManagerTerrorist::voiceover5, "voice-over clip")
        .field("voiceover6", &SoundManagerTerrorist::voiceover6, "voice-over clip")
        .op("PlaySFXSound", &SoundManagerTerrorist::PlaySFXSound)
        .op("PlayMuteSound", &SoundManagerTerrorist::PlayMuteSound)
        .op("PlayUnMuteSound", &SoundManagerTerrorist::PlayUnMuteSound)
        .op("PlayVoice1", &SoundManagerTerrorist::PlayVoice1)
        .op("PlayVoice2", &SoundManagerTerrorist::PlayVoice2)
        .op("PlayVoice3", &SoundManagerTerrorist::PlayVoice3)
        .op("PlayVoice4", &SoundManagerTerrorist::PlayVoice4)
        .op("PlayVoice5", &SoundManagerTerrorist::PlayVoice5)
        .op("PlayVoice6", &SoundManagerTerrorist::PlayVoice6)
        .op("PlayPrevBtnSound", &SoundManagerTerrorist::PlayPrevBtnSound);
}

void SoundManagerTerrorist::Awake() { ClaimPersistentInstance(this, Instance); }

void SoundManagerTerrorist::Start() {
    // Set before Play so that a loop meant to be silent is not heard first. The source is started
    // even when muted, and one that is already playing is not restarted.
    Mute(!isSound);
    if (auto* source = GetComponent<engine::AudioSource>(); source && !source->isPlaying()) source->Play();
}

// Unlike PlayMuteSound and PlayUnMuteSound, this leaves isSound as it is.
void SoundManagerTerrorist::PlaySFXSound(bool play) { Mute(!play); }

void SoundManagerTerrorist::PlayMuteSound() {
    // Start reads isSound, so a call that comes before Start still decides how the source begins.
    isSound = false;
    Mute(true);
}

void SoundManagerTerrorist::PlayUnMuteSound() {
    isSound = true;
    Mute(false);
}

void SoundManagerTerrorist::PlayVoice1() { PlayOnce(voiceover1); }
void SoundManagerTerrorist::PlayVoice2() { PlayOnce(voiceover2); }
void SoundManagerTerrorist::PlayVoice3() { PlayOnce(voiceover3); }
void SoundManagerTerrorist::PlayVoice4() { PlayOnce(voiceover4); }
void SoundManagerTerrorist::PlayVoice5() { PlayOnce(voiceover6); }
void SoundManagerTerrorist::PlayVoice6() { PlayOnce(voiceover5); }
// Shares voiceover5 with PlayVoice6, so replacing that clip changes both.
void SoundManagerTerrorist::PlayPrevBtnSound() { PlayOnce(voiceover5); }

namespace {
// The default of 0 means sound counts as off until the key has been stored.
bool SoundOn() { return engine::PlayerPrefs::GetInt(PrefKeys::soundPref, 0) == 1; }
} // namespace

void SoundManagerTerrorist::Mute(bool mute) {
    // Keeps the request, not the resulting mute. If the mission asks for sound while soundPref is
    // 0, unmuted_ is true and the source is muted; once the switch goes on, SoundSwitchChanged
    // calls Mute(false) and the loop is heard.
    unmuted_ = !mute;
    if (auto* source = GetComponent<engine::AudioSource>()) source->mute = mute || !SoundOn();
}

void SoundManagerTerrorist::SoundSwitchChanged() { Mute(!unmuted_); }

void SoundManagerTerrorist::PlayOnce(const std::shared_ptr<engine::AudioClip>& clip) {
    // A clip refused here is dropped, not queued: turning the switch on later does not play it.
    if (!SoundOn()) return;
    if (auto* source = GetComponent<engine::AudioSource>(); source && clip) source->PlayOneShot(clip);
}

} // namespace game
