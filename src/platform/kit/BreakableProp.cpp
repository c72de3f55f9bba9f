#include "platform/kit/BreakableProp.h"

#include "platform/engine/Codecs.h"
#include "platform/engine/Transform.h"

namespace kit {

ENGINE_REGISTER(BreakableProp) {
    c.field("hitPoints", &BreakableProp::hitPoints, "20")
        .field("brokenObject", &BreakableProp::brokenObject, "null; template spawned in its place")
        .field("onBreak", &BreakableProp::onBreak, "[]; raised once, when it breaks")
        .field("broken", &BreakableProp::broken, "false; run-time state")
        .field("brokenCopy", &BreakableProp::brokenCopy, "null; run-time state");
}

void BreakableProp::TakeDamage(const Damage& d) {
    const float damage = d.amount;
    if (broken || !(damage > 0)) return;
    hitPoints -= damage;
    if (hitPoints > 0) return;
    hitPoints = 0;
    broken = true;
    if (brokenObject) {
        brokenCopy = engine::Instantiate(*brokenObject, transform().position(), transform().rotation());
        brokenCopy->SetActive(true);  // templates in a scene are kept inactive
    }
    onBreak.Invoke();
    // Deactivated rather than destroyed, so references to it stay readable and it breaks once.
    gameObject().SetActive(false);
}

} // namespace kit
