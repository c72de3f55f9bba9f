#pragma once
// The on-screen look pad, on a UI object with a RectTransform: a finger that pressed inside it and
// drags turns the view. Each drag's motion, in canvas units times `sensitivity`, is added to the
// look axes (default "Mouse X" and "Mouse Y") for the coming frame only, so the axes read 0 on any
// frame without motion.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/packages/PointerHandler.h"

namespace packages {

class LookPad : public engine::Behaviour, public PointerHandler {
    ENGINE_COMPONENT(LookPad, engine::Behaviour)
public:
    std::string horizontalAxis = "Mouse X";  // empty: not written
    std::string verticalAxis = "Mouse Y";    // empty: not written
    float sensitivity = 0.1f;                // axis units per canvas unit dragged

    bool OnPointerDown(int pointerId, engine::Vector2 screenPosition) override;
    void OnDrag(int pointerId, engine::Vector2 screenPosition) override;
    void OnPointerUp(int pointerId, engine::Vector2 screenPosition) override;
    void OnDisable() override;

    bool dragging() const { return pointer_ >= 0; }

private:
    int pointer_ = -1;
    engine::Vector2 last_{};
};

} // namespace packages
