#pragma once
// A tappable button with bindings to run on click.
#include "platform/engine/Event.h"
#include "platform/engine/ui/Selectable.h"

namespace engine {

class Button : public Selectable {
    ENGINE_COMPONENT(Button, Selectable)
public:
    Event onClick;

    /// What a tap does: runs onClick if the button is interactable and active. Returns whether it ran.
    bool Click();
};

} // namespace engine
