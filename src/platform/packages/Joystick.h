#pragma once
// The on-screen movement stick, on a UI object with a RectTransform. While a finger that pressed
// inside it drags, the knob's offset from the stick's centre (held within `radius`) becomes two
// axes of -1..1 written to the engine's virtual axes (default "Horizontal" and "Vertical"); lifting
// the finger puts them back to 0. Axes are written only when the stick changes, so other writers
// of the same axes (the automation driver's `move`) are left alone while it is untouched.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/packages/PointerHandler.h"

namespace packages {

class Joystick : public engine::Behaviour, public PointerHandler {
    ENGINE_COMPONENT(Joystick, engine::Behaviour)
public:
    std::string horizontalAxis = "Horizontal";  // empty: not written
    std::string verticalAxis = "Vertical";      // empty: not written
    float radius = 60.0f;                       // knob travel, canvas units
    float deadZone = 0.1f;                      // fraction of the radius that reads as 0
    engine::Ref<engine::RectTransform> knob;    // centred on the stick, moved to show the offset; optional

    bool OnPointerDown(int pointerId, engine::Vector2 screenPosition) override;
    void OnDrag(int pointerId, engine::Vector2 screenPosition) override;
    void OnPointerUp(int pointerId, engine::Vector2 screenPosition) override;
    /// Lets go, so a stick hidden mid-drag does not keep the player walking.
    void OnDisable() override;

    /// The axes the stick last wrote.
    engine::Vector2 value() const { return value_; }
    bool dragging() const { return pointer_ >= 0; }

private:
    void Follow(engine::Vector2 screenPosition);
    void Write(engine::Vector2 axes, engine::Vector2 knobOffset);

    int pointer_ = -1;
    engine::Vector2 value_{};
};

} // namespace packages
