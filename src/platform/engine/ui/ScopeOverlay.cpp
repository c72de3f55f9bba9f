/*
 * Registers the scope's look and computes its circle, centred on the screen and limited by both
 * height and side margins.
 */
#include "platform/engine/ui/ScopeOverlay.h"

#include <algorithm>

#include "platform/engine/Codecs.h"

namespace engine {

ENGINE_REGISTER(ScopeOverlay) {
    c.field("diameter", &ScopeOverlay::diameter, "0.85; share of the screen height")
        .field("sideMargin", &ScopeOverlay::sideMargin, "260; canvas units kept clear on each side")
        .field("vignette", &ScopeOverlay::vignette, "0.14; share of the radius darkened at the rim")
        .field("milDots", &ScopeOverlay::milDots, "4; dots on each arm of the reticle")
        .field("reticleColor", &ScopeOverlay::reticleColor, "near black");
}

void ScopeOverlay::Circle(float screenW, float screenH, float canvasScale, float& cx, float& cy, float& radius) const {
    cx = screenW * 0.5f;
    cy = screenH * 0.5f;
    // With the defaults on a 1000 by 1000 screen at scale 1, the height allows 850 but the margins
    // leave 480, so the radius is 240. Margins wider than the screen give a radius of 0.
    const float across = std::min(diameter * screenH, screenW - 2 * sideMargin * canvasScale);
    radius = std::max(0.0f, across * 0.5f);
}

} // namespace engine
