#pragma once
// A scroll view: content moved inside a viewport, its horizontal position mirrored by a scrollbar
// in both directions (dragging the bar scrolls, scrolling moves the bar).
#include "platform/engine/Component.h"

namespace engine {

class RectTransform;
class Scrollbar;

class ScrollRect : public Behaviour {
    ENGINE_COMPONENT(ScrollRect, Behaviour)
public:
    bool horizontal = true;
    bool vertical = true;
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // null: this object's own rectangle
    Ref<Scrollbar> horizontalScrollbar;

    /// 0 shows the content's left edge, 1 its right edge; the scrollbar's value when there is one.
    float horizontalNormalizedPosition() const;
    /// Clamped to 0..1; moves the content and the scrollbar.
    void SetHorizontalNormalizedPosition(float position);
    /// Use when replacing the scrollbar at run time, so the view follows the new one.
    void SetHorizontalScrollbar(Scrollbar* bar);

    /// Starts following the scrollbar.
    void OnEnable() override;
    /// Stops following the scrollbar.
    void OnDisable() override;

private:
    void Follow(float position);
    void MoveContent();
    void Listen();
    void StopListening();

    float position_ = 0.0f;
    Ref<Scrollbar> listenedBar_;
    int listenerId_ = 0;
};

} // namespace engine
