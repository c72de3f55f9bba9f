#include "platform/kit/InputState.h"

namespace kit {

// The game's input component registers these fields in its own table, in its own order.
ENGINE_REGISTER_ABSTRACT(InputState) {}

} // namespace kit
