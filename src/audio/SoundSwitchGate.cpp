#include "audio/SoundSwitchGate.h"

#include "core/Constants.h"
#include "platform/engine/Codecs.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/audio/AudioSource.h"

namespace game {

ENGINE_REGISTER(SoundSwitchGate) { (void)c; }

// Pooled effects and spawned soldiers wake here; the source's voice takes the mute before it mixes.
void SoundSwitchGate::OnEnable() {
    const bool on = engine::PlayerPrefs::GetInt(Constants::soundPref, 0) == 1;
    for (engine::AudioSource* s : gameObject().GetComponents<engine::AudioSource>()) s->mute = !on;
}

} // namespace game
