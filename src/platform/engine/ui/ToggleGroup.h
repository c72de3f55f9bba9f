#pragma once
// Keeps at most one of its toggles on (exactly one unless allowSwitchOff). Toggles join a group
// through their `group` field; only active, enabled toggles count.
#include <vector>

#include "platform/engine/Component.h"

namespace engine {

class Toggle;

class ToggleGroup : public Behaviour {
    ENGINE_COMPONENT(ToggleGroup, Behaviour)
public:
    bool allowSwitchOff = false;

    /// Active toggles of this group, in scene order.
    std::vector<Toggle*> Toggles() const;
    /// The group's toggles that are on.
    std::vector<Toggle*> ActiveToggles() const;
    /// Whether any of the group's toggles is on.
    bool AnyTogglesOn() const;
    /// Turns every other toggle of the group off.
    void NotifyToggleOn(Toggle& on, bool notify = true);
    /// Allowed even when allowSwitchOff is false.
    void SetAllTogglesOff(bool notify = true);

    /// Settles a group loaded with none or several on: the first on toggle stays, or the first
    /// toggle is turned on.
    void Start() override;
};

} // namespace engine
