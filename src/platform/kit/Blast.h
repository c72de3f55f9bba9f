#pragma once
// The blast of an explosion, shared by explosive props, grenades and charges.
#include "platform/engine/Math.h"
#include "platform/engine/Transform.h"

namespace kit {

/// Delivers a blast to every receiver in radius, each once, from source (whose own object is
/// spared): scripted receivers (the game's path-walking enemies) first, then kit characters, then
/// breakable, falling, explosive and mine props.
void ApplyBlast(engine::Vector3 center, float radius, float damage, engine::Transform* source);

} // namespace kit
