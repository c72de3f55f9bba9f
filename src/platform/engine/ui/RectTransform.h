#pragma once
// Layout of a UI element: anchors in the parent's rectangle, a pivot, a position and a size.
// Lives beside the object's Transform; the windowed backend reads it for drawing and hit testing.
// Screen coordinates are pixels with the origin at the bottom left, y up.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {

struct Rect {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;

    Vector2 min() const { return {x, y}; }
    Vector2 max() const { return {x + width, y + height}; }
    Vector2 size() const { return {width, height}; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    /// Edges included.
    bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
};

class RectTransform final : public Component {
    ENGINE_COMPONENT(RectTransform, Component)
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{};  // pivot relative to the anchors' reference point, canvas units
    Vector2 sizeDelta{100.0f, 100.0f};  // size beyond the anchors' span, canvas units
    float localRotationZ = 0.0f;  // degrees, counter-clockwise about the pivot

    /// The rectangle in screen pixels, before rotation. A canvas at the root fills the screen;
    /// an object whose parent has no RectTransform lays out against the screen. The object's local
    /// scale (x, y) scales the rectangle about its pivot, and its children with it.
    Rect GetWorldRect(Vector2 screenSize) const;
    /// Whether the point falls inside the rectangle as drawn (rotations of this element and of its
    /// ancestors undone about their pivots). A rectangle of no area contains nothing.
    bool Contains(Vector2 screenPoint, Vector2 screenSize) const;
    /// Screen pixels per canvas unit: the nearest canvas's scale factor, 1 without a canvas.
    float CanvasScale(Vector2 screenSize) const;
    /// The local scales (x, y) of this element and of the UI elements above it, multiplied.
    Vector2 ScaleInHierarchy() const;
    /// The parent object's RectTransform, if it has one.
    RectTransform* parentRect() const;
};

} // namespace engine
