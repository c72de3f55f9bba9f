/*
 * Keeps a value and a handle size within 0..1 and fits the handle's anchors to them. Value changes
 * pass through Set, which clamps, snaps, moves the handle and only then notifies, so listeners
 * find the bar already up to date.
 */
#include "platform/engine/ui/Scrollbar.h"

#include "platform/engine/Codecs.h"
#include "platform/engine/ui/RectTransform.h"

namespace engine {

ENGINE_REGISTER(Scrollbar) {
    c.field("numberOfSteps", &Scrollbar::numberOfSteps, "0; 0 = continuous")
        .property<float>(
            "size", [](const Scrollbar& s) { return s.size(); }, [](Scrollbar& s, const float& v) { s.SetSize(v); },
            "0.2; fraction of the track")
        .property<float>(
            "value", [](const Scrollbar& s) { return s.value(); },
            [](Scrollbar& s, const float& v) { s.SetValue(v); }, "0; 0..1, set as a drag would")
        .field("onValueChanged", &Scrollbar::onValueChanged, "bindings; get the new value")
        .field("handleRect", &Scrollbar::handleRect, "null; a child drawn as the handle");
}

void Scrollbar::Set(float v, bool notify) {
    float next = Mathf::Clamp01(v);
    if (numberOfSteps > 1) {
        // Five positions have four gaps: 0.3 becomes 1.2, rounds to 1 and gives 0.25. A single
        // step would divide by zero, hence the test for more than 1.
        float steps = static_cast<float>(numberOfSteps - 1);
        next = Mathf::Round(next * steps) / steps;
    }
    if (next == value_) return;
    value_ = next;
    PlaceHandle();
    if (notify && InRunningScene()) onValueChanged.Invoke(value_);
}

void Scrollbar::PlaceHandle() {
    RectTransform* handle = handleRect.get();
    if (!handle) return;
    // The start spans only the free part of the track: at value 1 and size 0.2 the handle runs
    // from 0.8 to 1.
    const float start = value_ * (1 - size_);
    handle->anchorMin.x = start;
    handle->anchorMax.x = start + size_;
}

} // namespace engine
