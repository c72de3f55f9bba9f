/*
 * Moves an enemy from walking to running once Constants::fired is set, makes it stop and shoot
 * when Attack is called, and replaces it with a ragdoll when it dies. Attack hands the return to
 * running to ResumeRoutine, which acts after a timed wait. Damage arrives through TakeDamage and
 * leads to Die, which tells the spawner, counts the kill, throws the ragdoll and destroys the
 * object. The flag dying_ is set at the start of Die and turns away both a repeated death and a
 * late attack.
 */
#include "enemies/EnemyAi.h"

#include "core/Constants.h"
#include "enemies/EnemiesHandler.h"
#include "mission/KillRule.h"
#include "platform/engine/Animation.h"
#include "platform/engine/Codecs.h"
#include "platform/engine/Collider.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Random.h"
#include "platform/engine/Rigidbody.h"
#include "platform/engine/render/Renderer.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/Projectile.h"
#include "platform/packages/PathMover.h"

namespace game {

using engine::Debug;
using engine::Vector3;

ENGINE_REGISTER(EnemyAi) {
    c.field("anim", &EnemyAi::anim, "null; Animation with clips \"walk\", \"run\", \"shoot\"")
        .field("player", &EnemyAi::player, "null; set at start to the object named \"FPS Player\"")
        .field("muzzleFlash", &EnemyAi::muzzleFlash, "null; Renderer whose object shows while firing")
        .field("dead", &EnemyAi::dead, "null; run-time state: the ragdoll spawned at death")
        .field("deadReplacement", &EnemyAi::deadReplacement, "null; ragdoll template, {\"asset\": \"prefabs/x.json\"}")
        .field("explosionCheck", &EnemyAi::explosionCheck, "true; throw the whole ragdoll, else push the chest")
        .field("damagePower", &EnemyAi::damagePower, "10; hit points per attack")
        .field("once", &EnemyAi::once, "false; run-time state: the switch to running happened")
        .op("Attack", &EnemyAi::Attack)
        .op("Die", &EnemyAi::Die);
}

namespace {
constexpr float kRunSpeed = 3;       // after the player's first shot
constexpr float kResumeSpeed = 2;    // after each stop to fire
constexpr float kStopSeconds = 2;    // standing to fire
constexpr float kBlastDepth = 2.5f;  // the ragdoll is thrown away from this far below the player
constexpr float kChestPush = 10;
} // namespace

packages::PathMover* EnemyAi::Mover() {
    packages::PathMover* m = GetComponent<packages::PathMover>();
    if (!m) Report(reportedNoMover_, "no PathMover on the enemy; it cannot stop or run");
    return m;
}

void EnemyAi::Play(const char* clip) {
    if (anim) anim->Play(clip);
    else Report(reportedNoAnim_, "no anim (Animation) set; clips are not played");
}

// The caller passes the flag that belongs to the problem, so each flag silences its own message.
// Start and Die share reportedNoPlayer_, so a player found missing at start is not reported again
// at death.
void EnemyAi::Report(bool& reported, const char* what) {
    if (reported) return;
    reported = true;
    Debug::LogError("EnemyAi on " + gameObject().path() + ": " + what);
}

void EnemyAi::Start() {
    Play("walk");
    player = engine::GameObject::Find("FPS Player");
    if (!player) Report(reportedNoPlayer_, "no object named \"FPS Player\"; the enemy cannot hit or be thrown from it");
}

// The flag is set even when no mover is found, so the switch is tried on one frame only and the
// clip still changes.
void EnemyAi::LateUpdate() {
    if (!Constants::fired || once) return;
    once = true;
    if (packages::PathMover* m = Mover()) m->ChangeSpeed(kRunSpeed);
    Play("run");
}

void EnemyAi::Attack() {
    if (!Constants::fired || dying_) return;
    StartCoroutine("ResumeRoutine", ResumeRoutine(kStopSeconds));
    if (packages::PathMover* m = Mover()) m->Pause(0);
    Play("shoot");
    if (player) {
        // Full look rotation, pitch included: the enemy leans toward a player above or below it.
        const Vector3 to = player->transform().position() - transform().position();
        // A direction can't be taken from a vector of almost no length, so an enemy within about a
        // millionth of a unit of the player keeps its rotation.
        if (to.sqrMagnitude() > 1e-12f) transform().SetRotation(engine::Quaternion::LookRotation(to));
    }
    if (muzzleFlash) muzzleFlash->gameObject().SetActive(true);
    if (!player) return;
    // Direct hit first: the lean collider takes its copy of the same attack as already paid.
    const kit::Receivers found = kit::FindReceivers(*player);
    const Vector3 at = transform().position();
    const kit::Damage hit = kit::Damage::From(damagePower, (player->transform().position() - at).normalized(), at,
                                              &transform(), kit::DamageKind::Bullet, false);
    if (kit::DamageReceiver* pc = found.On(kit::ReceiverRole::Player)) pc->TakeDamage(hit);
    else Report(reportedNoCharacter_, "the player has no PlayerCharacter; attacks do no damage");
    // A player without a lean receiver is accepted silently, unlike one without the main receiver,
    // which is reported.
    if (kit::DamageReceiver* lean = found.On(kit::ReceiverRole::Lean)) lean->TakeDamage(hit);
}

engine::Routine EnemyAi::ResumeRoutine(float seconds) {
    co_await engine::Wait{seconds};
    if (packages::PathMover* m = Mover()) {
        m->Resume();
        // Slower than the first run: an enemy moving at 3 goes on at 2 after a stop, though the
        // clip is "run" in both cases.
        m->ChangeSpeed(kResumeSpeed);
    }
    Play("run");
    if (muzzleFlash) muzzleFlash->gameObject().SetActive(false);
}

void EnemyAi::Die() {
    // Two hits in one frame (or a hit and a blast) both call this before the object is gone; the
    // kill must count once.
    if (dying_) return;
    dying_ = true;

    // Runs before the dying enemy is removed, so the spawner's count of the living includes it.
    if (EnemiesHandler::instance) EnemiesHandler::instance->InstantiateEnemy();

    CountKill(KillSource::PathEnemy);

    const Vector3 at = transform().position();
    if (deadReplacement) {
        // Projectiles lodged in the enemy would be destroyed with it as its children, so they are
        // detached first, inactive ones included, and keep their world position. Clearing
        // isKinematic lets physics move them, and clearing isTrigger lets them rest on surfaces
        // instead of passing through.
        for (kit::Projectile* p : gameObject().GetComponentsInChildren<kit::Projectile>(true)) {
            p->transform().SetParent(nullptr, true);
            if (auto* body = p->GetComponent<engine::Rigidbody>()) body->isKinematic = false;
            if (auto* box = p->GetComponent<engine::BoxCollider>()) box->isTrigger = false;
            p->gameObject().tag = "Usable";
            p->falling = true;
        }
        engine::GameObject* body = engine::Instantiate(deadReplacement->gameObject(), at, transform().rotation());
        dead = &body->transform();
    } else {
        Report(reportedNoReplacement_, "no deadReplacement set; it dies without a ragdoll");
    }

    if (dead && player) {
        const Vector3 playerAt = player->transform().position();
        for (engine::Rigidbody* rb : dead->gameObject().GetComponentsInChildren<engine::Rigidbody>()) {
            if (explosionCheck) {
                const Vector3 from = playerAt + Vector3::up() * -kBlastDepth;
                // With the player at the origin and the enemy at (0, 0, 10), the push starts from
                // (0, -2.5, 0) and points along about (0, 0.24, 0.97), so the body is lifted as
                // well as thrown back. Strength is drawn anew for every rigidbody, which makes the
                // parts move unevenly. Distance only alters the angle, since the direction is
                // normalized.
                rb->AddForce((at - from).normalized() * engine::Random::Range(4.5f, 7.5f), engine::ForceMode::Impulse);
            } else if (rb->gameObject().name == "Chest") {
                // No lift here: with both at the same height the push is level, and its strength
                // is fixed at 10.
                rb->AddForce((at - playerAt).normalized() * kChestPush, engine::ForceMode::Impulse);
            }
        }
    } else if (dead) {
        Report(reportedNoPlayer_, "no player to throw the ragdoll away from; it drops where it stands");
    }

    // Removal waits for the end of the frame, which is why TakeDamage can still use this component
    // after Die returns.
    engine::Destroy(&gameObject());
}

// Only a blast is stopped by the disabled state; a bullet still reaches Die on a disabled enemy,
// where dying_ decides whether it counts. The mover is also looked for on parent objects, and
// finding none is not reported.
void EnemyAi::TakeDamage(const kit::Damage& damage) {
    if (damage.kind == kit::DamageKind::Blast && !enabled()) return;
    Die();
    if (auto* mover = GetComponentInParent<packages::PathMover>()) mover->Stop();
    SetEnabled(false);
}

} // namespace game
