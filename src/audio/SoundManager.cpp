/*
 * Binds the manager's clips, switch objects and operations by name, then plays music and one-shots
 * through a single audio source. Start writes the first-run preferences, publishes the static
 * instance and takes the source, so a play call made before it does nothing. The switches are not
 * held in members: PlayerPrefs is the shared state, read again at each play request and written by
 * the press handlers. The sound handlers also tell the SoundManagerTerrorist instance, whose
 * source follows the same key.
 */
#include "audio/SoundManager.h"

#include "audio/SoundManagerTerrorist.h"
#include "core/PrefKeys.h"
#include "platform/engine/Codecs.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/StaticFields.h"
#include "platform/engine/Transform.h"

namespace game {

// Private members the table below registers.
struct SoundManagerFields {
    // The class befriends this struct, so the private member pointers can be formed here and
    // handed to the table.
    static constexpr auto audioSource = &SoundManager::audioSource;
    static constexpr auto PlayOneShotAsset = &SoundManager::PlayOneShotAsset;
};

// The quoted names are what data binds to, so they must stay as they are even if a C++ member is
// renamed.
ENGINE_REGISTER(SoundManager) {
    c.field("audioSource", SoundManagerFields::audioSource, "null; run-time state: this object's source, taken at Start")
        .field("bgSound", &SoundManager::bgSound, "null; background music clip")
        .field("buttonSound", &SoundManager::buttonSound, "null; click clip")
        .field("levelCompleteSound", &SoundManager::levelCompleteSound, "null; level won clip")
        .field("LevelFailSound", &SoundManager::LevelFailSound, "null; level lost clip")
        .field("soundOnButton", &SoundManager::soundOnButton, "null; shown while the sound switch is on")
        .field("soundOffButton", &SoundManager::soundOffButton, "null; shown while the sound switch is off")
        .field("musicOnButton", &SoundManager::musicOnButton, "null; shown while the music switch is on (shrunk to zero)")
        .field("musicOffButton", &SoundManager::musicOffButton, "null; shown while the music switch is off (shrunk to zero)")
        .op("PlayButtonSound", &SoundManager::PlayButtonSound)
        .op("PlayOneShotSound", SoundManagerFields::PlayOneShotAsset)  // argument: a clip's asset path
        .op("PlayBgSound", &SoundManager::PlayBgSound)
        .op("StopBgMusic", &SoundManager::StopBgMusic)
        .op("ResumeBgMusic", &SoundManager::ResumeBgMusic)
        .op("SoundOfPress", &SoundManager::SoundOfPress)
        .op("SoundOnPress", &SoundManager::SoundOnPress)
        .op("MusicOfPress", &SoundManager::MusicOfPress)
        .op("MusicOnPress", &SoundManager::MusicOnPress);
}

namespace {

// "SoundManager.instance": null until a scene's manager starts, then the current scene's. Added
// outside the table above: naming the field's type reads the class info the table is building.
[[maybe_unused]] const bool instanceRegistered = [] {
    engine::StaticFields::Add("SoundManager.instance", &SoundManager::instance);
    return true;
}();

// Only a stored value of exactly 1 counts as on; every other number reads as off.
bool On(std::string_view key) { return engine::PlayerPrefs::GetInt(key) == 1; }

void SetActiveIfSet(const engine::Ref<engine::GameObject>& object, bool on) {
    if (object) object->SetActive(on);
}

} // namespace

// The order matters: the defaults must be written before On reads them, and audioSource must be
// set before PlayBgSound, which returns at once without it.
void SoundManager::Start() {
    // First run: the sound key's absence marks it, and both switches start on.
    if (!engine::PlayerPrefs::HasKey(PrefKeys::soundPref)) {
        // Only the sound key was tested, so a missing sound key also sets the music preference
        // back to 1.
        engine::PlayerPrefs::SetInt(PrefKeys::soundPref, 1);
        engine::PlayerPrefs::SetInt(PrefKeys::musicPref, 1);
    }
    // The music switch is kept out of sight; its objects still follow the preference below.
    if (musicOnButton) musicOnButton->transform().SetLocalScale({0, 0, 0});
    if (musicOffButton) musicOffButton->transform().SetLocalScale({0, 0, 0});

    instance = this;

    // Without a source the member stays null and the play methods quietly do nothing, while the
    // switch objects below are still set.
    if (auto* source = GetComponent<engine::AudioSource>()) {
        audioSource = source;
        if (On(PrefKeys::musicPref)) PlayBgSound();
    }

    // Both objects of a pair must be assigned or neither is touched here, whereas the press
    // handlers set whichever one exists. With soundPref 1 the On object shows and the Off object
    // hides.
    if (soundOnButton && soundOffButton) {
        const bool sound = On(PrefKeys::soundPref);
        soundOnButton->SetActive(sound);
        soundOffButton->SetActive(!sound);
    }
    if (musicOnButton && musicOffButton) {
        const bool music = On(PrefKeys::musicPref);
        musicOnButton->SetActive(music);
        musicOffButton->SetActive(!music);
    }
}

void SoundManager::PlayButtonSound() { PlayOneShotSound(buttonSound); }

void SoundManager::PlayOneShotSound(const std::shared_ptr<engine::AudioClip>& clip) {
    if (audioSource && On(PrefKeys::soundPref)) audioSource->PlayOneShot(clip);
}

void SoundManager::PlayOneShotAsset(std::string assetPath) {
    // LoadAsset logs a bad path with the file named; clips are cached, so clicks do not reload.
    std::string err;
    // A null clip ends the call with nothing played; err goes unread because the load has already
    // logged it.
    if (auto clip = engine::AudioClip::LoadAsset(assetPath, err)) PlayOneShotSound(clip);
}

void SoundManager::PlayBgSound() {
    if (!audioSource || !On(PrefKeys::musicPref)) return;
    // The clip is assigned again on each call, so a bgSound replaced after Start is picked up
    // here.
    audioSource->clip = bgSound;
    audioSource->Play();
}

// Leaves both preferences alone, so a later ResumeBgMusic can start the music again.
void SoundManager::StopBgMusic() {
    if (audioSource) audioSource->Stop();
}

// With musicPref 0 and soundPref 1 this still starts the music; with soundPref 0 it does nothing,
// even when MusicOfPress has just stored musicPref 1.
void SoundManager::ResumeBgMusic() {
    if (!audioSource || !On(PrefKeys::soundPref)) return;
    audioSource->clip = bgSound;
    audioSource->Play();
}

void SoundManager::SoundOfPress() {
    SetActiveIfSet(soundOnButton, true);
    SetActiveIfSet(soundOffButton, false);
    engine::PlayerPrefs::SetInt(PrefKeys::soundPref, 1);
    // Must follow the SetInt: SoundSwitchChanged reads soundPref again to work out its mute and
    // would otherwise apply the old value.
    if (SoundManagerTerrorist* loop = SoundManagerTerrorist::Instance.get()) loop->SoundSwitchChanged();
}

// Music already playing on this object's source carries on, because the switch is consulted only
// when something is started.
void SoundManager::SoundOnPress() {
    SetActiveIfSet(soundOnButton, false);
    SetActiveIfSet(soundOffButton, true);
    engine::PlayerPrefs::SetInt(PrefKeys::soundPref, 0);
    if (SoundManagerTerrorist* loop = SoundManagerTerrorist::Instance.get()) loop->SoundSwitchChanged();
}

void SoundManager::MusicOfPress() {
    SetActiveIfSet(musicOnButton, true);
    SetActiveIfSet(musicOffButton, false);
    engine::PlayerPrefs::SetInt(PrefKeys::musicPref, 1);
    ResumeBgMusic();
}

void SoundManager::MusicOnPress() {
    SetActiveIfSet(musicOnButton, false);
    SetActiveIfSet(musicOffButton, true);
    engine::PlayerPrefs::SetInt(PrefKeys::musicPref, 0);
    StopBgMusic();
}

} // namespace game
