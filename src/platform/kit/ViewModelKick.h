#pragma once
// The visible first-person rifle and arms follow the weapon's frame: its roll (the weapon rolls the
// frame about the muzzle) and a recoil kick while the frame's "Fire" clip plays, back and up, then
// settling. The frame's clips carry no curves, so this is what moves the view model on a shot.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"

namespace kit {

class ViewModelKick : public engine::Behaviour {
    ENGINE_COMPONENT(ViewModelKick, engine::Behaviour)
public:
    engine::Ref<engine::GameObject> frame;  // the weapon mesh with the Animation
    std::string clip = "Fire";
    float kickBack = 0.06f;   // metres at the start of the clip
    float kickUp = 0.012f;    // metres
    float kickPitch = 6;      // degrees, muzzle up

    void Start() override;
    void LateUpdate() override;

private:
    engine::Vector3 basePosition_, frameBasePosition_;
    engine::Quaternion baseRotation_, frameBaseRotation_;
    bool started_ = false;
};

} // namespace kit
