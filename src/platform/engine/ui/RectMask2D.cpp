/*
 * Registers a marker component that has no fields of its own.
 */
#include "platform/engine/ui/RectMask2D.h"

namespace engine {

ENGINE_REGISTER(RectMask2D) {}

} // namespace engine
