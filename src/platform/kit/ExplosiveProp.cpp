#include "platform/kit/ExplosiveProp.h"

#include <algorithm>
#include <vector>

#include "enemies/EnemyAi.h"
#include "mission/KitDeathRule.h"
#include "platform/engine/Codecs.h"
#include "platform/engine/Collider.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Transform.h"
#include "platform/kit/CharacterHealth.h"
#include "platform/packages/PathMover.h"

namespace kit {

ENGINE_REGISTER(ExplosiveProp) {
    c.field("hitPoints", &ExplosiveProp::hitPoints, "50")
        .field("blastRadius", &ExplosiveProp::blastRadius, "5; m")
        .field("explosionDamage", &ExplosiveProp::explosionDamage, "200; to each character and prop in the blast")
        .field("explosionEffect", &ExplosiveProp::explosionEffect, "null; template spawned at the prop")
        .field("effectSeconds", &ExplosiveProp::effectSeconds, "5; s before the effect is removed, 0 keeps it")
        .field("removeOnExplode", &ExplosiveProp::removeOnExplode, "true; a helicopter is deactivated instead")
        .field("onExplode", &ExplosiveProp::onExplode, "[]; raised once, before the blast")
        .field("exploded", &ExplosiveProp::exploded, "false; run-time state")
        .op("ApplyDamage", &ExplosiveProp::ApplyDamage);
}

namespace {
template <class T>
void AddOnce(std::vector<engine::Ref<T>>& list, T* item) {
    if (item && std::find(list.begin(), list.end(), engine::Ref<T>(item)) == list.end()) list.emplace_back(item);
}
} // namespace

void ExplosiveProp::ApplyDamage(float damage) {
    if (exploded || !(damage > 0)) return;
    if (gameObject().CompareTag("Car")) {
        gameObject().tag = "Untagged";
        game::CountObjectiveKill();
    }
    hitPoints -= damage;
    if (hitPoints <= 0) {
        hitPoints = 0;
        Explode();
    }
}

void ExplosiveProp::Explode() {
    exploded = true;
    const engine::Vector3 center = transform().position();
    const bool helicopter = gameObject().CompareTag("Helicopter");
    if (helicopter) {
        gameObject().tag = "Untagged";
        game::CountObjectiveKill();
    }

    if (explosionEffect) {
        engine::GameObject* effect = engine::Instantiate(*explosionEffect, center, engine::Quaternion::identity());
        if (effectSeconds > 0) engine::Destroy(effect, effectSeconds);
    }
    onExplode.Invoke();
    Blast(center);

    if (helicopter) gameObject().SetActive(false);
    else if (removeOnExplode) engine::Destroy(&gameObject());
}

void ExplosiveProp::Blast(engine::Vector3 center) {
    if (!(blastRadius >= 0)) {
        engine::Debug::LogError("ExplosiveProp '" + gameObject().path() + "': blastRadius is " +
                                engine::FormatNumber(blastRadius) + "; the explosion hurts nothing");
        return;
    }
    // Each victim once, however many of its colliders the blast touches. Held by Ref: the calls
    // below kill, disable and chain further blasts.
    std::vector<engine::Ref<game::EnemyAi>> enemies;
    std::vector<engine::Ref<CharacterHealth>> characters;
    std::vector<engine::Ref<ExplosiveProp>> props;
    for (engine::Collider* c : engine::Physics::OverlapSphere(center, blastRadius)) {
        AddOnce(enemies, c->GetComponentInParent<game::EnemyAi>());
        AddOnce(characters, c->GetComponentInParent<CharacterHealth>());
        if (auto* p = c->GetComponentInParent<ExplosiveProp>(); p != this) AddOnce(props, p);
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
        character->ApplyDamage(explosionDamage, away.normalized(), center, &transform(), false, true);
    }
    // Last, so a chained blast finds the enemies and characters above already dealt with.
    for (auto& prop : props)
        if (prop) prop->ApplyDamage(explosionDamage);
}

} // namespace kit
