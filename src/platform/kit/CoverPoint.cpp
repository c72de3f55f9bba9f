/*
 * Records which of 16 directions around a marker have something solid within probe metres, and
 * answers cover queries from those bits without new raycasts. Survey first settles meshPosition,
 * then casts a low and a high ray per direction from it. Covers maps a threat's bearing to the
 * same direction numbers, so both must keep the same angle convention. Changes in the surroundings
 * show only after another Survey.
 */
#include "platform/kit/CoverPoint.h"

#include <cmath>

#include "platform/engine/Codecs.h"
#include "platform/engine/Collider.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Transform.h"
#include "platform/kit/NavAgent.h"
#include "platform/kit/NavMeshSurface.h"
#include "platform/kit/NpcBrain.h"

namespace kit {

using engine::Vector3;

ENGINE_REGISTER(CoverPoint) {
    c.field("probe", &CoverPoint::probe, "1.5; m looked out for cover in each direction")
        .field("usable", &CoverPoint::usable, "false; run-time state: on the mesh")
        .field("meshPosition", &CoverPoint::meshPosition, "0,0,0; run-time state")
        .field("lowMask", &CoverPoint::lowMask, "0; run-time state: 16 bits of cover at crouch height")
        .field("highMask", &CoverPoint::highMask, "0; run-time state: 16 bits of cover at head height")
        .field("reservedBy", &CoverPoint::reservedBy, "null; run-time state: the soldier that chose it")
        .op("Survey", &CoverPoint::Survey);
}

namespace {
constexpr float kStep = 6.28318531f / CoverPoint::kDirections;
} // namespace

int CoverPoint::DirectionIndex(Vector3 dir) {
    const float a = std::atan2(dir.x, dir.z);  // 0 toward +z, growing toward +x
    int i = static_cast<int>(std::lround(a / kStep)) % kDirections;
    // C++ remainders keep the sign, so angles toward -x need wrapping: (-1,0,0) gives -90°, which
    // is -4 steps, then index 12.
    return i < 0 ? i + kDirections : i;
}

bool CoverPoint::Covers(Vector3 threat, bool low) const {
    Vector3 d = threat - meshPosition;
    d.y = 0;
    // A threat straight above or below has no horizontal bearing and counts as uncovered.
    if (d.sqrMagnitude() < 1e-6f) return false;
    return ((low ? lowMask : highMask) >> DirectionIndex(d)) & 1;
}

bool CoverPoint::FreeFor(const NpcBrain* who) const {
    const NpcBrain* holder = reservedBy.get();
    return !holder || holder == who || !holder->Alive();
}

void CoverPoint::Survey() {
    surveyed_ = true;
    // The marker's own position stands, and the point is usable, when the scene has no navigation
    // surface.
    const Vector3 at = transform().position();
    meshPosition = at;
    usable = true;
    if (NavMeshSurface* surface = NavMeshSurface::Current()) {
        // A failed bake has said so once already; its points are simply not used.
        usable = surface->baked && surface->ProjectPoint(at, meshPosition, 1.0f);
        if (!usable && surface->baked)
            engine::Debug::LogError("CoverPoint '" + gameObject().path() +
                                    "': off the navigation mesh; no one takes cover there");
    }
    // What stands round it, characters aside (they move; walls do not).
    lowMask = highMask = 0;
    for (int i = 0; i < kDirections; ++i) {
        const float a = kStep * static_cast<float>(i);
        // Sine on x and cosine on z match the atan2(x, z) in DirectionIndex; bit 4 is therefore
        // +x.
        const Vector3 dir{std::sin(a), 0, std::cos(a)};
        for (int level = 0; level < 2; ++level) {
            const Vector3 from = meshPosition + Vector3::up() * (level == 0 ? kLowHeight : kHighHeight);
            engine::RaycastHit hit;
            if (!engine::Physics::Raycast(from, dir, hit, probe)) continue;
            const engine::Collider* c = hit.collider.get();
            // Triggers do not count as cover, nor does anything belonging to a NavAgent.
            if (!c || c->isTrigger || c->GetComponentInParent<NavAgent>()) continue;
            (level == 0 ? lowMask : highMask) |= 1 << i;
        }
    }
}

} // namespace kit
