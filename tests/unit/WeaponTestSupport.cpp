/*
 * Registers the header's WeaponDriver component with the engine, from one source file.
 */
#include "WeaponTestSupport.h"

namespace weapontest {

ENGINE_REGISTER(WeaponDriver) {}

} // namespace weapontest
