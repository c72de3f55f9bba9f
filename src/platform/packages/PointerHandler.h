#pragma once
// What the touch handling of a windowed backend (or a UI event system) calls on on-screen controls.
// A press is offered to handlers front to back until one takes it; that handler then receives the
// pointer's drags and its release wherever they land, so a thumb sliding off the stick keeps it.
// Positions are screen pixels, origin at the bottom left; pointerId tells fingers apart.
#include "platform/engine/Math.h"

namespace packages {

class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    /// Takes the pointer if it lands on the control (and the control is active); returns whether it did.
    virtual bool OnPointerDown(int pointerId, engine::Vector2 screenPosition) = 0;
    /// A pointer this control took has moved; others are ignored.
    virtual void OnDrag(int pointerId, engine::Vector2 screenPosition) = 0;
    /// A pointer this control took has lifted; others are ignored.
    virtual void OnPointerUp(int pointerId, engine::Vector2 screenPosition) = 0;
};

} // namespace packages
