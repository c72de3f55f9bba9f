// The NPC brain's walking (patrols, wandering, searches, chases) and its body: the agent, facing,
// crouching, clips, eyes and rays.
#include "platform/kit/NpcBrain.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/engine/Collider.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Time.h"
#include "platform/kit/LeanCollider.h"
#include "platform/kit/NpcTarget.h"
#include "platform/kit/PlayerCharacter.h"

namespace kit {

using engine::Time;
using engine::Vector3;
using npc::Flat;
using npc::Flatten;
using npc::gTarget;

namespace {
constexpr float kRetargetDistance = 1;  // m a chased target moves before a new path is asked for
constexpr float kRetargetTime = 0.5f;   // s, or this long
constexpr float kTurnSpeed = 360;       // degrees/s when facing a threat
} // namespace

// ---- moving ------------------------------------------------------------------------------------

void NpcBrain::ActPatrol() {
    // Alternates two phases on waiting_: walking to the point at patrolIndex_, then standing for
    // patrolWait. The index moves on only when a wait ends, and wraps: with three points, index 2
    // gives (2 + 1) % 3 = 0. A single point is simply walked to again.
    const float now = Time::time;
    NavAgent* a = Agent();
    if (patrolPoints.empty() || !a) return;
    const size_t n = patrolPoints.size();
    engine::Transform* p = patrolPoints[static_cast<size_t>(patrolIndex_) % n].get();
    if (waiting_) {
        if (now < waitUntil_) return;
        waiting_ = false;
        patrolIndex_ = static_cast<int>((static_cast<size_t>(patrolIndex_) + 1) % n);
        if (engine::Transform* next = patrolPoints[static_cast<size_t>(patrolIndex_)].get()) MoveTo(next->position(), walkSpeed);
        Play("walk");
        return;
    }
    // An empty entry becomes a wait that is already over, so the next call steps to the following
    // point without standing for patrolWait.
    if (!p) {
        waiting_ = true;
        waitUntil_ = now;
        return;
    }
    if (a->pathStatus == NavPathStatus::Invalid || a->pathStatus == NavPathStatus::Partial) {
        ReportOnce("no path to its patrol point '" + p->gameObject().path() + "'");
        // A partial path counts as none, since its end would not be the marker.
        patrolOk_ = false;
        Hold();
        return;
    }
    if (!a->Arrived()) return;
    waiting_ = true;
    waitUntil_ = now + patrolWait;
    Hold();
    Play("idle");
}

void NpcBrain::ActWander() {
    const float now = Time::time;
    NavAgent* a = Agent();
    if (!a) return;
    if (waiting_) {
        if (now < waitUntil_) return;
        waiting_ = false;
        // The offset is taken from home_, not from where it stands now, so repeated walks never
        // drift further than wanderRadius from the start.
        const engine::Vector2 d = rng_.insideUnitCircle() * wanderRadius;
        MoveTo(home_ + Vector3{d.x, 0, d.y}, walkSpeed);
        Play("walk");
        return;
    }
    // A point off the mesh or out of reach is given up for the next.
    if (a->Arrived() || a->pathStatus == NavPathStatus::Invalid || a->pathStatus == NavPathStatus::Partial) {
        waiting_ = true;
        waitUntil_ = now + patrolWait;
        Hold();
        Play("idle");
    }
}

void NpcBrain::ActInvestigate() {
    const float now = Time::time;
    NavAgent* a = Agent();
    if (!a) return;
    // moveTarget_ holds the goal given to the last MoveTo, so only news more than 1 m away from it
    // costs a new path: a shift of 0.8 m is ignored, one of 1.5 m is followed. While it stands
    // looking round, the goal is left alone.
    if (!waiting_ && Flat(lastKnownPosition - moveTarget_) > kRetargetDistance)
        MoveTo(lastKnownPosition, kind == NpcKind::Soldier ? walkSpeed : runSpeed);
    if (waiting_) {
        // Looked round where the noise was: nothing; back to its round.
        if (now >= waitUntil_) {
            awareness = Awareness::Unaware;
            // Without this, the next glimpse would start from the old detection level instead of
            // from nothing.
            detection = 0;
            waiting_ = false;
        }
        return;
    }
    // An unreachable spot is treated like an arrival: it looks round for 3 s where it stopped, so
    // the search still ends.
    if (a->Arrived() || a->pathStatus == NavPathStatus::Invalid || a->pathStatus == NavPathStatus::Partial) {
        waiting_ = true;
        waitUntil_ = now + 3;
        Hold();
        Play("idle");
    }
}

void NpcBrain::ActChase(float speed) {
    const float now = Time::time;
    const Vector3 at = transform().position();
    Vector3 target = gTarget.valid ? gTarget.position : lastKnownPosition;
    // Up to striking distance, not into the player.
    const Vector3 back = Flatten(at - target);
    // With the default ranges a zombie stops 0.96 m away and a bomber 0.9 m, both well inside the
    // distance at which they strike or light the fuse.
    const float gap = kind == NpcKind::Zombie ? meleeRange * 0.6f : blastRange * 0.5f;
    // The distance is on the ground plane, so height is ignored. Returning here also keeps a
    // zero-length direction away from the normalising below.
    if (back.magnitude() <= gap) {
        if (moving_) Hold();
        Face(target, Time::deltaTime);
        return;
    }
    target += back.normalized() * gap;
    // The slow of a hit wears off on the way: the pace follows it without a new path.
    if (NavAgent* a = Agent(); a && moving_ && a->speed != Pace(speed)) {
        a->speed = Pace(speed);
        a->ApplySettings();
    }
    // Compares stopping points, not player positions. A shift of 1.5 m asks for a path at once,
    // 0.6 m only when 0.5 s have passed since the last request, and 0.05 m not at all.
    const float moved = Flat(target - moveTarget_);
    // Every frame would leave agents stuck replanning: a new path only for a real move.
    if (!moving_ || moved > kRetargetDistance || (now - moveRequested_ >= kRetargetTime && moved > 0.1f))
        MoveTo(target, speed);
}

// ---- body --------------------------------------------------------------------------------------

float NpcBrain::Pace(float speed) const {
    // Callers pass the full speed and the slow is applied here: a run of 3.5 m/s becomes 1.75 m/s
    // until slowedUntil. Other kinds keep their speed even if slowedUntil is set.
    return kind == NpcKind::Zombie && Time::time < slowedUntil ? speed * hitSlow : speed;
}

void NpcBrain::MoveTo(Vector3 target, float speed) {
    NavAgent* a = Agent();
    if (!a) return;
    speed = Pace(speed);
    bool changed = false;
    if (a->speed != speed) {
        a->speed = speed;
        changed = true;
    }
    // Hold switches avoidance off, so each new walk has to switch it on again.
    if (a->avoidance == NavAvoidance::None) {
        a->avoidance = NavAvoidance::Low;
        changed = true;
    }
    if (changed) a->ApplySettings();
    a->Resume();
    // While walking, the agent turns the body; Hold takes that away so that Face can turn it
    // without the two competing.
    a->updateRotation = true;
    // ActChase and ActInvestigate judge from these three values whether a new path is due, so
    // every walk must start through here.
    moveTarget_ = target;
    moveRequested_ = Time::time;
    moving_ = true;
    a->SetDestination(target);
}

void NpcBrain::Hold() {
    // Cleared even without an agent. ActChase reads it as "no path under way" and then asks for a
    // new one whatever the distance.
    moving_ = false;
    NavAgent* a = Agent();
    if (!a) return;
    a->ResetPath();
    a->updateRotation = false;
    // Standing agents need no avoidance: it only costs.
    if (a->avoidance != NavAvoidance::None) {
        a->avoidance = NavAvoidance::None;
        a->ApplySettings();
    }
}

void NpcBrain::Face(Vector3 at, float dt) {
    const Vector3 to = Flatten(at - transform().position());
    // Closer than 1 cm on the ground plane there is no usable direction to look in.
    if (to.sqrMagnitude() < 1e-4f) return;
    const engine::Quaternion want = engine::Quaternion::LookRotation(to);
    const engine::Quaternion now = transform().rotation();
    if (engine::Quaternion::Angle(now, want) < 0.5f) return;
    // At 60 frames a second this is 6 degrees a frame, so a half turn takes about half a second.
    transform().SetRotation(engine::Quaternion::RotateTowards(now, want, kTurnSpeed * dt));
}

void NpcBrain::Crouch(bool down) {
    if (down == crouched_) return;
    // Set even when there is no bodyPivot, because EyePosition lowers its fallback height by this
    // flag. The pivot is placed from pivotHome_, not from its current position, so repeated
    // crouches cannot add up.
    crouched_ = down;
    if (bodyPivot) bodyPivot->SetLocalPosition(pivotHome_ - Vector3::up() * (down ? crouchDrop : 0.0f));
}

void NpcBrain::Play(const char* clip) {
    engine::Animation* a = anim.get();
    if (!a || (playing_ && std::strcmp(playing_, clip) == 0)) return;
    // Keeps the pointer, not a copy, so clip must outlive the brain's use of it; string literals
    // do. It is stored before the lookup, so a missing clip is not looked up again on each call.
    playing_ = clip;
    if (a->GetClip(clip)) a->CrossFade(clip, 0.2f);
}

Vector3 NpcBrain::EyePosition() const {
    if (eye) return eye->position();
    // With the defaults the eye is at 1.6 m standing and 0.9 m crouched.
    return transform().position() + Vector3::up() * (eyeHeight - (crouched_ ? crouchDrop : 0.0f));
}

Vector3 NpcBrain::MuzzlePosition() const { return muzzle ? muzzle->position() : EyePosition(); }

NpcBrain::RayResult NpcBrain::CastTo(Vector3 from, Vector3 to) {
    const Vector3 d = to - from;
    const float dist = d.magnitude();
    if (dist < 1e-3f) return RayResult::Clear;
    const Vector3 dir = d / dist;
    Vector3 origin = from;
    // The ray runs half a metre past the aimed point, so a collider whose surface lies slightly
    // behind that point is still found.
    float reach = dist + 0.5f;
    // Its own parts and trigger volumes are looked past.
    for (int i = 0; i < 3; ++i) {
        // Each pass costs one ray of the shared budget. NoBudget means the answer is unknown, not
        // blocked: Shoot and ActDetonate return on it and try again later.
        if (!TakeRay()) return RayResult::NoBudget;
        engine::RaycastHit hit;
        if (!engine::Physics::Raycast(origin, dir, hit, reach)) return RayResult::Clear;
        const engine::Collider* c = hit.collider.get();
        if (c && !c->isTrigger && !c->transform().IsChildOf(transform())) {
            if (c->GetComponentInParent<PlayerCharacter>() || c->GetComponentInParent<LeanCollider>())
                return RayResult::Player;
            return c->GetComponentInParent<NpcBrain>() ? RayResult::Mate : RayResult::Blocked;
        }
        // Restarts 2 cm beyond the skipped surface so that it is not hit again, and shortens the
        // reach to match: after a hit at 1 m, a reach of 10.5 m becomes 9.48 m.
        origin = hit.point + dir * 0.02f;
        reach -= hit.distance + 0.02f;
        if (reach <= 0) return RayResult::Clear;
    }
    // Three skipped hits leave the line undecided; it counts as blocked, so the brain does not
    // fire on a guess.
    return RayResult::Blocked;
}

} // namespace kit
