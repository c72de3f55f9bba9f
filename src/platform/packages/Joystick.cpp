/*
 * Follows one finger from its press inside the stick's rectangle and turns its offset from the
 * centre into two virtual axes and a knob position. OnPointerDown claims the finger, Follow
 * computes both results on the press and on each drag, and Write publishes them. OnPointerUp and
 * OnDisable free the stick and write zeros.
 */
#include "platform/packages/Joystick.h"

#include "platform/engine/Codecs.h"
#include "platform/engine/Input.h"
#include "platform/engine/render/Camera.h"
#include "platform/packages/ControlMath.h"

namespace packages {

using engine::Vector2;

ENGINE_REGISTER(Joystick) {
    c.field("horizontalAxis", &Joystick::horizontalAxis, "\"Horizontal\"; virtual axis for x, empty for none")
        .field("verticalAxis", &Joystick::verticalAxis, "\"Vertical\"; virtual axis for y, empty for none")
        .field("radius", &Joystick::radius, "60; knob travel, canvas units")
        .field("deadZone", &Joystick::deadZone, "0.1; fraction of the radius that reads as 0")
        .field("knob", &Joystick::knob, "null; RectTransform centred on the stick, moved with the finger")
        .property<Vector2>("value", [](const Joystick& j) { return j.value(); }, [](Joystick&, const Vector2&) {},
                           "read-only; the axes last written")
        .property<bool>("dragging", [](const Joystick& j) { return j.dragging(); }, [](Joystick&, const bool&) {},
                        "read-only");
}

namespace {
Vector2 ScreenSize() {
    return {static_cast<float>(engine::Screen::width), static_cast<float>(engine::Screen::height)};
}
} // namespace

bool Joystick::OnPointerDown(int pointerId, Vector2 screenPosition) {
    // A second finger is refused while one holds the stick, so the two cannot fight over the axes.
    if (pointer_ >= 0 || !isActiveAndEnabled()) return false;
    const engine::RectTransform* rect = GetComponent<engine::RectTransform>();
    if (!rect || !rect->Contains(screenPosition, ScreenSize())) return false;
    pointer_ = pointerId;
    // Applied at once, so a press away from the centre deflects the stick before the finger moves.
    Follow(screenPosition);
    return true;
}

void Joystick::OnDrag(int pointerId, Vector2 screenPosition) {
    if (pointerId == pointer_ && pointer_ >= 0) Follow(screenPosition);
}

void Joystick::OnPointerUp(int pointerId, Vector2) {
    if (pointerId != pointer_ || pointer_ < 0) return;
    pointer_ = -1;
    Write(Vector2::zero(), Vector2::zero());
}

void Joystick::OnDisable() {
    // An idle stick writes nothing here, which leaves axis values set by others in place.
    if (pointer_ < 0) return;
    pointer_ = -1;
    Write(Vector2::zero(), Vector2::zero());
}

void Joystick::Follow(Vector2 screenPosition) {
    const engine::RectTransform* rect = GetComponent<engine::RectTransform>();
    if (!rect) return;
    const Vector2 screen = ScreenSize();
    const float scale = rect->CanvasScale(screen);
    const float radiusPixels = radius * scale;
    const Vector2 offset = screenPosition - rect->GetWorldRect(screen).center();
    // Both results are worked out in pixels, and the knob's is divided back to canvas units. With
    // radius 60 and scale 2, the rim is at 120 pixels; a finger 150 pixels out gives axes of
    // length 1 and a knob offset of 60.
    Write(StickAxes(offset, radiusPixels, deadZone), ClampToRadius(offset, radiusPixels) / scale);
}

void Joystick::Write(Vector2 axes, Vector2 knobOffset) {
    value_ = axes;
    if (!horizontalAxis.empty()) engine::Input::SetVirtualAxis(horizontalAxis, axes.x);
    if (!verticalAxis.empty()) engine::Input::SetVirtualAxis(verticalAxis, axes.y);
    if (knob) knob->anchoredPosition = knobOffset;
}

} // namespace packages
