#pragma once
// Pulses its object's local scale between the scale it had when enabled and that scale times
// `pulseScale`, easing in and out, over and over (the objective caption). Disabling it stops the
// pulse and puts the original scale back.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace packages {

/// How far through a pulse the scale is at time t: 0 at the start scale, 1 at the peak, reached at
/// t = duration and left again toward 0 at 2 * duration; eased at both ends. 0 for duration <= 0.
float PulseAmount(float t, float duration);

class ScalePulse : public engine::Behaviour {
    ENGINE_COMPONENT(ScalePulse, engine::Behaviour)
public:
    float pulseScale = 1.2f;   // times the start scale at the peak
    float duration = 0.5f;     // seconds from the start scale to the peak (a whole pulse is twice that)
    bool useRealTime = false;  // keep pulsing while the game is paused (time scale 0)

    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

    /// The scale it returns to when disabled.
    const engine::Vector3& restScale() const { return rest_; }

private:
    engine::Vector3 rest_{1.0f, 1.0f, 1.0f};
    float elapsed_ = 0.0f;
};

} // namespace packages
