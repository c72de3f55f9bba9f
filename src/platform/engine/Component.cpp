/*
 * Forwards a component's requests to others: name, tag and transform come from the owning
 * GameObject, while routines and delayed calls go to the World, which receives the component
 * itself along with each request. The accessors dereference the owner unchecked, so the component
 * must already be attached to an object.
 */
#include "platform/engine/Component.h"

#include "platform/engine/Transform.h"
#include "platform/engine/World.h"

namespace engine {

Transform& Component::transform() const { return gameObject_->transform(); }
const std::string& Component::name() const { return gameObject_->name; }
const std::string& Component::tag() const { return gameObject_->tag; }
bool Component::CompareTag(std::string_view t) const { return gameObject_->tag == t; }

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // Without an owner only the flag changes; AddComponentInternal asks for the refresh itself
    // once the component is attached.
    if (gameObject_) World::Get().RefreshComponent(*this);
}

void Component::StartCoroutine(std::string_view routineName, Routine routine) {
    World::Get().StartRoutine(*this, routineName, std::move(routine));
}
void Component::StopCoroutine(std::string_view routineName) { World::Get().StopRoutines(*this, routineName); }
void Component::StopAllCoroutines() { World::Get().StopAllRoutines(*this); }
bool Component::IsCoroutineRunning(std::string_view routineName) const {
    return World::Get().IsRoutineRunning(*this, routineName);
}
// Passes -1 where InvokeRepeating passes its repeat rate, since both share AddInvoke.
void Component::Invoke(std::string_view operation, float seconds) { World::Get().AddInvoke(*this, operation, seconds, -1); }
void Component::InvokeRepeating(std::string_view operation, float seconds, float repeatRate) {
    World::Get().AddInvoke(*this, operation, seconds, repeatRate);
}
bool Component::IsInvoking(std::string_view operation) const { return World::Get().IsInvoking(*this, operation); }
void Component::CancelInvoke() { World::Get().CancelInvokes(*this); }
void Component::CancelInvoke(std::string_view operation) { World::Get().CancelInvokes(*this, operation); }

} // namespace engine
