#include "platform/backend/UiPointer.h"

#include <map>

#include "platform/backend/UiLayout.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"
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
};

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

void Drag(engine::Selectable& w, Vector2 p) {
    if (!w.AcceptsInput()) return;
    if (auto* s = dynamic_cast<engine::Slider*>(&w)) {
        s->SetValue(s->minValue() + Along(w, p, 0) * (s->maxValue() - s->minValue()));
    } else if (auto* bar = dynamic_cast<engine::Scrollbar*>(&w)) {
        bar->SetValue(Along(w, p, bar->size()));
    }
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
        if (UiHiddenCheckMark(g) || !Catches(g) || !it->rect->Contains(p, ScreenSize())) continue;
        engine::Selectable* w = WidgetAt(g);
        Pointers()[pointerId] = {{}, Ref<engine::Selectable>(w)};
        if (w) Drag(*w, p);
        return true;
    }
    return false;
}

void UiPointer::Move(int pointerId, Vector2 p) {
    auto it = Pointers().find(pointerId);
    if (it == Pointers().end()) return;
    if (packages::PointerHandler* h = AsHandler(it->second.handler.get())) h->OnDrag(pointerId, p);
    else if (engine::Selectable* w = it->second.widget.get()) Drag(*w, p);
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
    engine::Selectable* w = held.widget.get();
    if (!w || !w->AcceptsInput()) return;
    const auto* rect = w->GetComponent<engine::RectTransform>();
    if (!rect || !rect->Contains(p, ScreenSize())) return;  // slid off: no click
    if (auto* b = dynamic_cast<engine::Button*>(w)) b->Click();
    else if (auto* t = dynamic_cast<engine::Toggle*>(w)) t->Click();
}

bool UiPointer::Captured(int pointerId) { return Pointers().count(pointerId) != 0; }

void UiPointer::Reset() { Pointers().clear(); }

} // namespace backend
