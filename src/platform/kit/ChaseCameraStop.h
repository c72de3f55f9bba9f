#pragma once
// A camera riding on a projectile (the final-kill bullet's) that stops short of the target: once
// its Animator's bool parameter is set (the bullet sets "Finish" two metres out), the camera holds
// its place in the world and watches the round fly on into the body, instead of entering it.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace kit {

class ChaseCameraStop : public engine::Behaviour {
    ENGINE_COMPONENT(ChaseCameraStop, engine::Behaviour)
public:
    std::string parameter = "Finish";

    void LateUpdate() override;

private:
    bool stopped_ = false;
    engine::Vector3 at_;
};

} // namespace kit
