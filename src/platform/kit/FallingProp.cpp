/*
 * Holds a prop in place until its hit points run out, then hands its Rigidbody to physics and
 * raises onFall once.
 */
#include "platform/kit/FallingProp.h"

#include "platform/engine/Codecs.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Rigidbody.h"

namespace kit {

ENGINE_REGISTER(FallingProp) {
    c.field("hitPoints", &FallingProp::hitPoints, "1")
        .field("onFall", &FallingProp::onFall, "[]; raised once, when it drops")
        .field("fallen", &FallingProp::fallen, "false; run-time state");
}

void FallingProp::TakeDamage(const Damage& d) {
    const float damage = d.amount;
    if (fallen || !(damage > 0)) return;
    hitPoints -= damage;
    if (hitPoints > 0) return;
    hitPoints = 0;
    // Set before onFall, so a listener that damages the prop again cannot raise the event twice.
    fallen = true;
    if (auto* rb = GetComponent<engine::Rigidbody>()) {
        rb->isKinematic = false;
        rb->useGravity = true;
        // A body asleep would otherwise hang where it is.
        rb->WakeUp();
    } else {
        engine::Debug::LogError("FallingProp '" + gameObject().path() + "': no Rigidbody on it; it cannot fall");
    }
    onFall.Invoke();
}

} // namespace kit
