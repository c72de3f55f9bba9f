#pragma once
// Base of the widgets a player taps or drags.
#include "platform/engine/Component.h"

namespace engine {

class Selectable : public Behaviour {
    ENGINE_COMPONENT(Selectable, Behaviour)
public:
    bool interactable = true;

    /// Enabled and on an object active in the hierarchy.
    bool IsActive() const;
    /// What a tap needs: active and interactable.
    bool AcceptsInput() const { return interactable && IsActive(); }

protected:
    /// False while the widget is being loaded or is part of a prefab template: value changes made
    /// then are data, not a player's action, so they fire no events.
    bool InRunningScene() const;
};

} // namespace engine
