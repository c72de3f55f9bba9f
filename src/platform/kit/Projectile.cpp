#include "platform/kit/Projectile.h"

#include "platform/engine/Codecs.h"
#include "platform/engine/Debug.h"

namespace kit {

ENGINE_REGISTER(Projectile) {
    c.field("damage", &Projectile::damage, "10; hit points")
        .field("lifetime", &Projectile::lifetime, "0; seconds from start until removed, 0 keeps it")
        .field("falling", &Projectile::falling, "false; released from what it stuck in");
}

void Projectile::Start() {
    if (lifetime < 0) {
        engine::Debug::LogWarning("Projectile '" + gameObject().path() + "': lifetime " +
                                  engine::FormatNumber(lifetime) + " is below 0; kept");
        return;
    }
    if (lifetime > 0) engine::Destroy(&gameObject(), lifetime);
}

} // namespace kit
