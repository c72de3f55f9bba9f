/*
 * Tracks the one finger that landed inside the control's rectangle and reports its press and
 * release through events. pointer_ holds that finger's id, or -1 when free, and both OnPointerUp
 * and OnDisable end the hold.
 */
#include "platform/packages/HoldButton.h"

#include "platform/engine/Codecs.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/ui/RectTransform.h"

namespace packages {

ENGINE_REGISTER(HoldButton) {
    c.field("onPress", &HoldButton::onPress, "bindings run when a finger lands on the control")
        .field("onRelease", &HoldButton::onRelease, "bindings run when that finger lifts")
        .property<bool>("held", [](const HoldButton& b) { return b.held(); }, [](HoldButton&, const bool&) {},
                        "read-only; a finger is on it");
}

bool HoldButton::OnPointerDown(int pointerId, engine::Vector2 screenPosition) {
    if (pointer_ >= 0 || !isActiveAndEnabled()) return false;
    const auto* rect = GetComponent<engine::RectTransform>();
    const engine::Vector2 screen{static_cast<float>(engine::Screen::width), static_cast<float>(engine::Screen::height)};
    if (!rect || !rect->Contains(screenPosition, screen)) return false;
    // Stored before the event, so a handler that disables the control still gets its release.
    pointer_ = pointerId;
    onPress.Invoke(true);
    return true;
}

void HoldButton::OnPointerUp(int pointerId, engine::Vector2) {
    if (pointerId != pointer_) return;
    // Cleared before the event, so handlers read held() as false and cannot cause a second
    // release.
    pointer_ = -1;
    onRelease.Invoke(false);
}

void HoldButton::OnDisable() {
    if (pointer_ < 0) return;
    pointer_ = -1;
    onRelease.Invoke(false);
}

} // namespace packages
