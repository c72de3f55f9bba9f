/*
 * Advances a clock each frame, turns it into an eased amount from 0 to 1 and applies that to the
 * scale captured on enable. Because the result is computed from the captured scale and not the
 * current one, frames do not compound, and scale changes made elsewhere while it runs are
 * overwritten.
 */
#include "platform/packages/ScalePulse.h"

#include "platform/engine/Codecs.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

namespace packages {

ENGINE_REGISTER(ScalePulse) {
    c.field("pulseScale", &ScalePulse::pulseScale, "1.2; times the start scale at the peak")
        .field("duration", &ScalePulse::duration, "0.5; seconds from the start scale to the peak")
        .field("useRealTime", &ScalePulse::useRealTime, "false; true keeps pulsing at time scale 0");
}

float PulseAmount(float t, float duration) {
    if (!(duration > 0.0f)) return 0.0f;
    const float phase = engine::Mathf::PingPong(t, duration) / duration;
    // Half a cosine wave: with duration 0.5, t = 0.25 gives phase 0.5 and amount 0.5; t = 0.75
    // folds back to the same value.
    return 0.5f - 0.5f * engine::Mathf::Cos(phase * engine::Mathf::PI);
}

void ScalePulse::OnEnable() {
    rest_ = transform().localScale();
    elapsed_ = 0.0f;
    if (!(duration > 0.0f))
        engine::Debug::LogWarning(engine::Concat("ScalePulse on '", gameObject().path(), "': duration ", duration,
                                                 " must be above 0; not pulsing"));
}

void ScalePulse::Update() {
    elapsed_ += useRealTime ? engine::Time::unscaledDeltaTime : engine::Time::deltaTime;
    // Keep the clock inside one pulse so a caption left up for hours does not lose precision.
    if (duration > 0.0f) elapsed_ = engine::Mathf::Repeat(elapsed_, duration * 2.0f);
    // pulseScale 1.2 at amount 0.5 gives k = 1.1.
    const float k = 1.0f + (pulseScale - 1.0f) * PulseAmount(elapsed_, duration);
    transform().SetLocalScale(rest_ * k);
}

void ScalePulse::OnDisable() { transform().SetLocalScale(rest_); }

} // namespace packages
