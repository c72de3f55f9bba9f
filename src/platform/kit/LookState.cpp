#include "platform/kit/LookState.h"

namespace kit {

// The game's look component registers these fields in its own table, in its own order.
ENGINE_REGISTER_ABSTRACT(LookState) {}

} // namespace kit
