#pragma once
// The on-screen controls' mapping from finger movement to input axes, as plain functions.
#include "platform/engine/Math.h"

namespace packages {

/// The offset held within the radius, direction kept (the knob stops at the rim). Zero for radius <= 0.
engine::Vector2 ClampToRadius(engine::Vector2 offset, float radius);

/// Stick axes for a knob offset from the stick's centre: the offset's length over the radius,
/// clamped to 1, with the dead zone (a fraction of the radius) cut out and the rest stretched back
/// over 0..1, so the output starts from 0 at the dead zone's edge. Direction kept; the result's
/// length is at most 1. Zero for radius <= 0 or a dead zone of 1 or more.
engine::Vector2 StickAxes(engine::Vector2 offset, float radius, float deadZone);

/// A look pad's axes for a drag of `dragPixels`: measured in canvas units (pixels over the canvas
/// scale, so a swipe across the same part of the screen turns as far on every screen), times the
/// sensitivity.
engine::Vector2 LookAxes(engine::Vector2 dragPixels, float canvasScale, float sensitivity);

} // namespace packages
