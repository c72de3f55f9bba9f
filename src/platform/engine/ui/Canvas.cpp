/*
 * Works out how many screen pixels one canvas unit takes, from a fixed factor or from the screen's
 * size against the reference.
 */
#include "platform/engine/ui/Canvas.h"

#include "platform/engine/Codecs.h"

namespace engine {

ENGINE_ENUM(CanvasScaleMode, "ConstantPixelSize", "ScaleWithScreenSize")

ENGINE_REGISTER(Canvas) {
    c.field("sortingOrder", &Canvas::sortingOrder, "0; higher draws on top")
        .field("uiScaleMode", &Canvas::uiScaleMode, "ScaleWithScreenSize or ConstantPixelSize")
        .field("scaleFactor", &Canvas::scaleFactor, "1; pixels per unit with ConstantPixelSize")
        .field("referenceResolution", &Canvas::referenceResolution, "800,600; pixels")
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight, "0; 0 = width, 1 = height");
}

float Canvas::ScaleFactor(Vector2 screenSize) const {
    if (uiScaleMode == CanvasScaleMode::ConstantPixelSize) return scaleFactor;
    // The logarithms below need positive ratios, so an empty screen or reference falls back to 1.
    if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f || screenSize.x <= 0.0f ||
        screenSize.y <= 0.0f)
        return 1.0f;
    // A 1600 by 600 screen on an 800 by 600 reference gives 1 and 0; a match of 0.5 then yields
    // 2^0.5, about 1.41.
    float logWidth = std::log2(screenSize.x / referenceResolution.x);
    float logHeight = std::log2(screenSize.y / referenceResolution.y);
    return std::exp2(Mathf::Lerp(logWidth, logHeight, matchWidthOrHeight));
}

} // namespace engine
