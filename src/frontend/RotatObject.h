#pragma once
// Turns its object every frame by rotateAxes x 10 degrees about the object's own axes: the
// turntable under the rifles of the weapon panels. Per frame, not per second, so it turns faster
// at a higher frame rate.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace game {

class RotatObject : public engine::Behaviour {
    ENGINE_COMPONENT(RotatObject, engine::Behaviour)
public:
    engine::Vector3 rotateAxes{};  // tenths of a degree per frame about x, y, z

    void Update() override;
};

} // namespace game
