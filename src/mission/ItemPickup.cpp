/*
 * Makes the item a root object at Start; true keeps its world pose.
 */
#include "mission/ItemPickup.h"

#include "platform/engine/Codecs.h"
#include "platform/engine/Transform.h"

namespace game {

ENGINE_REGISTER(ItemPickup) {}

void ItemPickup::Start() { transform().SetParent(nullptr, true); }

} // namespace game
