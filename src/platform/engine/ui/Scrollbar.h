#pragma once
// A handle position 0..1 along a track, set by dragging; a scroll view follows it.
#include "platform/engine/Event.h"
#include "platform/engine/Math.h"
#include "platform/engine/ui/Selectable.h"

namespace engine {

class RectTransform;

class Scrollbar : public Selectable {
    ENGINE_COMPONENT(Scrollbar, Selectable)
public:
    Event onValueChanged;  // passes the new value as a float
    int numberOfSteps = 0;  // positions the handle snaps to; 0 or 1 for continuous
    /// Optional: a child drawn as the handle. Its horizontal anchors are kept at the handle's span
    /// of the track, so it moves with the value and is as wide as size.
    Ref<RectTransform> handleRect;

    /// Handle position, 0..1.
    float value() const { return value_; }
    /// Clamps to 0..1 (and snaps to steps); fires onValueChanged if the value changed.
    void SetValue(float v) { Set(v, true); }
    /// Clamps like SetValue but fires nothing.
    void SetValueWithoutNotify(float v) { Set(v, false); }
    /// Fraction of the track the handle covers, 0..1.
    float size() const { return size_; }
    /// Clamped to 0..1.
    void SetSize(float s) {
        size_ = Mathf::Clamp01(s);
        PlaceHandle();
    }

    void OnEnable() override { PlaceHandle(); }

private:
    void Set(float v, bool notify);
    void PlaceHandle();

    float value_ = 0.0f;
    float size_ = 0.2f;
};

} // namespace engine
