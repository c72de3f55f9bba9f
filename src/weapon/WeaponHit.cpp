// Hit resolution of one cast of a shot, and the launch of the final-kill bullet.
#include "core/Constants.h"
#include "enemies/EnemyAi.h"
#include "mission/SceneUIManager.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Time.h"
#include "platform/kit/CharacterHealth.h"
#include "platform/kit/Damage.h"
#include "platform/kit/ImpactEffects.h"
#include "platform/kit/NavAgent.h"
#include "platform/kit/NpcBrain.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/packages/PathMover.h"
#include "weapon/BulletMover.h"
#include "weapon/WeaponBehavior.h"

namespace game {

using engine::GameObject;
using engine::RaycastHit;
using engine::Vector3;
using kit::ReceiverRole;

namespace {

constexpr int kCharacterLayer = 13;
constexpr int kBreakableLayer = 1;
constexpr int kPropLayer = 0;
constexpr float kHeadShotDamage = 1000;
constexpr int kMaxFleshImpacts = 3;

bool BrainEnabled(const kit::NpcBrain* brain) { return brain && brain->enabled(); }

/// Stops the path and switches the enemy off until the final-kill bullet arrives.
void FreezePathEnemy(GameObject& obj) {
    if (packages::PathMover* mover = obj.GetComponentInParent<packages::PathMover>()) mover->Stop();
    if (EnemyAi* ai = obj.GetComponentInParent<EnemyAi>()) ai->SetEnabled(false);
}

/// Kills a path enemy outright: its path stops and its EnemyAi dies and is disabled.
void KillPathEnemy(packages::PathMover& mover, GameObject& obj, const kit::Damage& damage) {
    mover.Stop();
    if (EnemyAi* ai = kit::FindReceivers(obj).Above<EnemyAi>()) ai->TakeDamage(damage);
}

void StopAgentIfActive(kit::NpcBrain* brain) {
    if (!brain) return;
    kit::NavAgent* agent = brain->Agent();
    if (agent && agent->isActiveAndEnabled()) agent->Stop();
}

} // namespace

void WeaponBehavior::HitObject(const RaycastHit& hit, Vector3 directionArg, bool isSecondCast) {
    engine::Collider* collider = hit.collider.get();
    if (!collider) return;
    GameObject& obj = collider->gameObject();

    if (engine::Rigidbody* body = hit.rigidbody(); body && body->useGravity)
        body->AddForceAtPosition(directionArg * (static_cast<float>(force) / (engine::Time::fixedDeltaTime * 100)),
                                 hit.point, engine::ForceMode::Force);

    damageAmt = meleeActive ? offhandMeleeDamage : static_cast<float>(damage);

    // Taken once, before this hit's own kill can raise the counter: a kill by this very hit must not
    // make its enemy count as the last one for the head-shot rule.
    const bool lastEnemy = Constants::totalEnemies == Constants::killCounter + 1;
    // The victim of a final-kill bullet on its way is frozen, waiting for it: hits on it (held
    // trigger, automatic fire) neither hurt nor count. Taken before this hit can launch one.
    const bool awaitingBullet = BulletMover::Carrying(obj);
    if (!awaitingBullet) HitReceivers(hit, obj, directionArg, lastEnemy);

    if (isSecondCast) return;

    const Vector3 camPos = mainCamTransform ? mainCamTransform->position() : Vector3::zero();
    if (collider->CompareTag("Head") && !awaitingBullet) {
        if (!lastEnemy) {
            if (SceneUIManager::instance) SceneUIManager::instance->HeadShot();
            if (obj.GetComponentInParent<packages::PathMover>()) {
                FreezePathEnemy(obj);
            } else if (auto* health = kit::FindReceivers(obj).Above<kit::CharacterHealth>()) {
                health->TakeDamage(kit::Damage::From(kHeadShotDamage, directionArg, camPos, myTransform,
                                                     kit::DamageKind::Bullet, true));
            }
        }
        ++Constants::headShotCounter;
    }

    kit::ImpactEffects* effects = impactEffectsComponent.get();
    if (!effects) return;
    const bool melee = meleeSwingDelay != 0 || meleeActive;
    if (!obj.CompareTag("Flesh")) {
        effects->ImpactEffect(collider, hit.point, false, melee, hit.normal);
        if (!collider->isTrigger) effects->BulletMarks(hit, melee);
    } else {
        // However many pellets land, a shot draws at most three blood impacts.
        if (++hitCount > kMaxFleshImpacts) return;
        const Vector3 back = mainCamTransform ? mainCamTransform->forward() * 0.2f : Vector3::zero();
        effects->ImpactEffect(collider, hit.point - back, false, melee, hit.normal);
        if (!melee) effects->BloodSpatter(collider, hit.point, mainCamTransform ? mainCamTransform->forward() : -hit.normal);
    }
}

void WeaponBehavior::HitReceivers(const RaycastHit& hit, GameObject& obj, Vector3 directionArg, bool lastEnemy) {
    kit::PlayerCharacter* player = playerCharacterComponent.get();
    auto hitTime = [player] {
        if (player) player->UpdateHitTime();
    };
    const Vector3 camPos = mainCamTransform ? mainCamTransform->position() : Vector3::zero();
    const kit::Damage shot = kit::Damage::From(damageAmt, directionArg, camPos, myTransform,
                                               meleeActive ? kit::DamageKind::Melee : kit::DamageKind::Bullet, true);
    auto deliver = [&](kit::DamageReceiver* r) {
        if (!r) return false;
        r->TakeDamage(shot);
        hitTime();
        return true;
    };
    const std::string& mode = Constants::modeSelected;
    const bool desert = mode == "Desert";
    const bool zombie = mode == "Zombie";
    const kit::Receivers found = kit::FindReceivers(obj);

    switch (obj.layer) {
    case kCharacterLayer: {
        if (kit::DamageReceiver* health = found.On(ReceiverRole::Character);
            health && BrainEnabled(obj.GetComponent<kit::NpcBrain>())) {
            if (!lastEnemy || desert || zombie) health->TakeDamage(shot);
            else LaunchFinalKillBullet(hit, KillBulletVariant::Character);
            hitTime();
        }
        // Looked up again: the body's death above may have removed its parts.
        if (kit::DamageReceiver* zone = kit::FindReceivers(obj).On(ReceiverRole::HitZone);
            zone && BrainEnabled(obj.GetComponentInParent<kit::NpcBrain>()))
            deliver(zone);
        if (packages::PathMover* mover = obj.GetComponentInParent<packages::PathMover>()) {
            if (!lastEnemy || desert) KillPathEnemy(*mover, obj, shot);
            else LaunchFinalKillBullet(hit, KillBulletVariant::Path);
        }
        break;
    }
    case kBreakableLayer:
        deliver(found.On(ReceiverRole::Breakable));
        break;
    case kPropLayer:
        deliver(found.On(ReceiverRole::Falling));
        // The first of these on the object, once.
        deliver(found.On(ReceiverRole::Breakable)) || deliver(found.On(ReceiverRole::Explosive)) ||
            deliver(found.On(ReceiverRole::Mine));
        break;
    default:
        break;
    }
}

void WeaponBehavior::LaunchFinalKillBullet(const RaycastHit& hit, KillBulletVariant variant) {
    engine::Collider* collider = hit.collider.get();
    GameObject& obj = collider->gameObject();
    const Vector3 camPos = mainCamTransform ? mainCamTransform->position() : Vector3::zero();

    // One bullet at a time: further pellets of the shot (or shots while it flies) land on a victim
    // that is already frozen and waiting for it.
    if (BulletMover::InFlight()) return;

    BulletMover* mover = bulletPrefab ? bulletPrefab->GetComponent<BulletMover>() : nullptr;
    if (!bulletPrefab || !bulletPos || !mover) {
        if (!reportedNoBulletPrefab_) {
            reportedNoBulletPrefab_ = true;
            SetUpError(!bulletPrefab ? "no bulletPrefab set; the last enemy is killed without the final-kill bullet"
                       : !bulletPos  ? "no bulletPos set; the last enemy is killed without the final-kill bullet"
                                     : "bulletPrefab carries no BulletMover; the last enemy is killed without it");
        }
        // Without the bullet the level could never end: kill at once instead.
        const kit::Damage kill =
            kit::Damage::From(kHeadShotDamage, direction, camPos, myTransform, kit::DamageKind::Bullet, true);
        if (packages::PathMover* path = obj.GetComponentInParent<packages::PathMover>()) KillPathEnemy(*path, obj, kill);
        else if (auto* health = kit::FindReceivers(obj).Above<kit::CharacterHealth>()) health->TakeDamage(kill);
        return;
    }

    const bool head = collider->CompareTag("Head");
    const bool flesh = collider->CompareTag("Flesh");
    if (variant == KillBulletVariant::Path || obj.GetComponentInParent<packages::PathMover>()) {
        FreezePathEnemy(obj);
        if (variant == KillBulletVariant::Path) {
            engine::Animation* anim = head    ? obj.GetComponentInParent<engine::Animation>()
                                      : flesh ? obj.GetComponentInChildren<engine::Animation>(true)
                                              : nullptr;
            if (anim) anim->Stop();
        }
    } else if (head) {
        if (engine::Animation* anim = obj.GetComponentInParent<engine::Animation>()) anim->Stop();
        StopAgentIfActive(obj.GetComponentInParent<kit::NpcBrain>());
        if (kit::NavAgent* agent = obj.GetComponentInParent<kit::NavAgent>()) agent->SetEnabled(false);
    } else if (flesh) {
        if (kit::NavAgent* agent = obj.GetComponent<kit::NavAgent>()) agent->SetEnabled(false);
        StopAgentIfActive(obj.GetComponentInParent<kit::NpcBrain>());
        if (engine::Animation* anim = obj.GetComponentInChildren<engine::Animation>(true)) anim->Stop();
    }

    GameObject* bullet = engine::Instantiate(*bulletPrefab, bulletPos->position(), engine::Quaternion::identity());
    if (SceneUIManager::instance && SceneUIManager::instance->playerUi)
        SceneUIManager::instance->playerUi->SetActive(false);
    if (bullet) {
        if (BulletMover* flying = bullet->GetComponent<BulletMover>()) {
            packages::PathMover* path = obj.GetComponentInParent<packages::PathMover>();
            kit::CharacterHealth* health = path ? nullptr : kit::FindReceivers(obj).Above<kit::CharacterHealth>();
            flying->victim = path ? &path->gameObject() : health ? &health->gameObject() : &obj;
            flying->BulletFired(hit.point);
        }
    }
    Constants::headShotDetect = true;
}

} // namespace game
