#pragma once
// The menu and gameplay scenes' own sound object: background music on its source, clicks and result
// sounds as one-shots on top, and the sound and music switches of the settings panel. One per scene
// (not kept across loads); other components reach it through `instance`.
//
// The sound switch ("soundPref") gates clicks and result sounds, and also whether the music comes
// back after StopBgMusic; the music switch ("musicPref") gates the music at scene start. The music
// switch's buttons are shrunk to nothing at start, so players only ever see the sound switch.
#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/audio/AudioClip.h"
#include "platform/engine/audio/AudioSource.h"

namespace game {

class SoundManager : public engine::Behaviour {
    ENGINE_COMPONENT(SoundManager, engine::Behaviour)
public:
    static inline engine::Ref<SoundManager> instance;

    std::shared_ptr<engine::AudioClip> bgSound, buttonSound, levelCompleteSound, LevelFailSound;
    // Switch buttons, each optional: "On" shows while its switch is on, "Off" while it is off.
    engine::Ref<engine::GameObject> soundOnButton, soundOffButton, musicOnButton, musicOffButton;

    void Start() override;

    void PlayButtonSound();
    /// A one-shot over whatever plays, while the sound switch is on.
    void PlayOneShotSound(const std::shared_ptr<engine::AudioClip>& clip);
    /// Restarts bgSound from the beginning, while the music switch is on.
    void PlayBgSound();
    void StopBgMusic();
    /// Restarts bgSound from the beginning while the sound switch is on. Deliberately reads the sound
    /// switch, not the music switch.
    void ResumeBgMusic();

    // Settings panel buttons, named for the button pressed: "Of" turns a switch on, "On" turns it off.
    void SoundOfPress();
    void SoundOnPress();
    void MusicOfPress();
    void MusicOnPress();

private:
    friend struct SoundManagerFields;
    /// The bound form of PlayOneShotSound: data can name a clip only by its asset path.
    void PlayOneShotAsset(std::string assetPath);

    engine::Ref<engine::AudioSource> audioSource;  // this object's source, taken at Start
};

} // namespace game
