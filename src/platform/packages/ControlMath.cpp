/*
 * Turns finger offsets and drags into axis values without keeping any state.
 */
#include "platform/packages/ControlMath.h"

namespace packages {

using engine::Vector2;

Vector2 ClampToRadius(Vector2 offset, float radius) {
    // Written as a negated test so that a NaN radius also gives zero.
    if (!(radius > 0.0f)) return Vector2::zero();
    return Vector2::ClampMagnitude(offset, radius);
}

Vector2 StickAxes(Vector2 offset, float radius, float deadZone) {
    if (!(radius > 0.0f)) return Vector2::zero();
    deadZone = engine::Mathf::Max(deadZone, 0.0f);
    if (deadZone >= 1.0f) return Vector2::zero();
    const float reach = offset.magnitude() / radius;
    if (reach <= deadZone) return Vector2::zero();
    // With radius 60, dead zone 0.1 and an offset of 33, reach is 0.55 and strength 0.45 / 0.9 =
    // 0.5.
    const float strength = engine::Mathf::Min((reach - deadZone) / (1.0f - deadZone), 1.0f);
    return offset.normalized() * strength;
}

Vector2 LookAxes(Vector2 dragPixels, float canvasScale, float sensitivity) {
    if (!(canvasScale > 0.0f)) return Vector2::zero();
    return dragPixels * (sensitivity / canvasScale);
}

} // namespace packages
