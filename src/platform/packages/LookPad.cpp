/*
 * Turns the motion of one finger into look axis values that last a single frame. OnPointerDown
 * claims a finger that lands inside the rectangle, and each OnDrag measures from last_, the
 * position seen before, then moves last_ on.
 */
#include "platform/packages/LookPad.h"

#include "platform/engine/Codecs.h"
#include "platform/engine/Input.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/packages/ControlMath.h"

namespace packages {

using engine::Vector2;

ENGINE_REGISTER(LookPad) {
    c.field("horizontalAxis", &LookPad::horizontalAxis, "\"Mouse X\"; look axis for x motion, empty for none")
        .field("verticalAxis", &LookPad::verticalAxis, "\"Mouse Y\"; look axis for y motion, empty for none")
        .field("sensitivity", &LookPad::sensitivity, "0.1; axis units per canvas unit dragged")
        .property<bool>("dragging", [](const LookPad& p) { return p.dragging(); }, [](LookPad&, const bool&) {},
                        "read-only");
}

namespace {
Vector2 ScreenSize() {
    return {static_cast<float>(engine::Screen::width), static_cast<float>(engine::Screen::height)};
}
} // namespace

bool LookPad::OnPointerDown(int pointerId, Vector2 screenPosition) {
    if (pointer_ >= 0 || !isActiveAndEnabled()) return false;
    const engine::RectTransform* rect = GetComponent<engine::RectTransform>();
    if (!rect || !rect->Contains(screenPosition, ScreenSize())) return false;
    pointer_ = pointerId;
    // The press is the first reference point, so landing on the pad does not turn the view by
    // itself.
    last_ = screenPosition;
    return true;
}

void LookPad::OnDrag(int pointerId, Vector2 screenPosition) {
    if (pointerId != pointer_ || pointer_ < 0) return;
    const engine::RectTransform* rect = GetComponent<engine::RectTransform>();
    const float scale = rect ? rect->CanvasScale(ScreenSize()) : 1.0f;
    // A move from x = 100 to x = 130 at scale 2 and sensitivity 0.1 gives 30 / 2 * 0.1 = 1.5.
    const Vector2 axes = LookAxes(screenPosition - last_, scale, sensitivity);
    last_ = screenPosition;
    if (!horizontalAxis.empty()) engine::Input::SetVirtualAxisOneFrame(horizontalAxis, axes.x);
    if (!verticalAxis.empty()) engine::Input::SetVirtualAxisOneFrame(verticalAxis, axes.y);
}

void LookPad::OnPointerUp(int pointerId, Vector2) {
    if (pointerId == pointer_) pointer_ = -1;
}

// No zeros are written, unlike in Joystick, because the values were set for one frame only.
void LookPad::OnDisable() { pointer_ = -1; }

} // namespace packages
