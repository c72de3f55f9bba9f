// The world's life: registering colliders, bodies and joints, building what changed, syncing moved
// Transforms, the fixed step, and tearing it all down.
#include <cassert>
#include <cmath>
#include <utility>

#include "platform/engine/Capacity.h"
#include "platform/engine/Joints.h"
#include "platform/engine/PhysicsInternal.h"
#include "platform/engine/Time.h"

namespace engine {

namespace {
using PI = PhysicsInternal;
}

// ---- registration ----

void Physics::MarkPending(Collider& c) {
    // The flag keeps a collider from being queued twice, however many changes it has before the
    // next Flush.
    if (c.pending_) return;
    c.pending_ = true;
    auto& s = PI::S();
    s.pendingColliders.push_back(&c);
    s.dirty = true;
}

void Physics::ColliderActive(Collider& c, bool on) {
    // Switching off must not create a world, which S() below would do.
    if (!on && (!c.registered_ || !PI::state)) return;
    auto& s = PI::S();
    if (on) {
        if (c.registered_) return;
        c.registered_ = true;
        // The collider remembers its place in the list, so removing it needs no search.
        c.listIndex_ = static_cast<int>(s.colliders.size());
        s.colliders.push_back(&c);
        MarkPending(c);
        return;
    }
    if (!c.registered_) return;
    PI::Detach(c);
    PI::EndOverlaps(c);
    // The last collider fills the gap. Removing A from [A, B, C] gives [C, B], with C's index now
    // 0. If c is itself last, these lines write to c, so its index may become -1 only afterwards.
    Collider* last = s.colliders.back();
    s.colliders[c.listIndex_] = last;
    last->listIndex_ = c.listIndex_;
    s.colliders.pop_back();
    c.listIndex_ = -1;
    c.registered_ = false;
    // An entry may still be in pendingColliders; Flush skips it because this flag is off.
    c.pending_ = false;
}

// Does nothing for a body not built yet. Simulate applies the settings again before each step,
// with that step's own length.
void Physics::ApplyBodyMode(Rigidbody& rb) {
    if (rb.body_) PI::ApplySettings(rb, Time::fixedDeltaTime);
}

void Physics::RebuildCollider(Collider& c) {
    if (!c.registered_) {
        c.ReleaseShape();  // not in the world; rebuilt when it comes back
        return;
    }
    // The collider leaves the world before its shape is released, since Bullet objects refer to
    // the shape by pointer. Attach then builds a new one.
    PI::Detach(c);
    c.ReleaseShape();
    PI::Attach(c);
    Flush();
}

void Physics::ColliderDeleted(Collider& c) {
    if (!PI::state) return;
    // Normally already unregistered by deactivation; this covers objects deleted without it.
    if (c.registered_) {
        PI::DeleteObject(c);
        if (Rigidbody* rb = c.body_) {
            // The body must let go of the collider and its shape now. The two dirty marks make the
            // next Flush run UpdateBody, which works out the compound and mass without it.
            std::erase(rb->colliders_, &c);
            if (rb->compound_) rb->compound_->removeChildShape(c.shape_);
            rb->structureDirty_ = true;
            PI::MarkDirty();
        }
        c.body_ = nullptr;
        PI::DropOverlaps(c);
        auto& s = *PI::state;
        Collider* last = s.colliders.back();
        s.colliders[c.listIndex_] = last;
        last->listIndex_ = c.listIndex_;
        s.colliders.pop_back();
        c.registered_ = false;
    }
    // Runs for unregistered colliders too, so ignored pairs do not outlive their colliders.
    std::erase_if(PI::state->ignored, [&](auto& p) { return p.first == c.objectId() || p.second == c.objectId(); });
}

void Physics::BodyActive(Rigidbody& rb, bool on) {
    if (!on && (!rb.registered_ || !PI::state)) return;
    auto& s = PI::S();
    if (on) {
        if (rb.registered_) return;
        rb.registered_ = true;
        s.bodies.push_back(&rb);
        GrowFor(s.movedScratch, s.bodies.size());  // a step lists the bodies that moved
        rb.pending_ = true;
        s.pendingBodies.push_back(&rb);
        s.dirty = true;
        // Colliders below that now belong to this body move into it at the next flush.
        for (Collider* c : rb.gameObject().GetComponentsInChildren<Collider>())
            if (c->registered_ && PI::FindBody(*c) == &rb) MarkPending(*c);
        return;
    }
    if (!rb.registered_) return;
    // Unregistered before RemoveBody runs, so a search for the nearest registered body no longer
    // finds this one.
    rb.registered_ = false;
    rb.pending_ = false;
    std::erase(s.bodies, &rb);
    PI::RemoveBody(rb);
}

// Joints have no pending list: Flush walks all registered joints and builds those whose pending_
// flag is set.
void Physics::JointActive(Joint& j, bool on) {
    if (!on && (!j.registered_ || !PI::state)) return;
    auto& s = PI::S();
    if (on) {
        if (j.registered_) return;
        j.registered_ = true;
        j.pending_ = true;
        s.joints.push_back(&j);
        s.dirty = true;
        return;
    }
    if (!j.registered_) return;
    PI::ReleaseJoint(j);
    std::erase(s.joints, &j);
    j.registered_ = false;
    j.pending_ = false;
}

void Physics::Flush() {
    if (!PI::state || !PI::state->dirty) return;
    auto& s = *PI::state;
    // Cleared before the work starts, so a mark made while building is kept for the next Flush.
    s.dirty = false;
    // Each pending list trades places with its flushing list, so both keep their room. Building
    // never flushes again (it would take the lists being walked).
    assert(s.flushingBodies.empty() && s.flushingColliders.empty() && "Physics::Flush re-entered");
    // The order matters: bodies come first so that colliders can join them, compounds are updated
    // once their colliders are attached, and joints come last because they connect finished
    // bodies.
    s.flushingBodies.swap(s.pendingBodies);
    for (auto& r : s.flushingBodies)
        if (Rigidbody* rb = r.get(); rb && rb->pending_) PI::BuildBody(*rb);
    s.flushingBodies.clear();
    s.flushingColliders.swap(s.pendingColliders);
    for (auto& r : s.flushingColliders)
        if (Collider* c = r.get(); c && c->pending_) PI::Attach(*c);
    s.flushingColliders.clear();
    for (Rigidbody* rb : s.bodies)
        if (rb->body_ && (rb->structureDirty_ || rb->posesDirty_)) PI::UpdateBody(*rb);
    for (Joint* j : s.joints)
        if (j->pending_) PI::BuildJoint(*j);
}

void Physics::SyncTransforms() {
    if (!PI::state) return;
    auto& s = *PI::state;
    // Builds what is waiting first, so the loops below compare Transforms with objects that are up
    // to date.
    Flush();
    for (Collider* c : s.colliders) {
        if (c->pending_) continue;
        const Transform& t = c->transform();
        const uint32_t v = t.version();
        const bool fieldsChanged = c->isTrigger != c->builtTrigger_ || c->ShapeChanged();
        if (v == c->syncedVersion_ && !fieldsChanged) continue;
        c->syncedVersion_ = v;
        // Scale is part of the built shape, so a new scale needs a rebuild, while a new position
        // or rotation only moves the object.
        if (fieldsChanged || !(t.lossyScale() == c->builtScale_)) {
            MarkPending(*c);
        } else if (c->object_) {
            c->object_->setWorldTransform(PI::ShapeWorld(*c));
            // The world is set not to refresh every bounding box by itself, so a moved object has
            // to be updated here or queries would look for it at its old place.
            s.world.updateSingleAabb(c->object_);
        } else if (Rigidbody* rb = c->body_; rb && !rb->posesDirty_) {
            // Did the collider move within its body, or only with it?
            Vector3 pos;
            Quaternion rot;
            PI::RelativePose(*rb, *c, pos, rot);
            auto* compound = rb->compound_;
            for (int i = 0; i < compound->getNumChildShapes(); ++i) {
                if (compound->getChildShape(i) != c->shape_) continue;
                const btTransform& ct = compound->getChildTransform(i);
                // Child poses in the compound are relative to the centre of mass, and RelativePose
                // gives them relative to the body's Transform. With a child at height 0.5 and com_
                // at 0.25, was is 0.75.
                const Vector3 was = FromBt(ct.getOrigin()) + rb->com_;
                // q and -q are the same rotation, so the sign of the dot product is dropped.
                const float dot = std::fabs(Quaternion::Dot(FromBt(ct.getRotation()), rot));
                // The tolerances absorb rounding when the collider only moved along with its body:
                // a distance of 0.0001 (squared, 1e-8) and a turn of about 0.16 degrees.
                if ((was - pos).sqrMagnitude() > 1e-8f || dot < 1.0f - 1e-6f) {
                    rb->posesDirty_ = true;
                    s.dirty = true;
                }
            }
        }
    }
    for (Joint* j : s.joints)
        if (j->constraint_ && j->connectedBody.get() != j->builtConnected_) {
            PI::ReleaseJoint(*j);
            j->pending_ = true;
            s.dirty = true;
        }
    // Rebuilds what the loops above marked before body poses are written, because BodyWorld uses
    // com_, which a rebuild can change.
    Flush();
    for (Rigidbody* rb : s.bodies) {
        if (!rb->body_) continue;
        const Transform& t = rb->transform();
        const uint32_t v = t.version();
        // A requested move changes no Transform version, so it is checked separately. Position and
        // rotation each fall back to the Transform when only the other was requested.
        if (v == rb->syncedVersion_ && !rb->movePosition_ && !rb->moveRotation_) continue;
        rb->syncedVersion_ = v;
        const btTransform pose = PI::BodyWorld(*rb, rb->movePosition_.value_or(t.position()),
                                               rb->moveRotation_.value_or(t.rotation()));
        rb->body_->setWorldTransform(pose);
        if (!rb->isKinematic) {
            // A teleport: no sweep from the old pose.
            rb->body_->setInterpolationWorldTransform(pose);
            rb->body_->activate(true);
        }
        s.world.updateSingleAabb(rb->body_);
    }
}

// ---- stepping ----

void Physics::Simulate(float step) {
    auto& s = PI::S();
    SyncTransforms();
    std::vector<TriggerEvent>& events = s.stepEvents;
    events.clear();
    // Exits queued since the last step go out ahead of this step's events. Since events was just
    // cleared, the swap also leaves the queue empty.
    events.swap(s.queuedExits);
    // A step of zero or less still syncs Transforms and delivers queued exits, but moves nothing.
    if (step > 0) {
        s.world.setGravity(ToBt(gravity));
        for (Rigidbody* rb : s.bodies)
            if (rb->body_) PI::ApplySettings(*rb, step);
        {
            PI::InBullet timed;
            // With 0 substeps Bullet advances once by exactly step, without splitting it or
            // carrying time over.
            s.world.stepSimulation(step, 0);
        }
        PI::WriteBack();
        {
            // Casts and trigger tests after the step see the new poses.
            PI::InBullet timed;
            s.world.updateAabbs();
            s.world.computeOverlappingPairs();
        }
        PI::TriggerEvents(events);
    }
    // Dispatched last, when the step and the overlap lists are finished, so handlers do not run in
    // the middle of a Bullet call.
    if (!events.empty()) World::Get().DispatchTriggers(events);
    events.clear();
}

void Physics::Reset() {
    // These settings live outside State, so they are reset even when no world exists.
    gravity = Vector3{0.0f, -9.81f, 0.0f};
    autoSyncTransforms = false;
    if (!PI::state) return;
    auto& s = *PI::state;
    // Joints go first because their constraints refer to bodies, then collider objects, then
    // bodies. The world itself goes last, since removing objects needs it.
    for (Joint* j : s.joints) {
        PI::ReleaseJoint(*j);
        j->registered_ = j->pending_ = false;
    }
    for (Collider* c : s.colliders) {
        PI::DeleteObject(*c);
        c->body_ = nullptr;
        c->registered_ = c->pending_ = false;
        c->listIndex_ = -1;
    }
    for (Rigidbody* rb : s.bodies) {
        rb->colliders_.clear();
        if (rb->body_) s.world.removeRigidBody(rb->body_);
        delete rb->body_;
        delete rb->compound_;
        rb->body_ = nullptr;
        rb->compound_ = nullptr;
        rb->registered_ = rb->pending_ = false;
    }
    // Ignored pairs, layer masks and queued exits go with the state. The next call to S() starts
    // an empty world, and components must register again to be in it.
    delete PI::state;
    PI::state = nullptr;
}

// Creates the world if needed and builds pending changes, but does not sync moved Transforms. The
// reference is valid only until Reset.
btDiscreteDynamicsWorld& Physics::NativeWorldForBenchmarks() {
    auto& s = PI::S();
    Flush();
    return s.world;
}

} // namespace engine
