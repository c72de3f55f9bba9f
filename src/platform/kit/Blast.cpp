#include "platform/kit/Blast.h"

#include <algorithm>
#include <vector>

#include "enemies/EnemyAi.h"
#include "platform/engine/Codecs.h"
#include "platform/engine/Collider.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Physics.h"
#include "platform/kit/BreakableProp.h"
#include "platform/kit/CharacterHealth.h"
#include "platform/kit/ExplosiveProp.h"
#include "platform/kit/FallingProp.h"
#include "platform/kit/MineCharge.h"
#include "platform/packages/PathMover.h"

namespace kit {

namespace {
template <class T>
void AddOnce(std::vector<engine::Ref<T>>& list, T* item) {
    if (item && std::find(list.begin(), list.end(), engine::Ref<T>(item)) == list.end()) list.emplace_back(item);
}
} // namespace

void ApplyBlast(engine::Vector3 center, float radius, float damage, engine::Transform* source) {
    if (!(radius >= 0)) {
        engine::Debug::LogError(std::string("blast at ") + (source ? "'" + source->gameObject().path() + "'" : "?") +
                                ": radius " + engine::FormatNumber(radius) + " is below 0; it hurts nothing");
        return;
    }
    auto own = [source](engine::Component* c) { return c && source && &c->gameObject() == &source->gameObject(); };
    // Each victim once, however many of its colliders the blast touches; held by Ref because the
    // calls below kill, remove and chain further blasts.
    std::vector<engine::Ref<game::EnemyAi>> enemies;
    std::vector<engine::Ref<CharacterHealth>> characters;
    std::vector<engine::Ref<BreakableProp>> breakables;
    std::vector<engine::Ref<FallingProp>> fallers;
    std::vector<engine::Ref<ExplosiveProp>> explosives;
    std::vector<engine::Ref<MineCharge>> mines;
    for (engine::Collider* c : engine::Physics::OverlapSphere(center, radius)) {
        AddOnce(enemies, c->GetComponentInParent<game::EnemyAi>());
        AddOnce(characters, c->GetComponentInParent<CharacterHealth>());
        if (auto* p = c->GetComponentInParent<BreakableProp>(); !own(p)) AddOnce(breakables, p);
        if (auto* p = c->GetComponentInParent<FallingProp>(); !own(p)) AddOnce(fallers, p);
        if (auto* p = c->GetComponentInParent<ExplosiveProp>(); !own(p)) AddOnce(explosives, p);
        if (auto* p = c->GetComponentInParent<MineCharge>(); !own(p)) AddOnce(mines, p);
    }

    for (auto& enemy : enemies) {
        // A disabled EnemyAi has been killed already (shots and blasts disable it after Die).
        if (!enemy || !enemy->enabled()) continue;
        enemy->Die();
        if (!enemy) continue;
        if (auto* mover = enemy->GetComponentInParent<packages::PathMover>()) mover->Stop();
        enemy->SetEnabled(false);
    }
    for (auto& character : characters) {
        if (!character) continue;
        const engine::Vector3 away = character->transform().position() - center;
        character->ApplyDamage(damage, away.normalized(), center, source, false, true);
    }
    for (auto& p : breakables)
        if (p) p->ApplyDamage(damage);
    for (auto& p : fallers)
        if (p) p->ApplyDamage(damage);
    // Last, so a chained blast finds the enemies and characters above already dealt with.
    for (auto& p : explosives)
        if (p) p->ApplyDamage(damage);
    for (auto& p : mines)
        if (p) p->ApplyDamage(damage);
}

} // namespace kit
