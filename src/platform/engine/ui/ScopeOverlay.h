#pragma once
// The picture through a rifle scope: a round view on an opaque mask, a soft dark ring inside its
// rim and a thin mil-dot reticle. The windowed renderer draws it over the whole screen wherever
// the overlay's rectangle is, and keeps the world from being shaded under the mask at all.
// The circle is `diameter` of the screen's height across, narrowed so `sideMargin` canvas units
// stay clear on either side (the buttons and the zoom slider live there).
#include "platform/engine/ui/Graphic.h"

namespace engine {

class ScopeOverlay : public Graphic {
    ENGINE_COMPONENT(ScopeOverlay, Graphic)
public:
    float diameter = 0.85f;    // share of the screen height
    float sideMargin = 260;    // canvas units kept clear left and right of the circle
    float vignette = 0.14f;    // share of the radius the dark rim ring takes
    int milDots = 4;           // per arm of the reticle
    Color reticleColor{0.02f, 0.02f, 0.02f, 0.95f};  // `color` is the mask's

    /// The circle in screen pixels for a screen of that size and canvas scale (pixels per canvas unit).
    void Circle(float screenW, float screenH, float canvasScale, float& cx, float& cy, float& radius) const;
};

} // namespace engine
