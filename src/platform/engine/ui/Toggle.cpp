/*
 * Flips a toggle and settles the result with its group before raising the event. Taps and data
 * both go through SetIsOn.
 */
#include "platform/engine/ui/Toggle.h"

#include "platform/engine/Codecs.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/ToggleGroup.h"

namespace engine {

ENGINE_REGISTER(Toggle) {
    c.field("group", &Toggle::group, "null; ToggleGroup object")
        .field("graphic", &Toggle::graphic, "null; check mark Graphic")
        .field("onValueChanged", &Toggle::onValueChanged, "bindings; get the new state")
        .property<bool>(
            "isOn", [](const Toggle& t) { return t.isOn(); }, [](Toggle& t, const bool& v) { t.SetIsOn(v); },
            "true; set as a tap would (group rules, events)");
}

void Toggle::SetIsOn(bool on, bool notify) {
    if (isOn_ == on) return;
    bool before = isOn_;
    // Written before the group is asked, so AnyTogglesOn no longer counts a toggle that is
    // switching off.
    isOn_ = on;
    bool running = InRunningScene();
    ToggleGroup* g = group.get();
    if (running && g && g->enabled() && g->gameObject().activeInHierarchy() && IsActive()) {
        // The last toggle on in a group that forbids switching off stays on.
        if (isOn_ || (!g->AnyTogglesOn() && !g->allowSwitchOff)) {
            isOn_ = true;
            // The others switch off here, so their events come before this toggle's own.
            g->NotifyToggleOn(*this, notify);
        }
    }
    // A refused switch-off has isOn_ back at its old value and raises nothing.
    if (isOn_ != before && notify && running) onValueChanged.Invoke(isOn_);
}

bool Toggle::Click() {
    if (!AcceptsInput()) return false;
    SetIsOn(!isOn_);
    return true;
}

} // namespace engine
