/*
 * Registers the third-person body's weapon mesh reference as a data field.
 */
#include "platform/kit/BodyModel.h"

#include "platform/engine/Codecs.h"

namespace kit {

ENGINE_REGISTER(BodyModel) {
    c.field("weaponMesh", &BodyModel::weaponMesh, "null; the weapon model seen in third person");
}

} // namespace kit
