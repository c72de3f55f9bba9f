// Hit resolution of one cast of a shot, and the launch of the final-kill bullet.
#include "core/Constants.h"
#include "enemies/EnemyAi.h"
#include "mission/SceneUIManager.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Time.h"
#include "platform/kit/BreakableProp.h"
#include "platform/kit/CharacterHealth.h"
#include "platform/kit/ExplosiveProp.h"
#include "platform/kit/FallingProp.h"
#include "platform/kit/HitZone.h"
#include "platform/kit/ImpactEffects.h"
#include "platform/kit/MineCharge.h"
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
    HitReceivers(hit, obj, directionArg, lastEnemy);

    if (isSecondCast) return;

    const Vector3 camPos = mainCamTransform ? mainCamTransform->position() : Vector3::zero();
    if (collider->CompareTag("Head")) {
        if (!lastEnemy) {
            if (SceneUIManager::instance) SceneUIManager::instance->HeadShot();
            if (obj.GetComponentInParent<packages::PathMover>()) {
                FreezePathEnemy(obj);
            } else if (kit::CharacterHealth* health = obj.GetComponentInParent<kit::CharacterHealth>()) {
                health->ApplyDamage(kHeadShotDamage, directionArg, camPos, myTransform, true, false);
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
    }
}

void WeaponBehavior::HitReceivers(const RaycastHit& hit, GameObject& obj, Vector3 directionArg, bool lastEnemy) {
    kit::PlayerCharacter* player = playerCharacterComponent.get();
    auto hitTime = [player] {
        if (player) player->UpdateHitTime();
    };
    const Vector3 camPos = mainCamTransform ? mainCamTransform->position() : Vector3::zero();
    const std::string& mode = Constants::modeSelected;
    const bool desert = mode == "Desert";
    const bool zombie = mode == "Zombie";

    switch (obj.layer) {
    case kCharacterLayer: {
        kit::CharacterHealth* health = obj.GetComponent<kit::CharacterHealth>();
        if (health && BrainEnabled(obj.GetComponent<kit::NpcBrain>())) {
            if (!lastEnemy || desert || zombie)
                health->ApplyDamage(damageAmt, directionArg, camPos, myTransform, true, false);
            else
                LaunchFinalKillBullet(hit, KillBulletVariant::Character);
            hitTime();
        }
        if (kit::HitZone* zone = obj.GetComponent<kit::HitZone>();
            zone && BrainEnabled(obj.GetComponentInParent<kit::NpcBrain>())) {
            zone->ApplyDamage(damageAmt, directionArg, camPos, myTransform, true, false);
            hitTime();
        }
        if (packages::PathMover* mover = obj.GetComponentInParent<packages::PathMover>()) {
            if (!lastEnemy || desert) {
                mover->Stop();
                if (EnemyAi* ai = obj.GetComponentInParent<EnemyAi>()) {
                    ai->Die();
                    ai->SetEnabled(false);
                }
            } else {
                LaunchFinalKillBullet(hit, KillBulletVariant::Path);
            }
        }
        break;
    }
    case kBreakableLayer:
        if (kit::BreakableProp* prop = obj.GetComponent<kit::BreakableProp>()) {
            prop->ApplyDamage(damageAmt);
            hitTime();
        }
        break;
    case kPropLayer:
        if (kit::FallingProp* falling = obj.GetComponent<kit::FallingProp>()) {
            falling->ApplyDamage(damageAmt);
            hitTime();
        }
        if (kit::BreakableProp* prop = obj.GetComponent<kit::BreakableProp>()) {
            prop->ApplyDamage(damageAmt);
            hitTime();
        } else if (kit::ExplosiveProp* explosive = obj.GetComponent<kit::ExplosiveProp>()) {
            explosive->ApplyDamage(damageAmt);
            hitTime();
        } else if (kit::MineCharge* mine = obj.GetComponent<kit::MineCharge>()) {
            mine->ApplyDamage(damageAmt);
            hitTime();
        }
        break;
    default:
        break;
    }
}

void WeaponBehavior::LaunchFinalKillBullet(const RaycastHit& hit, KillBulletVariant variant) {
    engine::Collider* collider = hit.collider.get();
    GameObject& obj = collider->gameObject();
    const Vector3 camPos = mainCamTransform ? mainCamTransform->position() : Vector3::zero();

    // One bullet per kill: further pellets of the shot (or shots while it flies) land on a victim
    // that is already frozen and waiting for it.
    if (Constants::headShotDetect) return;

    BulletMover* mover = bulletPrefab ? bulletPrefab->GetComponent<BulletMover>() : nullptr;
    if (!bulletPrefab || !bulletPos || !mover) {
        if (!reportedNoBulletPrefab_) {
            reportedNoBulletPrefab_ = true;
            SetUpError(!bulletPrefab ? "no bulletPrefab set; the last enemy is killed without the final-kill bullet"
                       : !bulletPos  ? "no bulletPos set; the last enemy is killed without the final-kill bullet"
                                     : "bulletPrefab carries no BulletMover; the last enemy is killed without it");
        }
        // Without the bullet the level could never end: kill at once instead.
        if (packages::PathMover* path = obj.GetComponentInParent<packages::PathMover>()) {
            path->Stop();
            if (EnemyAi* ai = obj.GetComponentInParent<EnemyAi>()) {
                ai->Die();
                ai->SetEnabled(false);
            }
        } else if (kit::CharacterHealth* health = obj.GetComponentInParent<kit::CharacterHealth>()) {
            health->ApplyDamage(kHeadShotDamage, direction, camPos, myTransform, true, false);
        }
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
    if (bullet)
        if (BulletMover* flying = bullet->GetComponent<BulletMover>()) flying->BulletFired(hit.point);
    Constants::headShotDetect = true;
}

} // namespace game
