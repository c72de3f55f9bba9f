#include "platform/kit/Blast.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/engine/Codecs.h"
#include "platform/engine/Collider.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Physics.h"
#include "platform/kit/Damage.h"

namespace kit {

namespace {
// Who a blast reaches, in the order it deals with them: a chained blast from an explosive prop or a
// mine, last, finds the enemies and characters already dealt with. Hit zones, the player and the
// lean collider are not hurt by blasts.
constexpr std::array kBlastRoles{ReceiverRole::Scripted, ReceiverRole::Character, ReceiverRole::Breakable,
                                 ReceiverRole::Falling, ReceiverRole::Explosive, ReceiverRole::Mine};
} // namespace

void ApplyBlast(engine::Vector3 center, float radius, float damage, engine::Transform* source) {
    if (!(radius >= 0)) {
        engine::Debug::LogError(std::string("blast at ") + (source ? "'" + source->gameObject().path() + "'" : "?") +
                                ": radius " + engine::FormatNumber(radius) + " is below 0; it hurts nothing");
        return;
    }
    const engine::GameObject* own = source ? &source->gameObject() : nullptr;
    // Each victim once, however many of its colliders the blast touches; held by Ref because the
    // deliveries below kill, remove and chain further blasts.
    std::array<std::vector<engine::Ref<DamageReceiver>>, kBlastRoles.size()> victims;
    for (engine::Collider* c : engine::Physics::OverlapSphere(center, radius)) {
        const Receivers found = FindReceivers(c->gameObject());
        for (size_t i = 0; i < kBlastRoles.size(); ++i) {
            DamageReceiver* r = found.Above(kBlastRoles[i]);
            if (!r || &r->gameObject() == own) continue;
            auto& list = victims[i];
            if (std::find(list.begin(), list.end(), engine::Ref<DamageReceiver>(r)) == list.end()) list.emplace_back(r);
        }
    }
    for (auto& list : victims) {
        for (auto& victim : list) {
            if (!victim) continue;
            const engine::Vector3 away = victim->transform().position() - center;
            victim->TakeDamage(Damage::From(damage, away.normalized(), center, source, DamageKind::Blast, false));
        }
    }
}

} // namespace kit
