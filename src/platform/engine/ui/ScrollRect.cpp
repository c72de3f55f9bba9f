/*
 * Slides content under a viewport and keeps it in step with a horizontal scrollbar. Positions set
 * in code and values from the bar both pass through Follow, which ignores an unchanged value and
 * so ends the echo between view and bar. Listening lasts from OnEnable to OnDisable, and
 * listenedBar_ remembers which bar holds the listener, so it can be removed even after
 * horizontalScrollbar has been replaced.
 */
#include "platform/engine/ui/ScrollRect.h"

#include "platform/engine/Codecs.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Scrollbar.h"

namespace engine {

ENGINE_REGISTER(ScrollRect) {
    c.field("horizontal", &ScrollRect::horizontal, "true")
        .field("vertical", &ScrollRect::vertical, "true")
        .field("content", &ScrollRect::content, "null; RectTransform moved inside the view")
        .field("viewport", &ScrollRect::viewport, "null; RectTransform, null = this object")
        .field("horizontalScrollbar", &ScrollRect::horizontalScrollbar, "null; Scrollbar kept in step")
        .property<float>(
            "horizontalNormalizedPosition", [](const ScrollRect& s) { return s.horizontalNormalizedPosition(); },
            [](ScrollRect& s, const float& v) { s.SetHorizontalNormalizedPosition(v); }, "0; 0..1");
}

float ScrollRect::horizontalNormalizedPosition() const {
    if (Scrollbar* bar = horizontalScrollbar.get()) return bar->value();
    return position_;
}

void ScrollRect::SetHorizontalNormalizedPosition(float position) {
    Follow(Mathf::Clamp01(position));
    // The bar's own event comes back through Follow with the same value and stops there.
    if (Scrollbar* bar = horizontalScrollbar.get(); bar && bar->value() != position_) bar->SetValue(position_);
}

void ScrollRect::SetHorizontalScrollbar(Scrollbar* bar) {
    horizontalScrollbar = bar;
    // While the view is disabled the new bar is only stored; OnEnable starts listening to it.
    if (enabled() && gameObject().activeInHierarchy()) Listen();
    if (bar) Follow(bar->value());
}

void ScrollRect::OnEnable() {
    Listen();
    if (Scrollbar* bar = horizontalScrollbar.get()) Follow(bar->value());
}

void ScrollRect::OnDisable() { StopListening(); }

void ScrollRect::Follow(float position) {
    if (position == position_) return;
    position_ = position;
    MoveContent();
}

void ScrollRect::MoveContent() {
    RectTransform* moved = content.get();
    if (!moved || !horizontal) return;
    RectTransform* view = viewport ? viewport.get() : GetComponent<RectTransform>();
    if (!view) return;
    // Laid out at the canvas's reference resolution: content and view scale together, so the
    // offset in canvas units does not depend on the real screen.
    const Canvas* canvas = GetComponentInParent<Canvas>();
    Vector2 screen = canvas ? canvas->referenceResolution : Vector2{800.0f, 600.0f};
    float scale = moved->CanvasScale(screen);
    Rect c = moved->GetWorldRect(screen);
    Rect v = view->GetWorldRect(screen);
    // Content narrower than the view hides nothing and stays at its left edge. With content 1000
    // wide, a view of 400 and position 0.5, 600 is hidden and the content's left edge goes 300
    // left of the view's.
    float hidden = Mathf::Max(0.0f, c.width - v.width);
    float wantLeft = v.x - position_ * hidden;
    // Corrects the offset by the distance still missing, so anchors and pivot need no separate
    // handling. Dividing by the canvas scale turns pixels into canvas units.
    moved->anchoredPosition.x += (wantLeft - c.x) / scale;
}

void ScrollRect::Listen() {
    // A second listener on the same bar would overwrite listenerId_, and the first could then no
    // longer be removed.
    if (listenedBar_ == horizontalScrollbar && listenedBar_) return;
    StopListening();
    Scrollbar* bar = horizontalScrollbar.get();
    if (!bar) return;
    listenedBar_ = bar;
    // The listener holds a Ref instead of a raw pointer, so it can check that the view still
    // exists before it calls Follow.
    Ref<ScrollRect> self(this);
    listenerId_ = bar->onValueChanged.AddListener([self](const Value& v) {
        const float* f = std::get_if<float>(&v);
        if (self && f) self->Follow(*f);
    });
}

void ScrollRect::StopListening() {
    if (Scrollbar* bar = listenedBar_.get()) bar->onValueChanged.RemoveListener(listenerId_);
    listenedBar_ = nullptr;
    listenerId_ = 0;
}

} // namespace engine
