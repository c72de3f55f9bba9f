#pragma once
// The screen-space UI as the windowed backend sees it: which elements are drawn, in what order,
// and where their corners land. Shared by the renderer and the pointer routing so taps hit what
// is drawn on top.
#include <array>
#include <vector>

#include "platform/engine/Math.h"

namespace engine {
class Canvas;
class GameObject;
class RectTransform;
} // namespace engine

namespace backend {

struct UiElement {
    engine::GameObject* object = nullptr;
    engine::RectTransform* rect = nullptr;
    /// The rectangle of the nearest enabled RectMask2D above (or on) the element, or null: the element
    /// is drawn and hit only inside it.
    engine::RectTransform* mask = nullptr;
};

/// Active elements under active, enabled root canvases, back to front: canvases by sortingOrder
/// (scene order among equals), each canvas's tree depth-first in child order.
std::vector<UiElement> UiDrawOrder();

/// The RectTransform of the nearest enabled RectMask2D on the object or above it, or null.
engine::RectTransform* UiMaskOf(const engine::GameObject& object);

/// Whether a screen point lies inside the element's mask (true without one).
bool UiInsideMask(const UiElement& element, engine::Vector2 screenPoint, engine::Vector2 screenSize);

/// The rectangle's corners in screen pixels (bottom left, bottom right, top right, top left), with
/// the rotations of the element and its ancestors applied about their pivots.
std::array<engine::Vector2, 4> UiCorners(const engine::RectTransform& rect, engine::Vector2 screenSize);

/// A Graphic set as some toggle's check mark while that toggle is off is not drawn.
bool UiHiddenCheckMark(const engine::GameObject& object);

} // namespace backend
