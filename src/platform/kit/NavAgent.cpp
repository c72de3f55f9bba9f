#include "platform/kit/NavAgent.h"

#include "platform/engine/Codecs.h"
#include "platform/engine/Collider.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

namespace kit {

using engine::Vector3;

ENGINE_REGISTER(NavAgent) {
    c.field("speed", &NavAgent::speed, "3.5; m/s")
        .field("destination", &NavAgent::destination, "0,0,0; world point")
        .field("hasDestination", &NavAgent::hasDestination, "false")
        .field("isStopped", &NavAgent::isStopped, "false; held where it is")
        .field("stoppingDistance", &NavAgent::stoppingDistance, "0.1; m")
        .field("groundProbe", &NavAgent::groundProbe, "2; m above and below searched for the ground")
        .op("Stop", &NavAgent::Stop)
        .op("Resume", &NavAgent::Resume);
}

void NavAgent::SetDestination(Vector3 d) {
    destination = d;
    hasDestination = true;
}

void NavAgent::Stop() { isStopped = true; }

void NavAgent::Resume() { isStopped = false; }

float NavAgent::remainingDistance() const {
    if (!hasDestination) return 0;
    Vector3 d = destination - transform().position();
    d.y = 0;
    return d.magnitude();
}

void NavAgent::Update() {
    if (!hasDestination || isStopped || !(speed > 0)) return;
    const Vector3 at = transform().position();
    Vector3 to = destination - at;
    to.y = 0;
    const float left = to.magnitude();
    if (left <= stoppingDistance) return;
    const Vector3 dir = to / left;
    const float step = engine::Mathf::Min(speed * engine::Time::deltaTime, left - stoppingDistance);
    Vector3 next = at + dir * step;
    // Kept on the ground: the first solid surface below, within groundProbe of where it walks.
    Vector3 origin = next + Vector3::up() * groundProbe;
    float reach = groundProbe * 2;
    for (int i = 0; i < 4 && reach > 0; ++i) {
        engine::RaycastHit hit;
        // Its own colliders are not tested; trigger volumes are not ground, so look past them.
        if (!engine::Physics::Raycast(origin, Vector3::down(), hit, reach, engine::Physics::DefaultRaycastLayers,
                                      &transform()))
            break;
        engine::Collider* c = hit.collider.get();
        if (c && !c->isTrigger) {
            next.y = hit.point.y;
            break;
        }
        origin = hit.point + Vector3::down() * 0.01f;
        reach -= hit.distance + 0.01f;
    }
    transform().SetPosition(next);
    transform().SetRotation(engine::Quaternion::LookRotation(dir));
}

} // namespace kit
