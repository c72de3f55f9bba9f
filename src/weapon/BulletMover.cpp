#include "weapon/BulletMover.h"

#include "core/Constants.h"
#include "enemies/EnemyAi.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Codecs.h"
#include "platform/engine/Debug.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Time.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/render/Camera.h"
#include "platform/kit/CharacterHealth.h"
#include "platform/kit/Damage.h"
#include "platform/packages/PathMover.h"

namespace game {

using engine::Vector3;

ENGINE_REGISTER(BulletMover) {
    c.field("fire", &BulletMover::fire, "false; set by BulletFired")
        .field("targetPoint", &BulletMover::targetPoint, "(0, 0, 0); world point the bullet flies to")
        .field("distance", &BulletMover::distance, "5000; m to targetPoint, refreshed every frame")
        .field("targetDistance", &BulletMover::targetDistance, "5; m to targetPoint at firing")
        .field("deathSound", &BulletMover::deathSound, "null; audio clip played at the strike")
        .field("blood", &BulletMover::blood, "null; template spawned at the strike for 0.5 s")
        .field("victim", &BulletMover::victim, "null; run-time state: the enemy it flies to")
        .field("flightTime", &BulletMover::flightTime, "0; run-time state: s since it was fired");
}

namespace {
constexpr float kCruiseSpeed = 10;    // m/s over the first half of the flight
constexpr float kFinalSpeed = 28;     // m/s over the second half
constexpr float kFinishDistance = 2;  // m: the bullet camera plays its finish from here
constexpr float kStrikeDamage = 1000;
constexpr float kBulletLinger = 2;    // s the bullet stays after the strike (its camera shows it)
constexpr float kBloodSeconds = 0.5f;
constexpr float kLateStrike = 3;      // s past its due arrival after which the bullet strikes at once

// s the flight takes: half the way at the cruise speed, half at the final speed.
float FlightSeconds(float distance) { return distance * 0.5f / kCruiseSpeed + distance * 0.5f / kFinalSpeed; }
} // namespace

bool BulletMover::UnderWay() { return Constants::headShotDetect; }

bool BulletMover::InFlight() { return flying_ && flying_->fire && !flying_->struck_; }

bool BulletMover::Carrying(const engine::GameObject& obj) {
    if (!InFlight() || !flying_->victim) return false;
    const engine::Transform& root = flying_->victim->transform();
    return &obj.transform() == &root || obj.transform().IsChildOf(root);
}

void BulletMover::BulletFired(Vector3 hitPoint) {
    fire = true;
    targetPoint = hitPoint;
    targetDistance = Vector3::Distance(transform().position(), hitPoint);
    flightTime = 0;
    flying_ = this;
}

void BulletMover::Update() {
    if (!fire) return;
    if (!struck_) {
        flightTime += engine::Time::deltaTime;
        if (victim) aimed_ = true;
        // A victim named at launch and gone since has lost the bullet its target.
        if ((aimed_ && !victim) || flightTime > FlightSeconds(targetDistance) + kLateStrike) {
            StrikeAtOnce();
            return;
        }
    }
    engine::Transform& t = transform();
    distance = Vector3::Distance(t.position(), targetPoint);
    const float speed = distance > targetDistance * 0.5f ? kCruiseSpeed : kFinalSpeed;
    t.SetPosition(Vector3::MoveTowards(t.position(), targetPoint, engine::Time::deltaTime * speed));
    if (Vector3::Distance(t.position(), targetPoint) > 1e-4f) t.LookAt(targetPoint);
    if (distance < kFinishDistance) {
        if (engine::Transform* cam = t.Find("Camera"))
            if (auto* animator = cam->GetComponent<engine::Animator>()) animator->SetBool("Finish", true);
    }
}

void BulletMover::OnTriggerEnter(engine::Collider& other) {
    if (!fire) return;  // a template or an unfired bullet strikes nothing
    engine::GameObject& obj = other.gameObject();
    const bool body = other.CompareTag("Flesh") || other.CompareTag("Head");
    const engine::Camera* cam = engine::Camera::main();
    const Vector3 camPos = cam ? cam->transform().position() : Vector3::zero();
    // The receiver takes the target point where it expects an attack direction.
    const kit::Damage strike =
        kit::Damage::From(kStrikeDamage, targetPoint, camPos, &transform(), kit::DamageKind::Bullet, true);
    const kit::Receivers found = kit::FindReceivers(obj);
    if (packages::PathMover* mover = obj.GetComponentInParent<packages::PathMover>()) {
        mover->Stop();
        if (EnemyAi* ai = found.Above<EnemyAi>()) ai->TakeDamage(strike);
        if (body) Strike();
        return;
    }
    engine::Debug::Log(obj.name);
    if (!body) return;
    if (struck_) return;
    if (auto* health = found.Above<kit::CharacterHealth>()) health->TakeDamage(strike);
    Strike();
}

void BulletMover::StrikeAtOnce() {
    // The victim is killed as the strike would kill it; one already gone has been counted.
    if (engine::GameObject* body = victim.get()) {
        const engine::Camera* cam = engine::Camera::main();
        const kit::Damage strike = kit::Damage::From(kStrikeDamage, targetPoint, cam ? cam->transform().position()
                                                                                    : Vector3::zero(),
                                                     &transform(), kit::DamageKind::Bullet, true);
        const kit::Receivers found = kit::FindReceivers(*body);
        if (packages::PathMover* mover = body->GetComponentInParent<packages::PathMover>()) {
            mover->Stop();
            if (EnemyAi* ai = found.Above<EnemyAi>()) ai->TakeDamage(strike);
        } else if (auto* health = found.Above<kit::CharacterHealth>()) {
            health->TakeDamage(strike);
        }
    }
    Strike();
}

void BulletMover::Strike() {
    // A body has several colliders; the bullet strikes once.
    if (struck_) return;
    struck_ = true;
    engine::Transform& t = transform();
    if (t.childCount() > 0) t.GetChild(0)->gameObject().SetActive(false);
    if (engine::Transform* laser = t.Find("Laser")) laser->gameObject().SetActive(false);
    engine::Destroy(&gameObject(), kBulletLinger);
    const bool soundOn = engine::PlayerPrefs::GetInt(Constants::soundPref, 0) == 1;
    if (auto* source = GetComponent<engine::AudioSource>(); source && deathSound && soundOn)
        source->PlayOneShot(deathSound);
    if (blood) {
        if (engine::GameObject* b = engine::Instantiate(*blood, t.position(), t.rotation()))
            engine::Destroy(b, kBloodSeconds);
    }
}

} // namespace game
