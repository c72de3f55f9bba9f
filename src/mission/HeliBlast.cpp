/*
 * Swaps the helicopter for its wreck from OnDisable, when its object goes inactive. The blasted
 * flag and the kit prop's exploded state decide whether this disable counts; then the wreck takes
 * over position and rotation, is activated, and its fire starts.
 */
#include "mission/HeliBlast.h"

#include "platform/engine/Codecs.h"
#include "platform/engine/Transform.h"
#include "platform/engine/render/ParticleSystem.h"
#include "platform/kit/ExplosiveProp.h"

namespace game {

ENGINE_REGISTER(HeliBlast) {
    c.field("destroyedHeli", &HeliBlast::destroyedHeli, "null; the wreck")
        .field("OriginalHeli", &HeliBlast::OriginalHeli, "null; the flying helicopter the wreck replaces")
        .field("fireParticle", &HeliBlast::fireParticle, "null; the wreck's fire")
        .field("blasted", &HeliBlast::blasted, "false; run-time state: the wreck is in place");
}

bool HeliBlast::Exploded() const {
    auto exploded = [](const engine::GameObject* g) {
        const auto* prop = g ? g->GetComponentInParent<kit::ExplosiveProp>() : nullptr;
        return prop && prop->exploded;
    };
    // The prop may sit on this object, on OriginalHeli or on a parent of either; an unset
    // reference or an absent prop counts as not exploded.
    return exploded(&gameObject()) || exploded(OriginalHeli.get());
}

void HeliBlast::OnDisable() {
    if (blasted || !Exploded()) return;
    blasted = true;
    if (destroyedHeli) {
        if (OriginalHeli) {
            const engine::Transform& from = OriginalHeli->transform();
            destroyedHeli->transform().SetPosition(from.position());
            destroyedHeli->transform().SetRotation(from.rotation());
        }
        destroyedHeli->SetActive(true);
    }
    if (fireParticle) {
        fireParticle->SetActive(true);
        if (auto* fire = fireParticle->GetComponent<engine::ParticleSystem>()) fire->Play();
    }
}

} // namespace game
