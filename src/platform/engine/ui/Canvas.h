#pragma once
// Root of a screen-space UI tree. Its RectTransform fills the screen; the widgets under it are
// measured in canvas units, scaled to pixels by ScaleFactor.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };

class Canvas : public Behaviour {
    ENGINE_COMPONENT(Canvas, Behaviour)
public:
    int sortingOrder = 0;  // higher draws on top
    CanvasScaleMode uiScaleMode = CanvasScaleMode::ScaleWithScreenSize;
    float scaleFactor = 1.0f;  // pixels per unit with ConstantPixelSize
    Vector2 referenceResolution{800.0f, 600.0f};  // pixels the layout was designed for
    float matchWidthOrHeight = 0.0f;  // 0 follows the width, 1 the height

    /// Pixels per canvas unit on a screen of that size. Scaling with the screen blends the width
    /// and height ratios logarithmically, so a match of 0.5 treats doubling and halving alike.
    float ScaleFactor(Vector2 screenSize) const;
};

} // namespace engine
