/*
 * Flattens the canvas trees into one back-to-front list and answers geometry questions about its
 * entries. UiDrawOrder sorts the root canvases and lets Collect walk each tree, handing the
 * current mask down as it goes. The other functions work from a single object or rectangle by
 * climbing its ancestors, and nothing is cached, so each call sees the present scene.
 */
#include "platform/backend/UiLayout.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectMask2D.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Toggle.h"

namespace backend {

using engine::GameObject;
using engine::Vector2;

namespace {

// An inactive object drops its whole subtree. An inner mask replaces the outer one for everything
// below it; the two are not intersected.
void Collect(GameObject& g, engine::RectTransform* mask, std::vector<UiElement>& out) {
    if (!g.activeInHierarchy()) return;
    auto* rect = g.GetComponent<engine::RectTransform>();
    if (auto* m = g.GetComponent<engine::RectMask2D>(); m && m->enabled() && rect) mask = rect;
    if (rect) out.push_back({&g, rect, mask});
    for (GameObject* child : g.children()) Collect(*child, mask, out);
}

bool UnderCanvas(const GameObject& g) {
    for (const GameObject* p = g.parent(); p; p = p->parent())
        if (p->GetComponent<engine::Canvas>()) return true;
    return false;
}

} // namespace

std::vector<UiElement> UiDrawOrder() {
    std::vector<engine::Canvas*> canvases;
    engine::World::Get().ForEachObject(
        [&](GameObject& g) {
            auto* c = g.GetComponent<engine::Canvas>();
            // A nested canvas is already reached by its ancestor's walk; listing it as a root too
            // would collect its elements twice.
            if (c && c->isActiveAndEnabled() && !UnderCanvas(g)) canvases.push_back(c);
        },
        false);
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const engine::Canvas* a, const engine::Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    std::vector<UiElement> out;
    for (engine::Canvas* c : canvases) Collect(c->gameObject(), nullptr, out);
    return out;
}

// Climbs from the object by the same rule as Collect: a mask without a RectTransform is passed
// over and the search goes on upward.
engine::RectTransform* UiMaskOf(const GameObject& object) {
    for (const GameObject* p = &object; p; p = p->parent())
        if (auto* m = p->GetComponent<engine::RectMask2D>(); m && m->enabled())
            if (auto* rect = p->GetComponent<engine::RectTransform>()) return rect;
    return nullptr;
}

bool UiInsideMask(const UiElement& element, Vector2 screenPoint, Vector2 screenSize) {
    return !element.mask || element.mask->Contains(screenPoint, screenSize);
}

std::array<Vector2, 4> UiCorners(const engine::RectTransform& rect, Vector2 screenSize) {
    const engine::Rect r = rect.GetWorldRect(screenSize);
    std::array<Vector2, 4> p{Vector2{r.x, r.y}, Vector2{r.x + r.width, r.y}, Vector2{r.x + r.width, r.y + r.height},
                             Vector2{r.x, r.y + r.height}};
    // Each rect is laid out in its parent's unrotated frame: rotate by this one, then each ancestor.
    for (const engine::RectTransform* t = &rect; t; t = t->parentRect()) {
        if (t->localRotationZ == 0.0f) continue;
        const engine::Rect tr = t->GetWorldRect(screenSize);
        // The pivot is a fraction of the rect: 0.5, 0.5 on a 200 by 100 rect lies 100, 50 from its
        // bottom left.
        const Vector2 pivot = tr.min() + Vector2::Scale(tr.size(), t->pivot);
        const float a = t->localRotationZ * engine::Mathf::Deg2Rad;
        const float cs = engine::Mathf::Cos(a), sn = engine::Mathf::Sin(a);
        for (Vector2& v : p) {
            const Vector2 d = v - pivot;
            // Counter-clockwise with y up: at 90 degrees an offset of (1, 0) becomes (0, 1).
            v = pivot + Vector2{d.x * cs - d.y * sn, d.x * sn + d.y * cs};
        }
    }
    return p;
}

bool UiHiddenCheckMark(const GameObject& object) {
    const auto* graphic = object.GetComponent<engine::Graphic>();
    if (!graphic) return false;
    // Check marks sit under their toggle.
    for (const GameObject* p = &object; p; p = p->parent())
        for (engine::Toggle* t : p->GetComponents<engine::Toggle>())
            if (t->graphic.get() == graphic) return !t->isOn();
    return false;
}

} // namespace backend
