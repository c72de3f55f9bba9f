/*
 * Polls the rigid bodies of a ragdoll and puts them all to sleep once every one is slow enough or
 * the time limit is reached. Awake starts the repeating check, which cancels itself when it
 * settles the body.
 */
#include "platform/kit/DeadBody.h"

#include "platform/engine/Codecs.h"
#include "platform/engine/Rigidbody.h"
#include "platform/kit/ObjectPool.h"

namespace kit {

namespace {
constexpr float kCheckEvery = 0.5f;  // s
}

ENGINE_REGISTER(DeadBody) {
    c.field("checkAfter", &DeadBody::checkAfter, "1.5; s after it appears before it is first looked at")
        .field("settleAfter", &DeadBody::settleAfter, "4; s after it appears before it is put to sleep moving or not")
        .field("stillSpeed", &DeadBody::stillSpeed, "0.3; m/s no part may exceed to count as at rest")
        .field("settled", &DeadBody::settled, "false; run-time state")
        .op("Check", &DeadBody::Check)
        .op("Settle", &DeadBody::Settle);
}

void DeadBody::Awake() { InvokeRepeating("Check", checkAfter, kCheckEvery); }

void DeadBody::Check() {
    // Time is derived from the number of checks. With the defaults they fall at 1.5, 2.0 and so
    // on, and the sixth, at 4.0 s, settles regardless. The small tolerance absorbs float rounding.
    const bool timeUp = checkAfter + kCheckEvery * checks_++ >= settleAfter - 1e-4f;
    bool still = true;
    ForEachInTree<engine::Rigidbody>(gameObject(), [&](engine::Rigidbody& rb) {
        still = still && (rb.IsSleeping() || rb.velocity().sqrMagnitude() < stillSpeed * stillSpeed);
    });
    if (!still && !timeUp) return;
    CancelInvoke("Check");
    Settle();
}

void DeadBody::Settle() {
    settled = true;
    ForEachInTree<engine::Rigidbody>(gameObject(), [](engine::Rigidbody& rb) { rb.Sleep(); });
}

} // namespace kit
