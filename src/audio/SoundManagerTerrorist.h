#pragma once
// The one in-game audio object: its source plays the mission's loop clip (assigned by the scene)
// and the voice-overs as one-shots on top, so muting it silences both. It lives for the process.
// Like every sound of the game, it is heard only while "soundPref" is 1: with the switch off the
// source stays muted whatever the mission asks, and voice-overs are not played.
#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/audio/AudioClip.h"
#include "platform/engine/audio/AudioSource.h"

namespace game {

class SoundManagerTerrorist : public engine::Behaviour {
    ENGINE_COMPONENT(SoundManagerTerrorist, engine::Behaviour)
public:
    static inline engine::Ref<SoundManagerTerrorist> Instance;

    bool isSound = true;  // whether the loop source is unmuted at start
    std::shared_ptr<engine::AudioClip> voiceover1, voiceover2, voiceover3, voiceover4, voiceover5, voiceover6;

    void Awake() override;
    void Start() override;

    /// Unmutes the source when play is true (and sound is on), mutes it when false.
    void PlaySFXSound(bool play);
    /// Applies the sound switch again after it changed.
    void SoundSwitchChanged();
    void PlayMuteSound();
    void PlayUnMuteSound();
    void PlayVoice1();
    void PlayVoice2();
    void PlayVoice3();
    void PlayVoice4();
    void PlayVoice5();  // plays voiceover6: five and six cross over
    void PlayVoice6();  // plays voiceover5
    void PlayPrevBtnSound();

private:
    void Mute(bool mute);
    bool unmuted_ = false;  // what the mission last asked for
    void PlayOnce(const std::shared_ptr<engine::AudioClip>& clip);
};

} // namespace game
