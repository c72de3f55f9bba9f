#pragma once
// The controller of a kit NPC enemy: an ordered list of behaviours per kind, the first whose
// condition holds runs. Its enabled flag tells the weapon the character is alive and acting.
//
// What a scene provides (component and field names are the data's):
//
//   NavMeshSurface     one per scene (any object); baked from the active static colliders when the
//                      scene starts, after the level handlers have switched the level's scenery on.
//                      Give it a `size` round the playing area on big terrains.
//   enemy group        an object whose children are cover groups (the mission set-up switches the
//                      first on; an inactive cover group is a squad not fighting yet).
//   CoverGroup         on each cover-group object; its NPC children are the squad. `coverPoints`
//                      lists its cover markers (kept outside the group so that its children are its
//                      enemies alone), or, empty, the CoverPoints under the group are used.
//   CoverPoint         a marker about 0.8 m behind a low wall (about 1.1 m high: over a crouched
//                      eye at 1 m, under a standing one at 1.7 m); it must lie on the mesh (within
//                      1 m), else one console error and it is skipped.
//   the NPC object     layer 13; CharacterHealth (hitPoints, deadReplacement: the ragdoll
//                      template), NpcBrain (kind and the fields below), NavAgent (speed is set by
//                      the brain), Animation (clips "idle", "walk", "run", "shoot", "reload",
//                      "hit", "crouch", "attack"; any may be missing).
//   its body           a child transform `bodyPivot` (lowered by crouchDrop in cover) holding the
//                      hit colliders, each on layer 13 with a HitZone: part "Head" (tag "Head",
//                      kills at once), "Body" (tag "Flesh", damageMultiplier 1), "Limb" (tag
//                      "Flesh", 0.5). A collider on the NPC object itself (tag "Flesh") is
//                      the character's own body: the game's shots hurt its CharacterHealth there
//                      unscaled, and under the Mountain rules only a hit on it sends the
//                      final-kill bullet (the mission zombies carry their torso so).
//   eye, muzzle        optional child transforms (eye: where it looks from; muzzle: where shots
//                      start); missing: eyeHeight above the NPC's position.
//   muzzleFlash        optional child object, inactive, shown for each shot.
//   bomber             kind "Bomber" and a child trigger collider tagged "SucideBomber"
//                      (`bombVolume`) on layer 2, so that shots and sight rays pass through it;
//                      the player's trigger handling kills the player on contact, and the bomber
//                      sets itself off within blastRange all the same (no kill is counted).
//   patrolPoints       optional marker transforms on the mesh, walked in order, looping.
//   the player's gun   WeaponBehavior.shotNoise (m, 0 silent): how far its shots are heard.
//   the player         a PlayerCharacter (its collider is what is looked at and shot at) and,
//                      optionally, a LeanCollider: attacks hit the PlayerCharacter first, then the
//                      lean collider's copy, as the game's own enemies do.
//
// A bad setting (no cover points in a squad, no path to a cover or patrol point, the NPC off the
// mesh) is one console error naming the object; the enemy then stands and fights where it is.
// Brains think ten times a second, staggered, each with its own random stream seeded from the
// run's seed and its id; the sight and fire rays of all brains share a fixed count per frame.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Animation.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Random.h"
#include "platform/engine/Transform.h"
#include "platform/kit/Damage.h"
#include "platform/kit/GameSlots.h"
#include "platform/kit/NavAgent.h"

namespace kit {

class CharacterHealth;
class CoverGroup;
class CoverPoint;

enum class NpcKind { Soldier, Zombie, Bomber };
enum class Awareness { Unaware, Suspicious, Alert, Combat };
enum class NpcBehaviour { Idle, Patrol, Wander, Investigate, TakeCover, Engage, Reload, Flinch, Chase, Melee, Charge,
                          Detonate, Dead };

class NpcBrain : public engine::Behaviour {
    ENGINE_COMPONENT(NpcBrain, engine::Behaviour)
public:
    static constexpr float kThinkInterval = 0.1f;  // s: ten thinks a second
    static constexpr int kRayBudget = 12;          // sight and fire rays of all brains in one frame

    NpcKind kind = NpcKind::Soldier;
    engine::Ref<NavAgent> agent;                 // null: the NavAgent on this object
    engine::Ref<CharacterHealth> health;         // null: the CharacterHealth on this object
    engine::Ref<engine::Animation> anim;         // null: the Animation on this object or below
    engine::Ref<engine::Transform> eye;          // null: eyeHeight above the position
    engine::Ref<engine::Transform> muzzle;       // null: the eye
    engine::Ref<engine::GameObject> muzzleFlash; // shown for a moment at each shot
    engine::Ref<engine::Transform> bodyPivot;    // lowered by crouchDrop in cover
    engine::Ref<engine::GameObject> bombVolume;  // bombers: null means the child tagged "SucideBomber"
    int npcId = 0;  // 0: made from the object's place in the scene

    // Senses.
    float eyeHeight = 1.6f;    // m
    float sightRange = 40;     // m
    float viewAngle = 140;     // degrees, the whole cone
    float noticeTime = 0.8f;   // s to notice a player in plain view close by while unaware
    float hearing = 1;         // × a shot's reach; 0 deaf
    float giveUpTime = 10;     // s without news before a search ends

    // Moving.
    float walkSpeed = 1.6f;  // m/s
    float runSpeed = 3.5f;   // m/s
    std::vector<engine::Ref<engine::Transform>> patrolPoints;
    float patrolWait = 2;    // s at each patrol point
    float wanderRadius = 6;  // m round where it started (zombies, bombers without a patrol)

    // Shooting (soldiers).
    float damagePower = 10;   // hit points a hit costs the player
    int burstMin = 2;
    int burstMax = 4;         // shots a burst
    float shotInterval = 0.15f;  // s between the shots of a burst
    float burstRest = 1.5f;   // s between bursts (±25 %)
    int clipSize = 12;
    float reloadTime = 2.5f;  // s
    float accuracy = 0.6f;    // chance to hit within accurateRange, aim settled, player moving
    float accurateRange = 12; // m; falls to a quarter at sightRange
    float focusTime = 0.6f;   // s the aim takes to settle on a new target or a new spot
    float stillBonus = 1.6f;  // × the chance once the player has stood still for 2 s
    float peekTime = 1.6f;    // s up from cover
    float hideTime = 1.4f;    // s down in cover
    float crouchDrop = 0.7f;  // m the body goes down in cover
    float preferredRange = 18;  // m from the threat the cover choice likes
    float flinchTime = 0.35f; // s a hit holds it

    // Melee (zombies).
    float meleeRange = 1.6f;   // m
    float meleeWindUp = 0.5f;  // s from the swing's start to the strike
    float meleeDamage = 25;
    float meleeRecover = 0.8f; // s after a strike
    float hitSlow = 0.5f;      // × its pace after a hit it lives through (zombies)
    float hitSlowTime = 2;     // s the slow lasts from the latest hit

    // Blast (bombers).
    float blastRange = 1.8f;   // m from the player at which the fuse is lit
    float fuseTime = 0.5f;     // s
    float blastDamage = 1000;
    float blastRadius = 3.5f;  // m

    // Run-time state.
    Awareness awareness = Awareness::Unaware;
    NpcBehaviour behaviour = NpcBehaviour::Idle;
    float detection = 0;       // 0..1: noticed at 1
    bool canSee = false;       // at the last think
    engine::Vector3 lastKnownPosition{};
    float lastSeenTime = -16;  // s of game time
    engine::Ref<CoverPoint> coverPoint;
    bool inCover = false;      // at its cover point
    bool peeking = false;      // standing up (in cover or in the open)
    int roundsLeft = 12;
    int shotsFired = 0;
    int hitsLanded = 0;
    int thinks = 0;
    float slowedUntil = -16;   // s of game time: a hit slows a zombie until then

    /// Every NPC holds its fire while the game's holdNpcFire slot returns true.
    static bool HoldingFire() { return GameSlots::holdNpcFire && GameSlots::holdNpcFire(); }
    /// A gun went off at `origin`: every brain within radius × its hearing hears it.
    static void HearShot(engine::Vector3 origin, float radius);
    /// Sight and fire rays cast so far this frame, of the budget.
    static int RaysThisFrame();

    NavAgent* Agent();
    bool Alive() const { return !dead_ && isActiveAndEnabled(); }

    /// A hit it lives through (from its CharacterHealth).
    void OnHurt(const Damage& damage);
    /// Its death has begun (from its CharacterHealth, after the game's kill rule).
    void OnDeath(engine::Vector3 attackerPosition);
    /// A squad mate heard, saw or fell.
    void SquadNews(engine::Vector3 threat, bool seen);

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    enum class RayResult { Clear, Player, Mate, Blocked, NoBudget };

    // Thinking.
    bool Think();
    bool Perceive();
    void Hear(engine::Vector3 origin);
    void Spot(engine::Vector3 at);
    bool Wants(NpcBehaviour b);
    void Enter(NpcBehaviour b);
    void Act(float dt);

    // Behaviours.
    void ActTakeCover();
    void ActEngage();
    void ActReload();
    void ActPatrol();
    void ActWander();
    void ActInvestigate();
    void ActChase(float speed);
    void ActMelee();
    void ActDetonate();
    bool ChooseCover();
    void ReleaseCover();
    void GiveUpCover(const char* why, const engine::GameObject* where);
    void Shoot();
    float HitChance(float distance) const;
    void DamagePlayer(float amount, DamageKind kind);

    // Body.
    void MoveTo(engine::Vector3 target, float speed);
    float Pace(float speed) const;
    void Hold();
    void Face(engine::Vector3 at, float dt);
    void Crouch(bool down);
    void Play(const char* clip);
    engine::Vector3 EyePosition() const;
    engine::Vector3 MuzzlePosition() const;
    RayResult CastTo(engine::Vector3 from, engine::Vector3 to);
    void ReportOnce(const std::string& what);
    void FreeSlots();

    static bool TakeRay();

    engine::RandomSource rng_;
    engine::Ref<CoverGroup> group_;
    engine::Vector3 home_{};
    float nextThink_ = 0;
    float flinchUntil_ = -16;
    float alertSince_ = -16;
    float heardTime_ = -16;
    float ownSeenTime_ = -16;      // it saw the player itself
    float focusStart_ = -16;       // the aim began settling
    engine::Vector3 focusAnchor_{};
    bool firstShotPending_ = true; // the first shot at a new target misses
    int burstLeft_ = 0;
    float nextShot_ = 0, nextBurst_ = 0;
    float flashOff_ = -16;
    float peekSwitch_ = 0;         // when peeking turns to hiding or back
    bool reloading_ = false;
    float reloadEnd_ = 0;
    bool windUp_ = false;
    float strikeAt_ = 0, meleeReady_ = 0;
    bool fuseLit_ = false;
    float blastAt_ = 0;
    int patrolIndex_ = 0;
    float waitUntil_ = -16;
    bool waiting_ = false;
    engine::Vector3 moveTarget_{};
    float moveRequested_ = -16;
    bool moving_ = false;
    float coverChecked_ = -16;
    bool useCover_ = true;
    bool patrolOk_ = true;
    bool crouched_ = false;
    engine::Vector3 pivotHome_{};
    const char* playing_ = nullptr;  // the clip asked for last
    bool dead_ = false;
    bool reported_ = false;
    bool holdGround_ = false;  // a bad setting: it fights where it stands
    bool started_ = false;
};

} // namespace kit
