#include "platform/kit/DeadBody.h"

#include "platform/engine/Codecs.h"
#include "platform/engine/Rigidbody.h"
#include "platform/kit/ObjectPool.h"

namespace kit {

ENGINE_REGISTER(DeadBody) {
    c.field("settleAfter", &DeadBody::settleAfter, "10; s after it appears before a still-moving body is put to sleep")
        .field("settled", &DeadBody::settled, "false; run-time state")
        .op("Settle", &DeadBody::Settle);
}

void DeadBody::Awake() { Invoke("Settle", settleAfter); }

void DeadBody::Settle() {
    settled = true;
    ForEachInTree<engine::Rigidbody>(gameObject(), [](engine::Rigidbody& rb) { rb.Sleep(); });
}

} // namespace kit
