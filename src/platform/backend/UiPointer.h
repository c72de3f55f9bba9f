#pragma once
// Taps, clicks and drags on the screen-space UI, turned into what the automation driver does to
// widgets: Button::Click, Toggle::Click and Slider/Scrollbar::SetValue. On-screen controls
// (packages::PointerHandler: the joystick, the look pad) are offered each press first, front to
// back, and keep the pointer they take until it lifts.
#include "platform/engine/Math.h"

namespace backend {

class UiPointer {
public:
    /// A press at screen pixels (origin bottom left). Returns whether the UI took it.
    static bool Down(int pointerId, engine::Vector2 screenPosition);
    static void Move(int pointerId, engine::Vector2 screenPosition);
    /// A button clicks when the pointer lifts over the widget it went down on.
    static void Up(int pointerId, engine::Vector2 screenPosition);
    /// Mouse-wheel notches (up positive) for the front-most active slider that takes the wheel.
    /// Returns whether one did.
    static bool Wheel(float notches);
    /// Whether that pointer is held by the UI (its motion should not turn the view).
    static bool Captured(int pointerId);
    /// Forgets every pointer (a scene change, tests).
    static void Reset();
};

} // namespace backend
