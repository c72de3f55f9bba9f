/*
 * Brings a character to its destination in one of two ways. With a baked NavMeshSurface it holds a
 * slot in the surface's crowd: requests and settings go to the surface, and Place puts the
 * resulting position on the transform. Without a surface, Update walks it straight to the goal.
 * GroundHeight sets the height in both. A slot_ below 0 means it is not in the crowd, and Start
 * has to choose the surface before the agent can join.
 */
#include "platform/kit/NavAgent.h"

#include <cmath>

#include "platform/engine/Codecs.h"
#include "platform/engine/Collider.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/kit/NavMeshSurface.h"
#include "platform/kit/PlayerCharacter.h"

namespace kit {

ENGINE_ENUM(NavAvoidance, "None", "Low", "Medium", "High")
ENGINE_ENUM(NavPathStatus, "None", "Complete", "Partial", "Invalid")

using engine::Vector3;

ENGINE_REGISTER(NavAgent) {
    c.field("speed", &NavAgent::speed, "3.5; m/s")
        .field("acceleration", &NavAgent::acceleration, "8; m/s², on the mesh")
        .field("radius", &NavAgent::radius, "0.35; m, on the mesh")
        .field("height", &NavAgent::height, "1.8; m, on the mesh")
        .field("avoidance", &NavAgent::avoidance, "Low; None, Low, Medium or High steering round other agents")
        .field("updateRotation", &NavAgent::updateRotation, "true; faces where it walks")
        .field("destination", &NavAgent::destination, "0,0,0; world point")
        .field("hasDestination", &NavAgent::hasDestination, "false")
        .field("isStopped", &NavAgent::isStopped, "false; held where it is")
        .field("stoppingDistance", &NavAgent::stoppingDistance, "0.1; m")
        .field("groundProbe", &NavAgent::groundProbe, "2; m above and below searched for the ground")
        .field("onMesh", &NavAgent::onMesh, "false; run-time state: walks in the surface's crowd")
        .field("pathStatus", &NavAgent::pathStatus, "None; run-time state: None, Complete, Partial or Invalid")
        .field("distanceTravelled", &NavAgent::distanceTravelled, "0; m, run-time state")
        .field("velocity", &NavAgent::velocity, "0,0,0; m/s, run-time state")
        .field("arriving", &NavAgent::arriving, "false; run-time state: near its goal, no avoidance")
        .op("Stop", &NavAgent::Stop)
        .op("Resume", &NavAgent::Resume)
        .op("ResetPath", &NavAgent::ResetPath)
        .op("ApplySettings", &NavAgent::ApplySettings);
}

namespace {
constexpr float kWarpDistance = 0.5f;  // m moved by someone else that counts as a teleport
constexpr int kCharacterLayer = 13;
constexpr int kGroundMask = engine::Physics::DefaultRaycastLayers & ~(1 << kCharacterLayer);
// Leaves height out, so a rise in the ground counts neither as a teleport nor as distance still to
// go.
float Flat(Vector3 v) { return std::hypot(v.x, v.z); }
} // namespace

// ---- destination ---------------------------------------------------------------------------------

bool NavAgent::SetDestination(Vector3 d) {
    // Stored before the goal is checked. If no mesh is near it, hasDestination stays true and the
    // Invalid status is what keeps Arrived false.
    destination = d;
    hasDestination = true;
    reachedEnd_ = false;
    stallFrames_ = 0;
    NavMeshSurface* surface = surface_.get();
    if (!surface) {
        // Straight on, or (before Start) whatever the crowd makes of it once the agent joins.
        pathStatus = NavPathStatus::Complete;
        return true;
    }
    Vector3 on;
    if (!surface->ProjectPoint(d, on, 1.5f)) {
        pathStatus = NavPathStatus::Invalid;
        // Ends the move to the previous goal, which the crowd would otherwise go on with.
        if (slot_ >= 0) surface->ResetMove(slot_);
        return false;
    }
    // The point on the mesh replaces the one asked for, so remainingDistance and a later Resume
    // work with it.
    destination = on;
    pathStatus = NavPathStatus::None;
    // The flag belongs to the old goal. The surface is told that it is cleared before the new move
    // is requested.
    if (slot_ >= 0 && arriving) {
        arriving = false;
        surface->UpdateAgent(slot_, *this);
    }
    // While stopped only the goal is stored; Resume makes the request.
    if (slot_ >= 0 && !isStopped) surface->RequestMove(slot_, on);
    return true;
}

void NavAgent::ResetPath() {
    hasDestination = false;
    reachedEnd_ = false;
    pathStatus = NavPathStatus::None;
    if (NavMeshSurface* s = surface_.get(); s && slot_ >= 0) s->ResetMove(slot_);
}

void NavAgent::Stop() {
    if (isStopped) return;
    isStopped = true;
    if (NavMeshSurface* s = surface_.get(); s && slot_ >= 0) {
        // Unlike ResetPath, this keeps hasDestination, so Resume can ask for the same goal again.
        s->ResetMove(slot_);
        s->UpdateAgent(slot_, *this);
    }
}

void NavAgent::Resume() {
    if (!isStopped) return;
    isStopped = false;
    if (NavMeshSurface* s = surface_.get(); s && slot_ >= 0) {
        s->UpdateAgent(slot_, *this);
        if (hasDestination) s->RequestMove(slot_, destination);
    }
}

void NavAgent::ApplySettings() {
    if (NavMeshSurface* s = surface_.get(); s && slot_ >= 0) s->UpdateAgent(slot_, *this);
}

void NavAgent::Warp(Vector3 position) {
    transform().SetPosition(position);
    // Recorded so that Update does not take this move for one made by someone else.
    placed_ = position;
    if (slot_ >= 0) {
        // Leaving and joining again gives the crowd the new position, and JoinCrowd also sends the
        // goal again.
        LeaveCrowd();
        JoinCrowd();
    }
}

float NavAgent::remainingDistance() const {
    if (!hasDestination) return 0;
    if (const NavMeshSurface* s = surface_.get(); s && slot_ >= 0) {
        bool partial;
        return s->Remaining(slot_, destination, partial);
    }
    return Flat(destination - transform().position());
}

bool NavAgent::Arrived() const {
    // The 0.05 m of slack covers rounding: WalkStraight aims to end exactly at stoppingDistance,
    // and a hair more would otherwise never count as arrived. With 0.1 set, 0.15 is enough.
    return hasDestination && pathStatus != NavPathStatus::Invalid &&
           (reachedEnd_ || remainingDistance() <= stoppingDistance + 0.05f);
}

// ---- the crowd -----------------------------------------------------------------------------------

void NavAgent::Start() {
    started_ = true;
    // A scene whose mesh failed to bake keeps its agents standing: walking straight would take
    // them through walls.
    surface_ = NavMeshSurface::Current();
    JoinCrowd();
}

void NavAgent::OnEnable() {
    // Before Start the scene may still be loading: the mesh is baked once it is all there.
    if (started_) JoinCrowd();
}

void NavAgent::OnDisable() { LeaveCrowd(); }

void NavAgent::JoinCrowd() {
    NavMeshSurface* surface = surface_.get();
    if (!surface || slot_ >= 0 || !surface->baked) return;
    const Vector3 at = transform().position();
    Vector3 on;
    onMesh = surface->ProjectPoint(at, on, 1.0f);
    if (!onMesh) return;
    slot_ = surface->AddAgent(*this, on);
    // The surface can refuse the agent with a negative slot, so being near the mesh is not enough.
    onMesh = slot_ >= 0;
    // The transform's own position, not the projected one, since Update compares the transform
    // with it.
    placed_ = at;
    // A goal set before joining has not reached the crowd yet; now that there is a slot,
    // SetDestination projects and requests it.
    if (onMesh && hasDestination) SetDestination(destination);
}

void NavAgent::LeaveCrowd() {
    if (slot_ < 0) return;
    // The surface may be gone already; the slot is given up either way. The goal is kept for the
    // next JoinCrowd.
    if (NavMeshSurface* s = surface_.get()) s->RemoveAgent(slot_);
    slot_ = -1;
    onMesh = false;
    velocity = Vector3::zero();
}

void NavAgent::Place(Vector3 meshPosition, Vector3 meshVelocity) {
    // The vertical part is dropped so that the character stays upright when it turns to face its
    // velocity.
    velocity = {meshVelocity.x, 0, meshVelocity.z};
    const Vector3 at = transform().position();
    Vector3 step = meshPosition - at;
    step.y = 0;
    const float moved = step.magnitude();
    // A parked agent stays put: no move, no ray, no physics sync.
    if (moved < 1e-5f) return;
    distanceTravelled += moved;
    // The mesh lies within a few centimetres of the ground: a short ray finds it.
    const Vector3 next{meshPosition.x, GroundHeight(meshPosition, meshPosition.y, 0.5f), meshPosition.z};
    transform().SetPosition(next);
    // Update measures from here to tell moves made by others from this one.
    placed_ = next;
    // The limit is 0.1 m/s squared; below that the direction is too unsteady to face, and at zero
    // there is none.
    if (updateRotation && velocity.sqrMagnitude() > 0.01f)
        transform().SetRotation(engine::Quaternion::LookRotation(velocity));
}

float NavAgent::GroundHeight(Vector3 at, float fallback, float above) const {
    // The first solid surface below, from `above` over the point to groundProbe under it: not its
    // own colliders, not another character, not a trigger volume. The characters' layer is left out
    // of the ray: their parts are most of what it would otherwise test.
    Vector3 origin = at + Vector3::up() * above;
    float reach = above + groundProbe;
    for (int i = 0; i < 4 && reach > 0; ++i) {
        engine::RaycastHit hit;
        if (!engine::Physics::Raycast(origin, Vector3::down(), hit, reach, kGroundMask, &transform())) break;
        engine::Collider* c = hit.collider.get();
        const bool solidGround = c && !c->isTrigger && !c->transform().IsChildOf(transform()) &&
                                 !c->GetComponentInParent<NavAgent>() && !c->GetComponentInParent<PlayerCharacter>();
        if (solidGround) return hit.point.y;
        // What is not ground is passed by starting again 1 cm below it with the reach cut to
        // match: from 2.5 m, a hit after 0.3 m leaves 2.19 m. After four such hits the fallback
        // height is used.
        origin = hit.point + Vector3::down() * 0.01f;
        reach -= hit.distance + 0.01f;
    }
    return fallback;
}

// ---- the frame -----------------------------------------------------------------------------------

void NavAgent::Update() {
    if (slot_ >= 0) {
        // Moved by someone else (a start point, a script): the crowd takes it up from there.
        Vector3 d = transform().position() - placed_;
        // Smaller shifts are left alone, but they add up, as placed_ does not change with them.
        if (Flat(d) > kWarpDistance) Warp(transform().position());
        return;
    }
    // The started_ test matters because surface_ is also empty before Start has looked for one.
    if (!surface_ && started_) WalkStraight();
}

void NavAgent::WalkStraight() {
    if (!hasDestination || isStopped || !(speed > 0)) return;
    const Vector3 at = transform().position();
    Vector3 to = destination - at;
    to.y = 0;
    const float left = to.magnitude();
    if (left <= stoppingDistance) return;
    const Vector3 dir = to / left;
    // The last step is shortened to end at stoppingDistance: at 3.5 m/s and 0.02 s a full step is
    // 0.07 m, but with 0.15 m left and a distance of 0.1 it is 0.05 m.
    const float step = engine::Mathf::Min(speed * engine::Time::deltaTime, left - stoppingDistance);
    Vector3 next = at + dir * step;
    // With no mesh to give the floor's height, the search starts a full groundProbe above the
    // current height, so rising ground is found too.
    next.y = GroundHeight(next, next.y, groundProbe);
    distanceTravelled += step;
    velocity = dir * speed;
    transform().SetPosition(next);
    if (updateRotation) transform().SetRotation(engine::Quaternion::LookRotation(dir));
}

} // namespace kit
