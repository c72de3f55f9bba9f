#include "platform/kit/Weapon.h"

namespace kit {

// The game's weapon registers these fields in its own table, in its own order.
ENGINE_REGISTER_ABSTRACT(Weapon) {}

} // namespace kit
