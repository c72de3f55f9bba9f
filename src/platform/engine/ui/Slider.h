#pragma once
// A value between minValue and maxValue set by dragging. The value is always kept clamped (and
// rounded with wholeNumbers); moving a bound re-clamps it.
#include "platform/engine/Event.h"
#include "platform/engine/ui/Selectable.h"

namespace engine {

/// Which way the value grows along the slider's rectangle.
enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable {
    ENGINE_COMPONENT(Slider, Selectable)
public:
    Event onValueChanged;  // passes the new value as a float
    SliderDirection direction = SliderDirection::LeftToRight;
    /// Share of the range one mouse-wheel notch moves the value, wherever the pointer is, while
    /// the slider is active (negative: a notch up lowers it); 0 ignores the wheel.
    float wheelStep = 0;

    bool vertical() const { return direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom; }
    /// Where along the direction a point at fraction (u, v) of the rectangle lies, 0..1.
    float AlongDirection(float u, float v) const {
        switch (direction) {
            case SliderDirection::LeftToRight: return u;
            case SliderDirection::RightToLeft: return 1 - u;
            case SliderDirection::BottomToTop: return v;
            case SliderDirection::TopToBottom: return 1 - v;
        }
        return u;
    }

    /// Always within the bounds (and whole with wholeNumbers).
    float value() const { return value_; }
    /// Clamps (and rounds) v; fires onValueChanged with the new value if it changed.
    void SetValue(float v) { Set(v, true); }
    /// Clamps like SetValue but fires nothing (restoring saved settings).
    void SetValueWithoutNotify(float v) { Set(v, false); }
    /// Where the value lies between the bounds, 0..1.
    float normalizedValue() const;
    /// Sets the value at that fraction of the way from minValue to maxValue.
    void SetNormalizedValue(float t);

    /// Lowest value (default 0).
    float minValue() const { return minValue_; }
    /// Highest value (default 1).
    float maxValue() const { return maxValue_; }
    /// The value is rounded to whole numbers, halves to even (default false).
    bool wholeNumbers() const { return wholeNumbers_; }
    /// The bound setters re-clamp the value, firing onValueChanged if it moves.
    void SetMinValue(float v);
    void SetMaxValue(float v);
    void SetWholeNumbers(bool on);

private:
    void Set(float v, bool notify);
    float Clamped(float v) const;

    float minValue_ = 0.0f;
    float maxValue_ = 1.0f;
    bool wholeNumbers_ = false;
    float value_ = 0.0f;
};

} // namespace engine
