#pragma once
// The player as every NPC brain sees it this frame, shared by the brain's files: found once,
// followed once a frame by the first brain to run.
#include <cmath>

#include "platform/engine/Collider.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/kit/PlayerCharacter.h"

namespace kit::npc {

struct Target {
    engine::Ref<PlayerCharacter> player;
    engine::Ref<engine::Collider> body;
    engine::Vector3 position{}, chest{}, velocity{};  // velocity on the ground plane
    float stillSince = 0;  // s of game time it last moved
    int frame = -1;
    int lookedFrame = -1000;
    bool valid = false;  // there, alive
};
inline Target gTarget;

/// Brings gTarget up to this frame (once a frame, whoever calls).
void TrackTarget();

inline float Flat(engine::Vector3 v) { return std::hypot(v.x, v.z); }
inline engine::Vector3 Flatten(engine::Vector3 v) { return {v.x, 0, v.z}; }

} // namespace kit::npc
