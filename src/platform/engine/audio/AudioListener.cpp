#include "platform/engine/audio/AudioListener.h"

#include <algorithm>
#include <vector>

#include "platform/engine/Codecs.h"

namespace engine {

namespace {
// Active, enabled listeners in the order they were enabled; the game thread only.
std::vector<Ref<AudioListener>>& Listeners() {
    static auto* list = new std::vector<Ref<AudioListener>>;  // outlives objects freed at exit
    return *list;
}
} // namespace

ENGINE_REGISTER(AudioListener) {
    (void)c;  // volume and pause are static: AudioListener.volume, AudioListener.pause
}

AudioListener* AudioListener::current() {
    for (auto& r : Listeners())
        if (AudioListener* l = r.get(); l && l->isActiveAndEnabled()) return l;
    return nullptr;
}

void AudioListener::OnActiveAndEnabledChanged(bool now) {
    auto& list = Listeners();
    std::erase_if(list, [this](const Ref<AudioListener>& r) { return !r || r.get() == this; });
    if (now) list.push_back(this);
}

AudioListener::~AudioListener() {
    std::erase_if(Listeners(), [this](const Ref<AudioListener>& r) { return !r || r.get() == this; });
}

} // namespace engine
