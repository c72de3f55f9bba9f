/*
 * Enforces the group's rule by scanning the scene for members at each call and switching them
 * through Toggle::SetIsOn, which in turn asks the group whether a switch-off is allowed.
 */
#include "platform/engine/ui/ToggleGroup.h"

#include "platform/engine/Codecs.h"
#include "platform/engine/World.h"
#include "platform/engine/ui/Toggle.h"

namespace engine {

ENGINE_REGISTER(ToggleGroup) { c.field("allowSwitchOff", &ToggleGroup::allowSwitchOff, "false"); }

std::vector<Toggle*> ToggleGroup::Toggles() const {
    // Groups are small and change only on taps, so a scan beats keeping a member list in step
    // with activation, destruction and reassigned group fields.
    std::vector<Toggle*> out;
    World::Get().ForEachObject(
        [&](GameObject& go) {
            for (Toggle* t : go.GetComponents<Toggle>())
                if (t->group.get() == this && t->IsActive() && !t->isBeingDestroyed()) out.push_back(t);
        },
        false);
    return out;
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (Toggle* t : Toggles())
        if (t->isOn()) out.push_back(t);
    return out;
}

bool ToggleGroup::AnyTogglesOn() const { return !ActiveToggles().empty(); }

void ToggleGroup::NotifyToggleOn(Toggle& on, bool notify) {
    // The toggle passed in must already be on: each SetIsOn(false) checks AnyTogglesOn, and with
    // none on the last one would turn itself back on.
    for (Toggle* t : Toggles())
        if (t != &on) t->SetIsOn(false, notify);
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
    bool keep = allowSwitchOff;
    // Raised for the length of the loop, otherwise the last toggle would refuse to go off.
    // Listeners called meanwhile see it as true.
    allowSwitchOff = true;
    for (Toggle* t : Toggles()) t->SetIsOn(false, notify);
    allowSwitchOff = keep;
}

void ToggleGroup::Start() {
    if (allowSwitchOff) return;
    std::vector<Toggle*> on = ActiveToggles();
    if (on.empty()) {
        std::vector<Toggle*> all = Toggles();
        if (!all.empty()) all.front()->SetIsOn(true);
    } else if (on.size() > 1) {
        NotifyToggleOn(*on.front());
    }
}

} // namespace engine
