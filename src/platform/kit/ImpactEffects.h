#pragma once
// Impact effects of shots and blasts: a particle impact chosen by the surface hit (by tag or
// physics material name), bullet marks stuck on static surfaces, tracer lines, and explosions.
// Everything comes from the object pool.
#include <string>
#include <vector>

#include "platform/engine/Collider.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Physics.h"
#include "platform/engine/render/LineRenderer.h"

namespace kit {

class PlayerMotor;

struct SurfaceEffect {
    std::string tag;      // surface tag ("Flesh", "Water", "Metal", ...; "" for the default)
    int impactPoolIndex = 0;
    int markPoolIndex = 0;     // 0: no mark
    int meleeImpactPoolIndex = 0;  // 0: the impact above
    int spatterPoolIndex = 0;  // 0: no blood thrown on the wall behind
};

class ImpactEffects : public engine::Behaviour {
    ENGINE_COMPONENT(ImpactEffects, engine::Behaviour)
public:
    std::vector<SurfaceEffect> surfaces;
    int tracerPoolIndex = 0;
    int explosionPoolIndex = 0;
    float markLifetime = 10;  // s before a mark goes back to the pool
    float spatterRange = 2.5f; // m behind a hit body that blood reaches a wall
    float tracerSpeed = 300;  // m/s
    float tracerLength = 4;   // m, the drawn streak
    float tracerRange = 500;  // m a tracer flies when it hits nothing
    float effectLifetime = 2; // s before an impact or explosion goes back to the pool

    /// A particle impact at point, facing along normal, for the surface of collider.
    void ImpactEffect(engine::Collider* collider, engine::Vector3 point, bool npcAttack, bool melee,
                      engine::Vector3 normal);
    /// A bullet mark on the hit surface (not on flesh, water or moving bodies).
    void BulletMarks(const engine::RaycastHit& hit, bool melee);
    /// Blood on the static surface behind a hit body, along the shot's direction, if one is near.
    void BloodSpatter(engine::Collider* victim, engine::Vector3 point, engine::Vector3 direction);
    /// A tracer from startPos along direction; the first `length` m (or `swimLength` under water)
    /// are not drawn so it seems to leave the muzzle.
    void BulletTracers(engine::Vector3 direction, engine::Vector3 startPos, float length, float swimLength,
                       bool isPlayer);
    /// An explosion effect at a position.
    void ExplosionEffect(engine::Vector3 position);

    // Counts, for tests and the HUD debug line.
    int impactsShown = 0, marksShown = 0, tracersShown = 0, explosionsShown = 0, spattersShown = 0;
    /// Tracers in flight.
    int tracersFlying() const { return static_cast<int>(tracers_.size()); }

    void Awake() override;
    /// Moves tracers and returns what is due. While disabled nothing is returned; what fell due
    /// meanwhile goes back on the first frame after.
    void Update() override;

    /// The surface entry for a tag: the one named so, else the default ("") one; null without either.
    const SurfaceEffect* SurfaceFor(const std::string& surfaceTag) const;

private:
    struct PendingReturn {
        engine::Ref<engine::GameObject> obj;
        double at = 0;
    };
    struct TracerFlight {
        engine::Ref<engine::GameObject> obj;
        engine::Ref<engine::LineRenderer> line;
        engine::Vector3 start, direction;
        float travelled = 0;  // of the head, from start
        float hidden = 0;     // the first metres not drawn
        float end = 0;        // where the head stops (what it hit, or tracerRange)
    };

    engine::GameObject* SpawnEffect(int poolIndex, engine::Vector3 position, engine::Quaternion rotation);
    /// A mark from the pool on the surface hit, carried by what it landed on; false when none came.
    bool StickMark(int poolIndex, const engine::RaycastHit& on, engine::Collider& onto);
    void ReturnLater(engine::GameObject* obj, float seconds);
    void ReturnNow(engine::GameObject* obj);
    bool UnderWater();

    std::vector<PendingReturn> pending_;
    std::vector<TracerFlight> tracers_;
    engine::Ref<PlayerMotor> playerMotor_;  // found on the first tracer from the player
    bool reportedNoPool_ = false;
};

} // namespace kit
