/*
 * Moves the view model with its weapon frame and adds a recoil kick on top. Start stores the rest
 * poses of both, and LateUpdate rebuilds the model's pose from them each frame, so no offset
 * builds up over time.
 */
#include "platform/kit/ViewModelKick.h"

#include <cmath>

#include "platform/engine/Animation.h"
#include "platform/engine/Codecs.h"
#include "platform/engine/Transform.h"

namespace kit {

ENGINE_REGISTER(ViewModelKick) {
    c.field("frame", &ViewModelKick::frame, "null; the weapon mesh whose roll and Fire clip the model follows")
        .field("clip", &ViewModelKick::clip, "\"Fire\"")
        .field("kickBack", &ViewModelKick::kickBack, "0.06; metres")
        .field("kickUp", &ViewModelKick::kickUp, "0.012; metres")
        .field("kickPitch", &ViewModelKick::kickPitch, "6; degrees");
}

void ViewModelKick::Start() {
    basePosition_ = transform().localPosition();
    baseRotation_ = transform().localRotation();
    if (frame) {
        frameBasePosition_ = frame->transform().localPosition();
        frameBaseRotation_ = frame->transform().localRotation();
    }
    started_ = true;
}

void ViewModelKick::LateUpdate() {
    if (!started_ || !frame) return;
    const engine::Transform& f = frame->transform();
    // The frame's own movement since the start, applied to the model about the same parent.
    const engine::Quaternion turn = f.localRotation() * engine::Quaternion::Inverse(frameBaseRotation_);
    // The model's rest offset from the frame is turned about the frame's rest position, then
    // shifted by however far the frame has moved.
    engine::Vector3 position = frameBasePosition_ + turn * (basePosition_ - frameBasePosition_) +
                               (f.localPosition() - frameBasePosition_);
    engine::Quaternion rotation = turn * baseRotation_;
    if (auto* anim = frame->GetComponent<engine::Animation>()) {
        const engine::AnimationState* s = anim->GetState(clip);
        if (s && s->enabled && s->length > 0) {
            const float t = std::clamp(s->normalizedTime(), 0.0f, 1.0f);
            // Rises over the first 4% of the clip, then fades to 0 at its end: t = 0.04 gives
            // 0.96³, about 0.88, and t = 0.5 gives 0.125.
            const float k = std::min(1.0f, t * 25) * (1 - t) * (1 - t) * (1 - t);
            // The offset uses the rotation before the pitch is added, so back and up follow the
            // rolled model but not the kick itself.
            position = position + rotation * engine::Vector3(0, kickUp * k, -kickBack * k);
            rotation = rotation * engine::Quaternion::Euler(-kickPitch * k, 0, 0);
        }
    }
    transform().SetLocalPosition(position);
    transform().SetLocalRotation(rotation);
}

} // namespace kit
