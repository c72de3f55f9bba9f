#pragma once
// The blast of an explosion, shared by explosive props, grenades and charges.
#include "platform/engine/Math.h"
#include "platform/engine/Transform.h"

namespace kit {

/// Kills the path-walking enemies in radius and damages the kit characters and every kind of prop
/// receiver in it, each once, from source (whose own object is spared).
void ApplyBlast(engine::Vector3 center, float radius, float damage, engine::Transform* source);

} // namespace kit
