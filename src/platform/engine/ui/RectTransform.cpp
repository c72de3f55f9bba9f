/*
 * Turns anchors, pivot, offset and size into a pixel rectangle and tests points against it.
 * GetWorldRect recurses to the topmost rectangle and lays each element out inside its parent's,
 * leaving rotation out. Contains walks the same chain from the top down and turns the point back
 * instead of turning the rectangles. No result is cached, so each call reflects the current
 * fields.
 */
#include "platform/engine/ui/RectTransform.h"

#include <vector>

#include "platform/engine/Codecs.h"
#include "platform/engine/Transform.h"
#include "platform/engine/ui/Canvas.h"

namespace engine {

ENGINE_REGISTER(RectTransform) {
    c.field("anchorMin", &RectTransform::anchorMin, "0.5,0.5; fraction of the parent rect")
        .field("anchorMax", &RectTransform::anchorMax, "0.5,0.5; fraction of the parent rect")
        .field("pivot", &RectTransform::pivot, "0.5,0.5; fraction of this rect")
        .field("anchoredPosition", &RectTransform::anchoredPosition, "0,0; canvas units")
        .field("sizeDelta", &RectTransform::sizeDelta, "100,100; canvas units")
        .field("localRotationZ", &RectTransform::localRotationZ, "0; degrees");
}

RectTransform* RectTransform::parentRect() const {
    GameObject* p = gameObject().parent();
    return p ? p->GetComponent<RectTransform>() : nullptr;
}

float RectTransform::CanvasScale(Vector2 screenSize) const {
    const Canvas* canvas = GetComponentInParent<Canvas>();
    return canvas ? canvas->ScaleFactor(screenSize) : 1.0f;
}

Vector2 RectTransform::ScaleInHierarchy() const {
    Vector2 s{1.0f, 1.0f};
    for (const RectTransform* r = this; r; r = r->parentRect()) {
        const Vector3& own = r->transform().localScale();
        s = Vector2::Scale(s, Vector2{own.x, own.y});
    }
    return s;
}

Rect RectTransform::GetWorldRect(Vector2 screenSize) const {
    const RectTransform* parent = parentRect();
    // Only a canvas without a parent rectangle fills the screen; a nested one is laid out like
    // other elements.
    if (!parent && GetComponent<Canvas>()) return {0.0f, 0.0f, screenSize.x, screenSize.y};
    Rect area = parent ? parent->GetWorldRect(screenSize) : Rect{0.0f, 0.0f, screenSize.x, screenSize.y};
    // Offsets and sizes in canvas units grow with the scales of the elements above.
    const Vector2 scale = (parent ? parent->ScaleInHierarchy() : Vector2{1.0f, 1.0f}) * CanvasScale(screenSize);

    // The parent's area is already in pixels, so only the canvas-unit fields are multiplied by
    // scale. In a parent 400 wide at x = 0, with the default anchors and pivot, a sizeDelta of 100
    // at scale 2 gives a width of 200, a pivot at 200 and a left edge at 100.
    Vector2 lo = area.min() + Vector2::Scale(anchorMin, area.size());
    Vector2 hi = area.min() + Vector2::Scale(anchorMax, area.size());
    Vector2 size = (hi - lo) + Vector2::Scale(sizeDelta, scale);
    Vector2 pivotAt = lo + Vector2::Scale(hi - lo, pivot) + Vector2::Scale(anchoredPosition, scale);
    const Vector3& own = transform().localScale();
    // Applied after the pivot point is fixed, so the element grows or shrinks about its pivot.
    size = Vector2::Scale(size, Vector2{own.x, own.y});
    Vector2 min = pivotAt - Vector2::Scale(size, pivot);
    return {min.x, min.y, size.x, size.y};
}

bool RectTransform::Contains(Vector2 screenPoint, Vector2 screenSize) const {
    std::vector<const RectTransform*> chain;
    for (const RectTransform* r = this; r; r = r->parentRect()) chain.push_back(r);
    // Each rect is laid out in its parent's unrotated frame, so undo rotations from the top down.
    Vector2 p = screenPoint;
    // The chain starts with this element and is walked backwards, so after the loop rect holds
    // this element's own rectangle.
    Rect rect;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        rect = (*it)->GetWorldRect(screenSize);
        if ((*it)->localRotationZ == 0.0f) continue;
        Vector2 pivotAt = rect.min() + Vector2::Scale(rect.size(), (*it)->pivot);
        float a = (*it)->localRotationZ * Mathf::Deg2Rad;
        float cs = Mathf::Cos(a), sn = Mathf::Sin(a);
        Vector2 d = p - pivotAt;
        // Rotates by the negative angle: at 90 degrees, a point 10 above the pivot moves to 10
        // right of it.
        p = pivotAt + Vector2{d.x * cs + d.y * sn, -d.x * sn + d.y * cs};
    }
    // Shrunk to nothing (a scale of 0) is not there to be hit.
    return rect.width > 0 && rect.height > 0 && rect.Contains(p);
}

} // namespace engine
