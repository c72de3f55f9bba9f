/*
 * Turns the object by one fixed step per Update, so rotateAxes (0, 0.1, 0) gives 1 degree of yaw a
 * frame.
 */
#include "frontend/RotatObject.h"

#include "platform/engine/Codecs.h"
#include "platform/engine/Transform.h"

namespace game {

ENGINE_REGISTER(RotatObject) {
    c.field("rotateAxes", &RotatObject::rotateAxes, "0,0,0; x 10 degrees per frame about the object's own axes");
}

void RotatObject::Update() { transform().Rotate(rotateAxes * 10.0f, engine::Space::Self); }

} // namespace game
