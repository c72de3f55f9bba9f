#pragma once
// The ears of the scene: spatial sources are heard relative to the first active, enabled listener.
// Global volume and pause apply to every voice whether or not a listener exists.
#include "platform/engine/Component.h"

namespace engine {

class AudioListener : public Behaviour {
    ENGINE_COMPONENT(AudioListener, Behaviour)
public:
    static inline float volume = 1;    // master gain, 0..1
    static inline bool pause = false;  // holds every voice that does not ignore listener pause

    /// The listener spatial sources are heard by, or null.
    static AudioListener* current();

    void OnActiveAndEnabledChanged(bool now) override;
    ~AudioListener() override;
};

} // namespace engine
