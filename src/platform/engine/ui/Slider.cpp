/*
 * Keeps a slider's stored value in step with its bounds and its rounding. The value, fraction,
 * bound and rounding setters all end in Set, which runs the candidate through Clamped, stores it
 * and raises the event. Registered properties use the same setters, so values read from data
 * follow the same rules.
 */
#include "platform/engine/ui/Slider.h"

#include "platform/engine/Codecs.h"

namespace engine {

ENGINE_ENUM(SliderDirection, "LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom")

ENGINE_REGISTER(Slider) {
    // Bounds before the value, so a value read from data is clamped against the file's bounds.
    c.property<float>(
         "minValue", [](const Slider& s) { return s.minValue(); }, [](Slider& s, const float& v) { s.SetMinValue(v); },
         "0")
        .property<float>(
            "maxValue", [](const Slider& s) { return s.maxValue(); },
            [](Slider& s, const float& v) { s.SetMaxValue(v); }, "1")
        .property<bool>(
            "wholeNumbers", [](const Slider& s) { return s.wholeNumbers(); },
            [](Slider& s, const bool& v) { s.SetWholeNumbers(v); }, "false; round the value")
        .property<float>(
            "value", [](const Slider& s) { return s.value(); }, [](Slider& s, const float& v) { s.SetValue(v); },
            "0; set as a drag would (clamped, fires onValueChanged)")
        .field("onValueChanged", &Slider::onValueChanged, "bindings; get the new value")
        .field("direction", &Slider::direction, "LeftToRight; which way the value grows (BottomToTop, TopToBottom, ...)")
        .field("wheelStep", &Slider::wheelStep, "0; share of the range a wheel notch moves, anywhere on screen");
}

float Slider::Clamped(float v) const {
    // With bounds 0..10, 12.3 becomes 10; with wholeNumbers, 3.6 becomes 4.
    float out = Mathf::Clamp(v, minValue_, maxValue_);
    return wholeNumbers_ ? Mathf::Round(out) : out;
}

void Slider::Set(float v, bool notify) {
    float next = Clamped(v);
    // Compares the clamped result, so dragging on past an end raises nothing more: at a maximum of
    // 1, 1.5 becomes 1 again and returns here.
    if (next == value_) return;
    value_ = next;
    if (notify && InRunningScene()) onValueChanged.Invoke(value_);
}

float Slider::normalizedValue() const { return Mathf::InverseLerp(minValue_, maxValue_, value_); }

void Slider::SetNormalizedValue(float t) { SetValue(Mathf::Lerp(minValue_, maxValue_, t)); }

void Slider::SetMinValue(float v) {
    if (v == minValue_) return;
    minValue_ = v;
    // Setting the current value again re-clamps it: 0.2 becomes 0.5 when the minimum rises to 0.5,
    // and lowering the minimum later does not bring 0.2 back.
    Set(value_, true);
}

void Slider::SetMaxValue(float v) {
    if (v == maxValue_) return;
    maxValue_ = v;
    Set(value_, true);
}

void Slider::SetWholeNumbers(bool on) {
    if (on == wholeNumbers_) return;
    wholeNumbers_ = on;
    Set(value_, true);
}

} // namespace engine
