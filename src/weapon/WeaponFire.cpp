// The fire gate, the shot clock on the audio clock, the shot sound and the shot routine.
#include "core/Constants.h"
#include "input/SmoothMouseLook.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "platform/engine/audio/AudioMixer.h"
#include "platform/engine/render/Camera.h"
#include "platform/kit/AimRig.h"
#include "platform/kit/BodyModel.h"
#include "platform/kit/CameraRig.h"
#include "platform/kit/ImpactEffects.h"
#include "platform/kit/NpcBrain.h"
#include "platform/kit/ObjectPool.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/PlayerMotor.h"
#include "platform/kit/Projectile.h"
#include "platform/kit/TimedGrenade.h"
#include "platform/kit/WeaponInventory.h"
#include "weapon/WeaponBehavior.h"

namespace game {

using engine::Physics;
using engine::RaycastHit;
using engine::Vector3;

// Takes a shot attempt through the gate, then the shot clock, then the sound and the commit. A
// test that fails before the commit returns with no round spent, so a later call can simply try
// again.
void WeaponBehavior::Fire() {
    // Before any test: even a refused shot alerts the enemies.
    Constants::fired = true;
    if (!mainCamTransform || !playerObj) return;  // set-up failed and said why

    kit::PlayerMotor* motor = playerMotorComponent.get();
    kit::CameraRig* rig = cameraRigComponent.get();
    kit::AimRig* aim = aimRigComponent.get();
    kit::WeaponInventory* inventory = weaponInventoryComponent.get();
    const float now = engine::Time::time;
    const bool reloading = aim && aim->reloading;
    const bool stepLoaded = bulletsPerClip != bulletsToReload;

    // The gate.
    if (!meleeActive && ((bulletsLeft <= 0 && doReload) || (!doReload && ammo <= 0) || (semiAuto && semiState)))
        return;
    // There is no melee exemption here: a rotating rig refuses an offhand blow too.
    if (rig && rig->rotating) return;
    if (motor && motor->holdingBreath && !meleeActive && !(fireableUnderwater && !motor->lowerGunForSwim)) {
        // Limits the dry click to one per trigger pull; TriggerWithoutShot sets cantFireState
        // again on release.
        if (cantFireState) {
            PlayOtherClip(noammoSnd);
            waterFireState = true;
            cantFireState = false;
        }
        return;
    }
    // A clip weapon with doReload stops here in mid-reload. A step-loaded one passes with rounds
    // in it while idle, or by breaking its reload off.
    if ((stepLoaded || reloading) && !meleeActive && (doReload || ammo <= 0)) {
        const bool passAtOnce = !reloading && stepLoaded && bulletsLeft > 0;
        // A step-loaded reload may be broken off once two steps are in and the last step has run out.
        const bool breakReload = reloading && stepLoaded && bulletsLeft >= 2 * bulletsToReload &&
                                 now > reloadEndTime + reloadTime;
        if (!passAtOnce && !breakReload) return;
    }
    if (!((canShoot && !(inventory && inventory->switching)) || doReleaseFire || meleeActive)) return;
    // Raise stamps recoveryTime when the weapon comes back up from the lowered pose, so this holds
    // fire for recoveryTimeAmt afterwards.
    if (!(recoveryTime + recoveryTimeAmt < now || doReleaseFire || meleeActive)) return;
    // Unlike the two tests above, this one spares neither a release shot nor a blow.
    if (!(now > startTime + readyTimeAmt)) return;

    // The shot clock: the audio clock keeps automatic fire on an even grid whatever the frame rate.
    const double dsp = engine::AudioSettings::dspTime();
    // oldTime is the reading TriggerWithoutShot took while the trigger was up. An unchanged clock
    // is taken to mean that audio stands still, and game time takes over as the shot clock.
    if (dsp == oldTime) {
        time = now;
        if (!audioDisabled) {
            // Audio-clock stamps mean nothing on game time: a stamp of 500 would block a game time
            // of 100 for minutes. They are cleared once per stall, so later shots still pace each
            // other.
            nextFireTime = 0;
            lastFireTime = 0;
            audioDisabled = true;
        }
    } else {
        if (audioDisabled) {
            // The clock runs again: the stamps taken on game time during the stall move onto it, so
            // the cadence goes on instead of waiting out the time the clock stood still.
            const double shift = dsp - static_cast<double>(now);
            // With the audio clock at 130 and game time at 100 the shift is 30, and a stamp of
            // 99.9 becomes 129.9.
            lastFireTime += shift;
            nextFireTime += shift;
        }
        audioDisabled = false;
        time = dsp;
    }
    // lastFireTime is a scheduled time and may still lie ahead. At a fireRate of 0.1, a shot
    // scheduled for 10.00 blocks the next until 10.08, however generous schedulingTime is.
    if (time < lastFireTime + static_cast<double>(0.8f * fireRate)) return;
    // After a long enough pause the grid restarts at the present. Otherwise nextFireTime would lag
    // behind, and successive calls could each fire until it caught up.
    if (time > lastFireTime + firingPauseMinimumTime) nextFireTime = time;
    // The audio clock does not slow down with the time scale, so in slow motion game time has to
    // enforce the spacing.
    if (engine::Time::timeScale < 1 && now < shootStartTime + fireRate) return;
    // Accepts the shot up to schedulingTime early, so the sound can be queued before the moment it
    // is due.
    if (!(time > nextFireTime - schedulingTime)) return;

    // The shot sound.
    firePitch = engine::Random::Range(0.96f, 1.0f);
    if (meleeActive) {
        if (firefx) {
            firefx->clip = meleeSnd;
            if (SoundOn() && meleeSnd) firefx->PlayOneShot(meleeSnd, fireVol);
        }
        silentShots = true;
    } else {
        if (engine::Time::timeScale == 1) {
            PlayerAltAutoFireSources(nextFireTime);
        } else if (firefx) {
            firefx->clip = fireSnd;
            if (SoundOn() && fireSnd) firefx->PlayOneShot(fireSnd, fireVol);
        }
        silentShots = initialSilentShots;
    }

    // The commit.
    lastFireTime = nextFireTime;
    // Steps from the due time, not from now: at a fireRate of 0.1, a shot due at 10.0 and
    // committed at 10.02 leaves the next at 10.1, so frame delays do not add up.
    nextFireTime = nextFireTime + fireRate;
    if (stepLoaded) {
        // A shot drops the step reload's progress. A stamp of -16 lies before the start of game
        // time, so waits shorter than 16 s measured from it already count as over.
        reloadStartTime = reloadEndTime = reloadLastStartTime = -16;
        bulletsReloaded = 0;
    }
    StopCoroutine("FireOneShot");
    const bool gunShot = meleeSwingDelay == 0 && !meleeActive;
    if (gunShot) {
        // A gun shot's routine never waits, so it runs to its end right here; doing it without a
        // coroutine frame keeps automatic fire free of allocations.
        hitCount = 0;
        // The same steps as the gun branch of FireOneShot; a change to one belongs in the other.
        BeginGunShot();
        CastPellets();
    } else {
        StartCoroutine("FireOneShot", FireOneShot());
    }
    StopCoroutine("Reload");
    if (aim) aim->reloading = false;
    if (otherfx) otherfx->clip = nullptr;
    if (gunShot) {
        // Must come before MuzzFlash, which compares the count with barrelSmokeShots.
        ++bulletsJustFired;
        // The kit's NPCs within earshot hear it.
        if (engine::GameObject* shooter = playerObj.get())
            kit::NpcBrain::HearShot(shooter->transform().position(), shotNoise);
        if (!(rig && rig->thirdPersonActive)) MuzzFlash();
        if (spawnShell) StartCoroutine("SpawnShell", SpawnShell());
    }
    if (motor && motor->holdingObject) return;
    shootStartTime = now;
    shooting = true;
    doReleaseFire = false;
}

// Two sources take turns, so scheduling one shot does not cut off the sound of the shot before it.
void WeaponBehavior::PlayerAltAutoFireSources(double playTime) {
    if (firefx) firefx->clip = fireSnd;
    if (autoFireAsource2) autoFireAsource2->clip = fireSnd;
    engine::AudioSource* source = curAutofireAsource ? autoFireAsource1.get() : autoFireAsource2.get();
    if (source) {
        source->volume = fireVol;
        if (SoundOn()) source->PlayScheduled(playTime);
    }
    curAutofireAsource = !curAutofireAsource;
}

// Serves melee weapons and offhand blows, whose hit lands some time after the swing starts. Fire
// stops the running one before starting another, so an unfinished blow is dropped.
engine::Routine WeaponBehavior::FireOneShot() {
    if (meleeActive && playerMotorComponent && playerMotorComponent->sprintActive) co_await engine::Wait{0.15};
    hitCount = 0;
    if (meleeSwingDelay != 0 || meleeActive) {
        const float delay = meleeActive ? offhandMeleeDelay : meleeSwingDelay;
        PlaySwing();
        co_await engine::Wait{delay};
    } else {
        BeginGunShot();
    }
    // The rig may have gone during the waits, and CastPellets uses both references unchecked.
    if (!mainCamTransform || !playerObj) co_return;
    CastPellets();
}

void WeaponBehavior::PlaySwing() {
    engine::Animation* cam = CameraAnimationComponent.get();
    engine::Animation* weapon = WeaponAnimationComponent.get();
    auto play = [](engine::Animation* anim, const char* clip, float speed, float fade) {
        if (!anim) return;
        anim->Rewind(clip);
        if (engine::AnimationState* s = anim->GetState(clip)) s->speed = speed;
        anim->CrossFade(clip, fade, engine::PlayMode::StopSameLayer);
    };
    const bool canBackstab = playerCharacterComponent && playerCharacterComponent->canBackstab;
    // Swings alternate left and right through swingSide. canBackstab forces the right swing, and
    // an offhand blow leaves swingSide untouched, so the alternation resumes where it stopped.
    if ((!swingSide && !canBackstab) || meleeActive) {
        play(cam, "CameraMeleeSwingLeft", 1.6f, 0.35f);
        if (!meleeActive) {
            play(weapon, "MeleeSwingLeft", fireAnimSpeed, 0.1f);
            swingSide = true;
        } else if (weapon && weapon->GetClip("Melee")) {
            play(weapon, "Melee", meleeAnimSpeed, 0.1f);
        }
    } else {
        play(cam, "CameraMeleeSwingRight", 1.7f, 0.35f);
        play(weapon, "MeleeSwingRight", fireAnimSpeed, 0.1f);
        swingSide = false;
    }
}

void WeaponBehavior::BeginGunShot() {
    if (useWeaponKick) {
        if (engine::Animation* wa = WeaponAnimationComponent.get(); wa && wa->GetClip("Fire")) {
            wa->Rewind("Fire");
            if (engine::AnimationState* s = wa->GetState("Fire")) s->speed = fireAnimSpeed;
            wa->CrossFade("Fire", fireAnimFadeSpeed, engine::PlayMode::StopSameLayer);
        }
        WeaponKick();
    }
    // Weapons with doReload spend from the clip, others straight from ammo; Fire's gate has tested
    // the same counter for a gun shot.
    if (doReload) --bulletsLeft;
    else --ammo;
    if (burstFire) ++burstShotsFired;
}

// Sends each pellet down at most one path: hitscan, blow or pooled projectile. The direction and
// lookDirection set here are members that those methods read, so they must be set before the call.
void WeaponBehavior::CastPellets() {
    const engine::Transform& cam = *mainCamTransform;
    const bool thirdPerson = cameraRigComponent && cameraRigComponent->thirdPersonActive;
    for (float pellet = 0; pellet < projectileCount; pellet += 1) {
        direction = SprayDirection();

        // Aim point: what the view centre (with this pellet's spread) rests on, seen from the chest.
        const engine::Transform& player = playerObj->transform();
        const Vector3 chest = player.position() + player.up() * 0.8f;
        const Vector3 camPos = cam.position();
        const Vector3 aimDir = cam.forward() + direction;
        // The ray starts level with the chest: with the camera 3 units behind the player, it
        // begins 3 units ahead of the camera, so things in between cannot become the target.
        const Vector3 start = camPos + cam.forward() * Vector3::Distance(camPos, chest);
        RaycastHit aimHit;
        const Vector3 target =
            Physics::Raycast(start, aimDir, aimHit, range, bulletMask) ? aimHit.point : camPos + aimDir * 20.0f;
        lookDirection = (target - chest).normalized();

        const bool melee = (projectilePoolIndex == 0 && meleeActive) || meleeSwingDelay != 0;
        if (projectilePoolIndex == 0 && !meleeActive && meleeSwingDelay == 0) {
            HitscanPellet(thirdPerson, chest);
        } else if (melee) {
            if (!MeleePellet(thirdPerson)) return;
        } else if (projectilePoolIndex != 0 && !meleeActive) {
            ProjectilePellet(thirdPerson);
        }
        if (!mainCamTransform || !playerObj) return;  // a hit ended the scene's rig
    }
}

void WeaponBehavior::HitscanPellet(bool thirdPerson, Vector3 chestPoint) {
    const engine::Transform& cam = *mainCamTransform;
    const Vector3 camPos = cam.position();
    const bool dzAiming = MouseLookComponent && MouseLookComponent->dzAiming;
    RaycastHit hit;
    Vector3 castFrom = chestPoint, castDir = lookDirection, hitDir = lookDirection;
    if (!thirdPerson) {
        castFrom = camPos;
        castDir = dzAiming ? weaponLookDirection + direction : direction;
        hitDir = weaponLookDirection + direction;
    }
    if (Physics::Raycast(castFrom, castDir, hit, range, bulletMask)) {
        HitObject(hit, hitDir, false);
        engine::Transform* surface = hit.transform();
        if (surface && surface->CompareTag("Water")) {
            // The first hit was the surface; a second cast from there on liquidMask finds what
            // lies beneath, so one bullet can strike both.
            RaycastHit under;
            if (Physics::Raycast(hit.point, direction, under, range, liquidMask)) HitObject(under, hitDir, true);
        }
    }

    // mainCamTransform is tested again because HitObject may have ended the rig, and cam is used
    // below.
    if (!useTracers || !impactEffectsComponent || !mainCamTransform) return;
    if (thirdPerson) {
        kit::BodyModel* body = bodyModelComponent.get();
        if (!body || !body->weaponMesh) return;
        const engine::Transform& mesh = *body->weaponMesh;
        impactEffectsComponent->BulletTracers(lookDirection, mesh.position() + mesh.up() * 0.2f, tracerDistTp, 0, true);
    } else {
        const Vector3 startPos = camPos + cam.right() * tracerOffset.x + cam.up() * tracerOffset.y +
                                 cam.forward() * smokeForward + weaponLookDirection * tracerOffset.z;
        impactEffectsComponent->BulletTracers(weaponLookDirection + direction, startPos, tracerDist, tracerSwimDist,
                                              true);
    }
}

bool WeaponBehavior::MeleePellet(bool thirdPerson) {
    const engine::Transform& cam = *mainCamTransform;
    const Vector3 camPos = cam.position();
    kit::PlayerMotor* motor = playerMotorComponent.get();
    const float heightMod = motor ? motor->playerHeightMod : 0;
    rangeAmt = meleeActive ? offhandMeleeRange : range;
    const float radius = capsule ? capsule->radius * 0.3f : 0;
    RaycastHit hit;
    if (thirdPerson) {
        // Makes up for the camera's distance behind the player. A range of 2, a zoomDistance of 3
        // and a heightMod of 1 give the sphere 6 units; the thin ray, tried only when the sphere
        // finds nothing, gets 5.
        const float zoomDistance = cameraRigComponent ? cameraRigComponent->zoomDistance : 0;
        if (Physics::SphereCast(camPos, radius, cam.forward(), hit, rangeAmt + zoomDistance + rangeAmt * heightMod * 0.5f,
                                bulletMask) ||
            Physics::Raycast(camPos, cam.forward(), hit, rangeAmt + zoomDistance, bulletMask))
            HitObject(hit, cam.forward(), false);
    } else {
        const Vector3 dir = weaponLookDirection + direction;
        if (Physics::SphereCast(camPos, radius, dir, hit, rangeAmt + rangeAmt * heightMod * 0.5f, bulletMask) ||
            Physics::Raycast(camPos, dir, hit, rangeAmt, bulletMask))
            HitObject(hit, direction, false);
    }
    // One offhand blow, whatever the pellet count.
    return !meleeActive;
}

void WeaponBehavior::ProjectilePellet(bool thirdPerson) {
    kit::ObjectPool* pool = kit::ObjectPool::instance;
    if (!pool) {
        if (!reportedNoPool_) SetUpError("no ObjectPool in the scene; projectiles are not launched");
        reportedNoPool_ = true;
        return;
    }
    const engine::Transform& cam = *mainCamTransform;
    const bool dzAiming = MouseLookComponent && MouseLookComponent->dzAiming;
    const float s = dzAiming ? 0.5f : projSpawnForward;
    Vector3 pos;
    engine::Quaternion rot;
    if (thirdPerson) {
        const engine::Transform& player = playerObj->transform();
        pos = player.position() + player.forward() * s + player.up() * 0.8f;
        rot = player.rotation();
    } else {
        pos = cam.position() + cam.forward() * s;
        rot = cam.rotation();
    }
    engine::GameObject* spawned = pool->Spawn(projectilePoolIndex, pos, rot);
    projectile = spawned;
    if (!spawned) return;
    kit::PlayerMotor* motor = playerMotorComponent.get();
    if (engine::Collider* col = spawned->GetComponent<engine::Collider>(); col && motor && motor->capsule)
        Physics::IgnoreCollision(*col, *motor->capsule);

    if (kit::Projectile* p = spawned->GetComponent<kit::Projectile>()) {
        // Runs before the values below are set, so it cannot overwrite this shot's damage and
        // speed factors.
        p->InitializeProjectile();
        p->damageAdd = fireHoldMult * p->damageAddBase;
        // projectileForce × fireHoldMult / projectileForce, without the 0/0 of a weapon with no force.
        p->velFactor = fireHoldMult;
        p->objectPoolIndex = projectilePoolIndex;
        const engine::Camera* camera = cam.GetComponent<engine::Camera>();
        const bool nearClip = camera && camera->nearClipPlane < 0.1f;
        p->visibleDelay = ((nearClip || thirdPerson) && !dzAiming) ? 0.2f : 0.0f;
    }

    projBody = spawned->GetComponent<engine::Rigidbody>();
    // With a force of 20, a minimum of 5 and a fireHoldMult of 0.5, the throw gets 20 × 0.5 + 5 =
    // 15.
    const float f = pullProjectileForce ? projectileForce * fireHoldMult + minimumProjForce : projectileForce;
    projectileForceAmt = f;
    if (engine::Rigidbody* body = projBody.get()) {
        // A pooled body may keep the motion of its last flight, and the impulse adds to whatever
        // velocity is there.
        body->SetVelocity(Vector3::zero());
        body->SetAngularVelocity(Vector3::zero());
        body->AddForce((thirdPerson ? lookDirection : direction) * f, engine::ForceMode::Impulse);
        if (projRotUp > 0 || projRotSide > 0) {
            body->maxAngularVelocity = 10;
            body->AddRelativeTorque(Vector3::up() * engine::Random::Range(projRotSide, 1.5f * projRotSide));
            body->AddRelativeTorque(Vector3::right() * engine::Random::Range(projRotUp, 1.5f * projRotUp));
        }
    }
    // Holding longer shortens the fuse: a fuseTime of 4 becomes 2.2 at a fireHoldMult of 0.5 and
    // 0.2 at 1.
    if (kit::TimedGrenade* g = spawned->GetComponent<kit::TimedGrenade>())
        g->fuseTime = fuseTime * (1 - fireHoldMult) + 0.2f;
    // Cleared last, since the damage, force and fuse above all read the hold.
    fireHoldTimer = 0;
    fireHoldMult = 0;
}

} // namespace game
