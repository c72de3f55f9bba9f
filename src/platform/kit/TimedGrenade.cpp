#include "platform/kit/TimedGrenade.h"

#include "platform/kit/Blast.h"
#include "platform/engine/Codecs.h"
#include "platform/engine/Collider.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/kit/ImpactEffects.h"
#include "platform/kit/ObjectPool.h"
#include "platform/kit/PlayerCharacter.h"

namespace kit {

ENGINE_REGISTER(TimedGrenade) {
    c.field("fuseTime", &TimedGrenade::fuseTime, "2; s from launch, set by the weapon")
        .field("blastRadius", &TimedGrenade::blastRadius, "6; m")
        .field("explosionDamage", &TimedGrenade::explosionDamage, "200; to each character and prop in the blast")
        .field("objectPoolIndex", &TimedGrenade::objectPoolIndex,
               "0; slot it returns to, 0: the one it came from, if any, else destroyed")
        .op("Explode", &TimedGrenade::Explode);
}

// Armed on every activation, so a pooled grenade gets a fresh fuse each launch; the weapon sets
// fuseTime just after the spawn, which is why the deadline is read in Update.
void TimedGrenade::OnEnable() {
    armedAt_ = engine::Time::time;
    exploded_ = false;
}

void TimedGrenade::Update() {
    if (!exploded_ && engine::Time::time >= armedAt_ + fuseTime) Explode();
}

void TimedGrenade::Explode() {
    if (exploded_) return;
    exploded_ = true;
    const engine::Vector3 center = transform().position();
    ShowExplosion(center);
    ApplyBlast(center, blastRadius, explosionDamage, &transform());
    // The weapon does not tell a grenade its slot, so one that came from the pool goes back there.
    ObjectPool* pool = ObjectPool::instance;
    if (pool && (objectPoolIndex != 0 || pool->SlotOf(&gameObject()) != 0)) pool->Return(&gameObject());
    else engine::Destroy(&gameObject());
}

void ShowExplosion(engine::Vector3 center) {
    ImpactEffects* effects = nullptr;
    if (auto* player = engine::FindObjectOfType<PlayerCharacter>(); player && player->impactEffects)
        effects = player->impactEffects.get();
    if (!effects) effects = engine::FindObjectOfType<ImpactEffects>();
    if (effects) effects->ExplosionEffect(center);
}

} // namespace kit
