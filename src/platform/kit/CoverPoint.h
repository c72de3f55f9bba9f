#pragma once
// A place a soldier can take cover at: a marker object. When its cover group starts it is put on
// the navigation mesh and looks round itself in 16 directions, low (crouched) and high (standing),
// for what would stop a bullet; the soldiers' cover choice reads those masks. Markers of squads that
// never start (the levels of a scene not being played, off that level's mesh) are left alone.
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"

namespace kit {

class NpcBrain;

class CoverPoint : public engine::Behaviour {
    ENGINE_COMPONENT(CoverPoint, engine::Behaviour)
public:
    static constexpr int kDirections = 16;
    static constexpr float kLowHeight = 0.6f;   // m: a crouched body's middle
    static constexpr float kHighHeight = 1.5f;  // m: a standing body's head

    float probe = 1.5f;  // m looked out for cover in each direction

    // Run-time state.
    bool usable = false;          // on the mesh (or the scene has none); false: no one takes it
    engine::Vector3 meshPosition{};
    int lowMask = 0;              // bit i: cover toward direction i (i × 22.5° from +z, turning to +x)
    int highMask = 0;
    engine::Ref<NpcBrain> reservedBy;

    /// The direction index nearest a horizontal direction.
    static int DirectionIndex(engine::Vector3 dir);
    /// Cover toward a threat at this height: the mask's bit for its direction.
    bool Covers(engine::Vector3 threat, bool low) const;
    /// Free, or reserved by `who`, or by someone no longer alive.
    bool FreeFor(const NpcBrain* who) const;

    /// Looks again (the scene changed round it).
    void Survey();
    /// Surveys once, when its cover group first asks.
    void EnsureSurveyed() {
        if (!surveyed_) Survey();
    }

private:
    bool surveyed_ = false;
};

} // namespace kit
