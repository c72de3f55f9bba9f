#include "platform/kit/CameraRig.h"

#include "platform/engine/Codecs.h"

namespace kit {

ENGINE_REGISTER(CameraRig) {
    c.field("playerObj", &CameraRig::playerObj, "scene-wired; the player object")
        .field("weaponObj", &CameraRig::weaponObj, "scene-wired; the object holding the weapons")
        .field("thirdPersonActive", &CameraRig::thirdPersonActive, "false");
}

} // namespace kit
