/*
 * Registers the weapon pivot's fields; AimRig reads deadzoneZooming to choose the zoomed field of
 * view.
 */
#include "platform/kit/AimPivot.h"

#include "platform/engine/Codecs.h"

namespace kit {

ENGINE_REGISTER(AimPivot) {
    c.field("animOffsetTarg", &AimPivot::animOffsetTarg, "0,0,0; y adds to the weapon's yaw target, z to its roll")
        .field("deadzoneZooming", &AimPivot::deadzoneZooming, "false");
}

} // namespace kit
