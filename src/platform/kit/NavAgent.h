#pragma once
// A character's navigation agent: walks toward a destination on the ground at a speed; Stop holds
// it where it is.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace kit {

class NavAgent : public engine::Behaviour {
    ENGINE_COMPONENT(NavAgent, engine::Behaviour)
public:
    float speed = 3.5f;
    engine::Vector3 destination{};
    bool hasDestination = false;
    bool isStopped = false;
    float stoppingDistance = 0.1f;  // m from destination at which it stands
    float groundProbe = 2;          // m above and below searched for the ground

    /// Horizontal distance left to the destination (0 without one).
    float remainingDistance() const;

    void SetDestination(engine::Vector3 d);
    void Stop();
    void Resume();
    void Update() override;
};

} // namespace kit
