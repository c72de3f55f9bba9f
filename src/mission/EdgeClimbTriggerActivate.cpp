/*
 * Enables the assigned box collider on entry, whatever the entering collider is; nothing here
 * switches it off again, and an unset reference is ignored.
 */
#include "mission/EdgeClimbTriggerActivate.h"

#include "platform/engine/Codecs.h"

namespace game {

ENGINE_REGISTER(EdgeClimbTriggerActivate) {
    c.field("triggerToActivate", &EdgeClimbTriggerActivate::triggerToActivate,
            "null; the edge-climbing box collider enabled when anything enters");
}

void EdgeClimbTriggerActivate::OnTriggerEnter(engine::Collider&) {
    if (triggerToActivate) triggerToActivate->SetEnabled(true);
}

} // namespace game
