#pragma once
// The player's weapon: one component per weapon object under the weapon holder, carrying the whole
// weapon definition (designer settings), the rig references it caches at scene start, and the
// run-time state of the frame update, the shot, the hit and the reload. It is the kit's weapon
// (kit::Weapon holds the inventory, scope and shell settings the kit reads). Its operations are
// split into files by concern: WeaponSetup.cpp (scene start, selection, pull cancel),
// WeaponFrame.cpp (the frame update), WeaponTrigger.cpp (its trigger half), WeaponLateUpdate.cpp
// (scope view, aim test, roll), WeaponFire.cpp (the fire gate, shot clock, shot sound and the shot
// routine), WeaponHit.cpp (hit resolution and the final-kill bullet), WeaponSpread.cpp (spread and
// kick), WeaponEffects.cpp (muzzle flash, smoke, shells), WeaponReload.cpp (reload), and
// WeaponRegistration.cpp (fields and operations by name).
#include <memory>
#include <string_view>
#include <vector>

#include "platform/engine/Animation.h"
#include "platform/engine/Collider.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Rigidbody.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Transform.h"
#include "platform/engine/audio/AudioClip.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/render/Light.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/render/ParticleSystem.h"
#include "platform/engine/render/Renderer.h"
#include "platform/kit/Weapon.h"

namespace kit {
class AimPivot;
class AimRig;
class AmmoReadout;
class BodyModel;
class CameraRig;
class ImpactEffects;
class PlayerCharacter;
class PlayerMotor;
class WeaponInventory;
}

namespace game {

class InputControl;
class SmoothMouseLook;

class WeaponBehavior : public kit::Weapon {
    ENGINE_COMPONENT(WeaponBehavior, kit::Weapon)
public:
    // Scene references and cached components
    engine::Ref<engine::GameObject> bulletPrefab{};
    engine::Ref<engine::Transform> bulletPos{};
    engine::Ref<engine::GameObject> playerObj{};
    engine::Ref<engine::GameObject> weaponObj{};
    engine::Ref<engine::GameObject> ammoGuiObj{};
    engine::Ref<kit::AmmoReadout> ammoReadout{};
    std::vector<engine::Ref<kit::AmmoReadout>> ammoReadouts{};
    engine::Ref<engine::Transform> mainCamTransform{};
    engine::Ref<kit::PlayerMotor> playerMotorComponent{};
    engine::Ref<kit::AimRig> aimRigComponent{};
    engine::Ref<kit::PlayerCharacter> playerCharacterComponent{};
    engine::Ref<InputControl> InputComponent{};
    engine::Ref<engine::GameObject> weaponDropObj{};
    engine::Ref<engine::GameObject> weaponMesh{};
    engine::Ref<engine::Animation> WeaponAnimationComponent{};
    engine::Ref<engine::Animation> CameraAnimationComponent{};

    // Inventory configuration
    bool droppable = true;
    bool addsToTotalWeaps = true;
    bool dropWillDupe = false;

    // Ammunition and damage
    int ammo = 150;
    int bulletsLeft = 0;
    int bulletsPerClip = 30;
    int bulletsToReload = 50;
    int maxAmmo = 999;
    int damage = 10;
    int force = 200;
    float range = 100;
    float fireRate = 0.097f;
    int projectileCount = 1;
    int hitCount{};

    // Projectiles and thrown weapons
    int projectilePoolIndex = 0;
    float projSpawnForward = 0.5f;
    engine::Ref<engine::GameObject> projectile{};
    engine::Ref<engine::Rigidbody> projBody{};
    float projectileForce = 0;
    bool pullProjectileForce = false;
    float minimumProjForce = 1.5f;
    float projectileForceAmt{};
    float projRotUp = 0;
    float projRotSide = 0;
    float fuseTime = 2;

    // Pull-and-release firing (bows, thrown grenades)
    bool fireOnRelease = false;
    bool fireOnReleaseState = false;
    bool doReleaseFire = false;
    bool doCamReleaseAnim1 = false;
    float CamReleaseAnim1speed = 1;
    bool doCamReleaseAnim2 = false;
    float CamReleaseAnim2speed = 1;
    bool doCamPullAnim1 = false;
    float CamPullAnim1speed = 1;
    bool doCamPullAnim2 = false;
    float CamPullAnim2speed = 1;
    bool useWeaponKick = true;
    float pullTime = 0.5f;
    float pullTimer = 0.5f;
    float releaseTime = 0.5f;
    float releaseTimer = 0.5f;
    float maxHoldTime = 3;
    float fireHoldTimer{};
    float fireHoldMult{};
    bool pullAnimState = false;
    bool releaseAnimState = false;

    // Fire modes and burst
    bool fireModeSelectable = false;
    bool semiAuto = false;
    bool burstFire = false;
    bool burstAndAuto = false;
    int burstShots = 3;
    bool burstState = false;
    int burstShotsFired{};
    bool burstHold = false;
    bool silentShots = false;
    bool fireableUnderwater = true;
    bool waterFireState = false;
    bool unarmed = false;
    bool doReload = true;
    bool nonReloadWeapon = false;

    // Melee
    bool swingSide = false;
    bool showAimingCrosshair = true;
    bool showZoomedCrosshair = false;
    float meleeSwingDelay = 0;
    bool offhandMeleeAttack = false;
    float meleeAttackTime = 0.3f;
    float offhandMeleeDelay = 0.15f;
    float offhandMeleeRange = 1.5f;
    float offhandMeleeDamage = 100;
    bool allowDownwardMelee = true;
    bool meleeIfNoAmmo = false;
    float lastMeleeTime{};
    bool meleeActive = false;

    // View-model poses and dead zones
    float weaponUnzoomXPosition = -0.02f;
    float weaponUnzoomYPosition = 0.0127f;
    float weaponUnzoomZPosition = 0;
    float weaponZoomXPosition = -0.07f;
    float weaponZoomYPosition = 0.032f;
    float weaponZoomZPosition = 0;
    float blockRoll = 30;
    float weaponBackstabXPosition = -0.07f;
    float weaponBackstabYPosition = 0.032f;
    float weaponBackstabZPosition = 0;
    float backstabRoll = 30;
    float weapRollAmt = 1;
    float crouchWalkYPosition = -0.01f;
    float weaponCrouchYPosition = -0.005f;
    float weaponWalkYPosition = -0.008f;
    float weaponSprintXPosition = 0.075f;
    float weaponSprintYPosition = 0.0075f;
    float weaponSprintZPosition = 0;
    float verticalDZUpper = 31;
    float verticalDZLower = 12;
    float horizontalDZ = 48;

    // Zoom, block and scope
    bool zoomIsBlock = false;
    bool canJumpZoom = false;
    bool hitCancelsBlock = true;
    bool slomoBackstab = true;
    float blockDefenseAmt = 0.5f;
    float blockCoverage = 0.45f;
    bool onlyBlockMelee = false;
    bool shootFromBlock = false;
    float startZoomFOV = 20;
    float maxZoomFOV = 10;

    // Sway, bob and roll
    float swayAmountUnzoomed = 1;
    float swayAmountZoomed = 1;
    float idleSwayAmt = 1;
    float swimIdleSwayAmt = 1;
    float zoomIdleSwayAmt = 1;
    bool pivotWhenZoomed = true;
    bool PistolSprintAnim = false;
    bool verticalWeapon = false;
    bool hideAnimState = false;
    float sprintBobAmountX = 1;
    float sprintBobAmountY = 1;
    float walkBobAmountX = 1;
    float walkBobAmountY = 1;
    float zBobWalk = 0.5f;
    float zBobSprint = 0.5f;
    float pivotBob = 2;
    float pivotBobSpeed = 1;
    bool doWeaponRoll = true;
    float rollRot{};
    float rollVel{};
    float initialRollAngle{};
    float rollSmoothSpeed = 0.15f;
    float rollSwayAmt = 30;
    float zoomRollBob = 6;
    float walkRollBob = 1.5f;
    float sprintRollBob = 3.5f;
    float strafeRoll = 0.5f;
    float strafeSideUnzoom = 0.5f;
    float strafeSideZoom = 0.2f;
    float strafeSideSprint = 0.2f;

    // Animation speeds
    float fireAnimSpeed = 1;
    float fireAnimFadeSpeed = 0.35f;
    float meleeAnimSpeed = 1;
    float PullAnimSpeed = 1;
    float reloadAnimSpeed = 1.15f;
    float shellRldAnimSpeed = 0.7f;
    float readyAnimSpeed = 1;

    // Masks and aim angles
    int bulletMask{};
    int liquidMask{};
    engine::Vector3 gunAnglesTarget{};
    engine::Vector3 gunAngles{};

    // Readiness, sprint and reload state
    float shootStartTime = -16;
    bool canShoot = true;
    bool shooting = false;
    bool sprintAnimState = false;
    bool sprintState = false;
    float recoveryTime{};
    float horizontal{};
    float vertical{};
    int bulletsReloaded{};
    float reloadTime = 1.75f;
    float reloadStartTime{};
    bool sprintReloadState = false;
    float reloadEndTime{};
    float readyTime = 0.6f;
    float offhandThrowReadyMod = 0.4f;
    float readyTimeAmt{};
    float startTime{};
    float reloadLastTime = 1.2f;
    float reloadLastStartTime{};
    bool cantFireState = false;

    // Shot geometry
    engine::Ref<engine::Transform> shotOrigin{};
    engine::Vector3 origin{};
    engine::Vector3 direction{};
    float shotOriginDist = 0.5f;

    // Muzzle flash, smoke and tracers
    engine::Ref<engine::Transform> muzzleFlash{};
    float muzzleFlashReduction = 6.5f;
    engine::Color muzzleFlashColor{1, 1, 1, 0};
    engine::Ref<engine::GameObject> muzzleLightObj{};
    float muzzleLightDelay = 0.1f;
    float muzzleLightReduction = 100;
    engine::Ref<engine::Renderer> muzzleRendererComponent{};
    engine::Ref<engine::Light> muzzleLightComponent{};
    engine::Ref<engine::Renderer> muzzleSmokeComponent{};
    bool useBarrelSmoke = true;
    int barrelSmokeShots = 0;
    float smokeForward = 0.15f;
    engine::Ref<engine::ParticleSystem> barrelSmokeParticles{};
    engine::Vector3 barrelSmokeOffset{};
    int bulletsJustFired{};
    float barrelSmokeDuration = 0.35f;
    bool barrelSmokeActive = false;
    bool useMuzzleSmoke = true;
    engine::Ref<engine::ParticleSystem> muzzleSmokeParticles{};
    engine::Vector3 muzzleSmokeOffset{};
    engine::Color muzzleSmokeColor{1, 1, 1, 1};
    float muzzleSmokeAlpha = 0.25f;
    bool useTracers = true;
    engine::Vector3 tracerOffset{};
    float tracerDist = 0;
    float tracerSwimDist = 0;
    float tracerDistTp = 0;
    engine::Ref<engine::CapsuleCollider> capsule{};

    // Weapon shading
    bool shadeWeapon = false;
    bool manualShadingMode = false;
    bool shaded = false;
    engine::Ref<engine::Transform> sunLightObj{};
    engine::Ref<engine::Renderer> ignoreMeshShading{};
    std::vector<engine::Ref<engine::Renderer>> meshRenderers{};
    std::vector<std::shared_ptr<engine::Material>> materialList{};
    float updateInterval = 0.25f;
    engine::Color shadeColor{};
    engine::Color smoothedColor{1, 1, 1, 1};

    // Spread and recoil
    float shotSpread = 0;
    float shotSpreadAmt{};
    engine::Quaternion kickRotation{};
    float kickUp = 7;
    float kickSide = 2;
    float kickRoll = 15;
    float kickUpAmt{};
    float kickSideAmt{};
    float kickRollAmt = 20;
    float kickBackAmtUnzoom = -0.025f;
    float kickBackAmtZoom = -0.0175f;
    bool useViewClimb = false;
    float viewClimbUp = 1;
    float viewClimbSide = 1;
    float viewClimbRight = 0.75f;
    bool useRecoilIncrease = false;
    int shotsBeforeRecoil = 4;
    float viewKickIncrease = 1.75f;
    float aimDirRecoilIncrease = 2;
    float randZkick{};

    // Ejected shells
    bool spawnShell = false;
    int shellRBPoolIndex = 0;
    engine::Ref<engine::GameObject> shell{};
    engine::Ref<engine::GameObject> shell2{};
    engine::Vector3 shellEjectDirection{};
    engine::Ref<engine::Transform> shellEjectPosition{};
    engine::Ref<engine::Transform> shellEjectPositionZoom{};
    engine::Ref<engine::Transform> shellEjectPos{};
    engine::Vector3 shellScale{1, 1, 1};
    float shellEjectDelay = 0;
    float shellForce = 0.2f;
    float shellUp = 0.75f;
    float shellSide = 1;
    float shellForward = 0.1f;

    // Audio
    std::vector<engine::Ref<engine::AudioSource>> aSources{};
    engine::Ref<engine::AudioSource> firefx{};
    engine::Ref<engine::AudioSource> otherfx{};
    std::shared_ptr<engine::AudioClip> fireSnd{};
    std::shared_ptr<engine::AudioClip> meleeSnd{};
    float fireVol = 0.9f;
    std::shared_ptr<engine::AudioClip> reloadSnd{};
    std::shared_ptr<engine::AudioClip> reloadLastSnd{};
    std::shared_ptr<engine::AudioClip> noammoSnd{};
    std::shared_ptr<engine::AudioClip> readySnd{};
    std::shared_ptr<engine::AudioClip> pullSnd{};
    std::shared_ptr<engine::AudioClip> blockSound{};
    double nextFireTime = 0;
    double schedulingTime = 0.1;
    double lastFireTime = 0;
    double firingPauseMinimumTime = 0.05;
    engine::Ref<engine::AudioSource> autoFireAsource1{};
    engine::Ref<engine::AudioSource> autoFireAsource2{};
    bool curAutofireAsource = false;
    float firePitch = 0;
    double time = 0;
    double oldTime = 0;
    bool audioDisabled = false;

    // Weapon light
    bool useLight = false;
    engine::Ref<engine::Transform> lightBaseObj{};
    bool flipLightFacing = false;
    bool useZoomSwitch = false;
    bool lightOn = false;
    engine::Ref<engine::MeshRenderer> lightConeMesh{};
    engine::Ref<engine::Light> spot{};
    engine::Ref<engine::Light> point{};
    float pointRange2Cam = 8;
    float pointRange1Cam = 0.2f;

    // Crosshair and aim test
    engine::RaycastHit hitEnemy{};
    engine::Ref<engine::GameObject> crossHair{};



    // Scene start: caches the rig and prepares the weapon. Runs once whether the weapon object is
    // active at scene start or first raised later (the inventory calls it for every weapon).
    void SceneStartSetUp() override;
    /// Each time the weapon becomes the current weapon (called by the inventory's selection).
    void InitializeWeapon() override;
    /// Abandons a pull in progress (a weapon switch).
    void CancelWeaponPull() override;

    /// Every shot and off-hand blow leaves through here; may be called every frame.
    void Fire();
    /// Plays the shot sound at that audio-clock time on the next of the two alternating sources.
    void PlayerAltAutoFireSources(double playTime);
    /// The shot routine, started by the name "FireOneShot".
    engine::Routine FireOneShot();
    /// Resolves one cast hit of a shot.
    void HitObject(const engine::RaycastHit& hit, engine::Vector3 directionArg, bool isSecondCast);
    /// World direction of one pellet, scattered in the weapon's spread.
    engine::Vector3 SprayDirection();
    /// Kicks the camera once per shot and feeds the view climb to the look control.
    void WeaponKick();
    void MuzzFlash();
    engine::Routine BarrelSmoke();
    /// Started by the name "SpawnShell".
    engine::Routine SpawnShell();

    /// Asked by the motor while sprinting: true when a reload should start and end the sprint.
    bool CheckForReload() override;
    /// Spare rounds from a pick-up: ammo grows up to maxAmmo.
    int GiveAmmo(int rounds) override;
    /// The reload routine, started by the name "Reload".
    engine::Routine Reload();

    void Start() override;
    /// The frame update, in its fixed step order: aim ray, shading, readouts, the pose that may
    /// fire, reloads, clicks, fire modes, sprint, fades, then the trigger.
    void Update() override;
    /// After the camera has moved: scope view, head-shot hide, slider, aim test, roll.
    void LateUpdate() override;

    /// Sets otherfx to full volume and clip, then plays it once while sound is on (the click with
    /// noammoSnd, the ready and pull sounds).
    void PlayOtherClip(const std::shared_ptr<engine::AudioClip>& clip);

    /// Registers every field, private ones included, and the operations (WeaponRegistration.cpp).
    static void Describe(engine::ClassBuilder<WeaponBehavior>& c);

private:
    // Run-time state that only the weapon's own operations use; registered like the rest, so
    // scripts read it by the same names.
    engine::Ref<engine::Transform> myTransform{};
    engine::Ref<kit::WeaponInventory> weaponInventoryComponent{};
    engine::Ref<SmoothMouseLook> MouseLookComponent{};
    engine::Ref<kit::ImpactEffects> impactEffectsComponent{};
    engine::Ref<kit::CameraRig> cameraRigComponent{};
    engine::Ref<kit::AimPivot> aimPivotComponent{};
    engine::Ref<kit::BodyModel> bodyModelComponent{};
    engine::Vector3 initialWeaponMeshScale{};
    bool thirdpersonState{};
    engine::Vector3 weaponMeshInitalPos{};
    engine::Ref<engine::Animation> AnimationComponent{};
    float damageAmt{};
    float rangeAmt{};
    float pullBackAmt = 0;
    bool fireModeState = false;
    bool semiState = false;
    bool initialSilentShots{};
    bool meleeBlendState = false;
    float strafeSmoothed{};
    float rollNeutralAngle{};
    float rollBobAmt{};
    float rollSmoothSpeedAmt{};
    float yawSmoothSpeedAmt{};
    engine::Vector3 gunAngleVel{};
    int bulletsNeeded{};
    bool reloadState = false;
    bool isOffhandThrow = false;
    float recoveryTimeAmt{};
    bool lastReload = false;
    engine::Ray weaponRay{};
    engine::Vector3 weaponLookDirection{};
    engine::Vector3 lookDirection{};
    bool emitBarrelSmoke = false;
    float barrelSmokeTime{};
    engine::Vector3 litPos{};
    std::vector<std::shared_ptr<engine::Material>> tempWeapMaterials{};
    float lastUpdate{};
    float initSpec{};
    float smoothedSpec{};
    bool kickRollState = false;
    float oldTimeChecked{};
    bool lightOnState = false;
    std::vector<float> perlinBobAmts{};

    // Frame update steps (WeaponFrame.cpp), in the order Update runs them.
    /// True (after one console error naming the weapon and the missing part) when the rig parts the
    /// frame and late updates read are not wired.
    bool MissingRig(std::string_view where) const;
    /// "PistolSprinting" or "RifleSprinting".
    std::string_view SprintClipName() const;
    /// Normalised time of the sprint clip (0 when the weapon has no such clip).
    float SprintClipTime() const;
    bool StepLoaded() const;
    bool IsMelee() const;
    void WriteColor();
    void Shading(float now);
    void AmmoReadouts();
    void CancelReload(float now);
    void ReloadCancelAndAuto(float now);
    void Raise(float now);
    void PoseDecision(float now);
    void TriggerWithoutShot(float now);
    void FireModeSwitch();
    void SprintClip(float now);
    void Pitch();
    void MuzzleFlashFade(bool thirdPerson);
    void MuzzleLightFade(bool thirdPerson, float now);
    void ReloadOnRequest(float now);

    // The trigger half of the frame update (WeaponTrigger.cpp).
    /// Pull and release, off-hand melee, trigger dispatch, burst continuation, shooting flag.
    void TriggerSteps();
    void PullAndRelease(float now);
    void OffhandMelee(float now);
    void Dispatch();
    void BurstContinuation(float now);
    /// Health gone: the fire and pull clips stop.
    void StopOnDeath();
    /// Eases the weapon's local angles toward their targets (angular smooth-damp, 0.14 s).
    void EaseGunAngles();
    /// Follows the light base and toggles the light on the flashlight (or zoom) press.
    void WeaponLight();

    // Late update steps (WeaponLateUpdate.cpp).
    void ScopeView(bool zoomed);
    void AimTest();
    void Roll(bool zoomed);

    // Set-up helpers.
    /// Logs a set-up problem naming this weapon's object.
    void SetUpError(const char* what);
    /// Caches the camera, rig and player references; false (logged) when a required one is missing.
    bool CacheRig();
    void CacheAudioSources();
    static bool SoundOn();

    // Shot helpers (the immediate part of the shot routine).
    void BeginGunShot();
    void CastPellets();
    void HitscanPellet(bool thirdPerson, engine::Vector3 chestPoint);
    /// False when this was an offhand blow, which ends the pellet loop.
    bool MeleePellet(bool thirdPerson);
    void ProjectilePellet(bool thirdPerson);
    void PlaySwing();

    // Hit helpers.
    enum class KillBulletVariant { Character, Path };
    void LaunchFinalKillBullet(const engine::RaycastHit& hit, KillBulletVariant variant);
    void HitReceivers(const engine::RaycastHit& hit, engine::GameObject& obj, engine::Vector3 directionArg,
                      bool lastEnemy);

    bool setUpDone_ = false;
    bool reportedNoBulletPrefab_ = false;
    bool reportedNoPool_ = false;
};

} // namespace game
