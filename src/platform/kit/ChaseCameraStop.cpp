/*
 * Waits for an Animator bool, then latches the camera's world position and turns it toward its
 * parent each late frame. Clearing the bool afterwards does not release it.
 */
#include "platform/kit/ChaseCameraStop.h"

#include "platform/engine/Animator.h"
#include "platform/engine/Codecs.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

namespace kit {

ENGINE_REGISTER(ChaseCameraStop) {
    c.field("parameter", &ChaseCameraStop::parameter, "\"Finish\"; the Animator bool that stops the camera");
}

void ChaseCameraStop::LateUpdate() {
    if (!stopped_) {
        const auto* animator = GetComponent<engine::Animator>();
        if (!animator || !animator->GetBool(parameter)) return;
        stopped_ = true;
        at_ = transform().position();
    }
    // Written again every frame, because a moving parent would otherwise carry its child along.
    transform().SetPosition(at_);
    if (engine::Transform* round = transform().parent()) {
        const engine::Vector3 to = round->position() - at_;
        // Within 1 mm of the parent there is no usable direction, so the last rotation stays.
        if (to.sqrMagnitude() > 1e-6f) transform().SetRotation(engine::Quaternion::LookRotation(to));
    }
}

} // namespace kit
