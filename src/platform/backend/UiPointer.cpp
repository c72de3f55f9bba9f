#include "platform/backend/UiPointer.h"

#include <cmath>
#include <map>

#include "platform/backend/UiLayout.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/ScrollRect.h"
#include "platform/engine/ui/Scrollbar.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Toggle.h"
#include "platform/packages/PointerHandler.h"

namespace backend {

using engine::Component;
using engine::GameObject;
using engine::Ref;
using engine::Vector2;

namespace {

struct Held {
    Ref<Component> handler;  // an on-screen control that took the pointer
    Ref<engine::Selectable> widget;  // or the widget it went down on
    // A press inside a horizontal scroll view becomes a swipe of its content once it has moved
    // far enough; a swipe clicks nothing.
    Ref<engine::ScrollRect> scroll;
    Vector2 start{};
    float startPosition = 0;
    bool swiping = false;
};

// A finger moves a little while it taps: this far (a fraction of the screen height) is still a tap.
constexpr float kSwipeSlop = 0.015f;

std::map<int, Held>& Pointers() {
    static std::map<int, Held> p;
    return p;
}

Vector2 ScreenSize() { return {static_cast<float>(engine::Screen::width), static_cast<float>(engine::Screen::height)}; }

packages::PointerHandler* AsHandler(Component* c) {
    auto* b = dynamic_cast<engine::Behaviour*>(c);
    if (b && !b->isActiveAndEnabled()) return nullptr;
    return dynamic_cast<packages::PointerHandler*>(c);
}

// What catches a tap: a raycast-target graphic or a widget.
bool Catches(const GameObject& g) {
    for (const auto& c : g.components()) {
        if (auto* gr = dynamic_cast<engine::Graphic*>(c.get()); gr && gr->raycastTarget && gr->isActiveAndEnabled())
            return true;
        if (auto* s = dynamic_cast<engine::Selectable*>(c.get()); s && s->isActiveAndEnabled()) return true;
    }
    return false;
}

engine::Selectable* WidgetAt(GameObject& g) {
    for (GameObject* p = &g; p; p = p->parent())
        for (engine::Selectable* s : p->GetComponents<engine::Selectable>())
            if (s->IsActive()) return s;
    return nullptr;
}

// Where along the widget's width the pointer is, 0..1; a scrollbar's handle centre follows it.
float Along(const engine::Selectable& w, Vector2 p, float handle) {
    const auto* rect = w.GetComponent<engine::RectTransform>();
    if (!rect) return 0;
    const engine::Rect r = rect->GetWorldRect(ScreenSize());
    const float span = r.width * (1 - handle);
    if (span <= 0) return 0;
    return engine::Mathf::Clamp01((p.x - r.x - r.width * handle * 0.5f) / span);
}

// Where along a slider's direction the pointer is, 0..1.
float AlongSlider(const engine::Slider& s, Vector2 p) {
    const auto* rect = s.GetComponent<engine::RectTransform>();
    if (!rect) return 0;
    const engine::Rect r = rect->GetWorldRect(ScreenSize());
    const float u = r.width > 0 ? engine::Mathf::Clamp01((p.x - r.x) / r.width) : 0;
    const float v = r.height > 0 ? engine::Mathf::Clamp01((p.y - r.y) / r.height) : 0;
    return s.AlongDirection(u, v);
}

void Drag(engine::Selectable& w, Vector2 p) {
    if (!w.AcceptsInput()) return;
    if (auto* s = dynamic_cast<engine::Slider*>(&w)) {
        s->SetValue(s->minValue() + AlongSlider(*s, p) * (s->maxValue() - s->minValue()));
    } else if (auto* bar = dynamic_cast<engine::Scrollbar*>(&w)) {
        bar->SetValue(Along(w, p, bar->size()));
    }
}

// The scroll view a press on g may swipe: the nearest enabled horizontal one above it with content.
engine::ScrollRect* ScrollAbove(GameObject& g) {
    for (GameObject* p = &g; p; p = p->parent())
        if (auto* s = p->GetComponent<engine::ScrollRect>(); s && s->isActiveAndEnabled() && s->horizontal && s->content)
            return s;
    return nullptr;
}

// The content's width beyond the view, in screen pixels.
float HiddenWidth(const engine::ScrollRect& s) {
    const engine::RectTransform* view = s.viewport ? s.viewport.get() : s.GetComponent<engine::RectTransform>();
    if (!view || !s.content) return 0;
    return s.content->GetWorldRect(ScreenSize()).width - view->GetWorldRect(ScreenSize()).width;
}

} // namespace

bool UiPointer::Down(int pointerId, Vector2 p) {
    Up(pointerId, p);  // a lost release must not leave the old press held
    const std::vector<UiElement> order = UiDrawOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        GameObject& g = *it->object;
        for (const auto& c : g.components())
            if (packages::PointerHandler* h = AsHandler(c.get()); h && h->OnPointerDown(pointerId, p)) {
                Pointers()[pointerId] = {Ref<Component>(c.get()), {}};
                return true;
            }
        if (UiHiddenCheckMark(g) || !Catches(g) || !it->rect->Contains(p, ScreenSize()) ||
            !UiInsideMask(*it, p, ScreenSize()))
            continue;
        engine::Selectable* w = WidgetAt(g);
        Held held{{}, Ref<engine::Selectable>(w)};
        // Sliders and scrollbars drag themselves; anything else in a scroll view may swipe it.
        const bool drags = dynamic_cast<engine::Slider*>(w) || dynamic_cast<engine::Scrollbar*>(w);
        if (engine::ScrollRect* scroll = drags ? nullptr : ScrollAbove(g)) {
            held.scroll = scroll;
            held.start = p;
            held.startPosition = scroll->horizontalNormalizedPosition();
        }
        Pointers()[pointerId] = held;
        if (w) Drag(*w, p);
        return true;
    }
    return false;
}

void UiPointer::Move(int pointerId, Vector2 p) {
    auto it = Pointers().find(pointerId);
    if (it == Pointers().end()) return;
    Held& held = it->second;
    if (packages::PointerHandler* h = AsHandler(held.handler.get())) return h->OnDrag(pointerId, p);
    if (engine::ScrollRect* scroll = held.scroll.get()) {
        const float dx = p.x - held.start.x;
        if (!held.swiping && std::abs(dx) >= kSwipeSlop * ScreenSize().y) held.swiping = true;
        if (held.swiping) {
            const float hidden = HiddenWidth(*scroll);
            if (hidden > 0) scroll->SetHorizontalNormalizedPosition(held.startPosition - dx / hidden);
            return;
        }
    }
    if (engine::Selectable* w = held.widget.get()) Drag(*w, p);
}

void UiPointer::Up(int pointerId, Vector2 p) {
    auto it = Pointers().find(pointerId);
    if (it == Pointers().end()) return;
    Held held = it->second;
    Pointers().erase(it);
    if (packages::PointerHandler* h = AsHandler(held.handler.get())) {
        h->OnPointerUp(pointerId, p);
        return;
    }
    if (held.swiping) return;
    engine::Selectable* w = held.widget.get();
    if (!w || !w->AcceptsInput()) return;
    const auto* rect = w->GetComponent<engine::RectTransform>();
    if (!rect || !rect->Contains(p, ScreenSize())) return;  // slid off: no click
    if (const auto* mask = UiMaskOf(w->gameObject()); mask && !mask->Contains(p, ScreenSize())) return;
    if (auto* b = dynamic_cast<engine::Button*>(w)) b->Click();
    else if (auto* t = dynamic_cast<engine::Toggle*>(w)) t->Click();
}

bool UiPointer::Wheel(float notches) {
    const std::vector<UiElement> order = UiDrawOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        for (engine::Slider* s : it->object->GetComponents<engine::Slider>())
            if (s->wheelStep != 0 && s->AcceptsInput()) {
                s->SetValue(s->value() + notches * s->wheelStep * (s->maxValue() - s->minValue()));
                return true;
            }
    return false;
}

bool UiPointer::Captured(int pointerId) { return Pointers().count(pointerId) != 0; }

void UiPointer::Reset() { Pointers().clear(); }

} // namespace backend
