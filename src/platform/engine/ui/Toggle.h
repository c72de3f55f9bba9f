#pragma once
// An on/off switch; a tap flips it. In a group, turning one on turns the others off.
#include "platform/engine/Event.h"
#include "platform/engine/ui/Selectable.h"

namespace engine {

class Graphic;
class ToggleGroup;

class Toggle : public Selectable {
    ENGINE_COMPONENT(Toggle, Selectable)
public:
    Event onValueChanged;  // passes the new state as a bool
    Ref<ToggleGroup> group;
    Ref<Graphic> graphic;  // the check mark, drawn only while on

    /// On or off (default on).
    bool isOn() const { return isOn_; }
    /// Sets the state, respecting the group; fires onValueChanged if it changed and notify is set.
    void SetIsOn(bool on, bool notify = true);
    /// What a tap does: flips the state if interactable and active. Returns whether it was taken.
    bool Click();

private:
    friend class ToggleGroup;
    bool isOn_ = true;
};

} // namespace engine
