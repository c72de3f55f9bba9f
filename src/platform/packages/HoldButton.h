#pragma once
// An on-screen control held down by a finger: onPress runs when the pointer lands on it and
// onRelease when that pointer lifts, wherever it is then (the fire button is held, not clicked).
// Deactivating the control while held releases it, so a hidden button cannot stay pressed.
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/packages/PointerHandler.h"

namespace packages {

class HoldButton : public engine::Behaviour, public PointerHandler {
    ENGINE_COMPONENT(HoldButton, engine::Behaviour)
public:
    engine::Event onPress;
    engine::Event onRelease;

    bool held() const { return pointer_ >= 0; }

    bool OnPointerDown(int pointerId, engine::Vector2 screenPosition) override;
    void OnDrag(int, engine::Vector2) override {}
    void OnPointerUp(int pointerId, engine::Vector2 screenPosition) override;
    void OnDisable() override;

private:
    int pointer_ = -1;
};

} // namespace packages
