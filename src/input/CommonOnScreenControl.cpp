/*
 * Registers a component without fields, so that objects can carry it.
 */
#include "input/CommonOnScreenControl.h"

#include "platform/engine/Codecs.h"

namespace game {

ENGINE_REGISTER(CommonOnScreenControl) {}

} // namespace game
