#include "platform/kit/CameraRig.h"

#include <cmath>

#include "platform/engine/Codecs.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine/render/Camera.h"
#include "platform/kit/LookState.h"

namespace kit {

ENGINE_REGISTER(CameraRig) {
    c.field("playerObj", &CameraRig::playerObj, "scene-wired; the player object")
        .field("weaponObj", &CameraRig::weaponObj, "scene-wired; the object holding the weapons")
        .field("thirdPersonActive", &CameraRig::thirdPersonActive, "false")
        .field("rotating", &CameraRig::rotating, "false; a scripted turn is running, the weapon holds fire")
        .field("zoomDistance", &CameraRig::zoomDistance, "0; m, third-person camera distance")
        .field("kickReturnSpeed", &CameraRig::kickReturnSpeed, "8; 1/s, a kicked camera settling back");
}

void CameraRig::LateUpdate() {
    // The rig sits on the main camera; a rig placed elsewhere settles the main camera.
    engine::Transform* cam = &transform();
    if (!GetComponent<engine::Camera>())
        if (engine::Camera* main = engine::Camera::main()) cam = &main->transform();
    // A kick is the camera's turn against the view object it hangs from. A camera with no parent,
    // or one the look control (or a scripted turn) rotates itself, carries the view there instead.
    if (rotating || !cam->parent() || cam->GetComponent<LookState>()) return;
    const engine::Quaternion rest = engine::Quaternion::identity();
    const engine::Quaternion now = cam->localRotation();
    if (engine::Quaternion::Angle(now, rest) < 1e-3f) {
        if (!(now == rest)) cam->SetLocalRotation(rest);
        return;
    }
    const float k = 1 - std::exp(-kickReturnSpeed * engine::Time::deltaTime);
    cam->SetLocalRotation(engine::Quaternion::Slerp(now, rest, k));
}

} // namespace kit
