#include "platform/kit/NpcBrain.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/engine/Codecs.h"
#include "platform/engine/Collider.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/kit/CharacterHealth.h"
#include "platform/kit/CoverGroup.h"
#include "platform/kit/CoverPoint.h"
#include "platform/kit/ImpactEffects.h"
#include "platform/kit/LeanCollider.h"
#include "platform/kit/NavMeshSurface.h"
#include "platform/kit/PlayerCharacter.h"

namespace kit {

ENGINE_ENUM(NpcKind, "Soldier", "Zombie", "Bomber")
ENGINE_ENUM(Awareness, "Unaware", "Suspicious", "Alert", "Combat")
ENGINE_ENUM(NpcBehaviour, "Idle", "Patrol", "Wander", "Investigate", "TakeCover", "Engage", "Reload", "Flinch", "Chase",
            "Melee", "Charge", "Detonate", "Dead")

using engine::Time;
using engine::Vector3;

ENGINE_REGISTER(NpcBrain) {
    c.field("kind", &NpcBrain::kind, "Soldier; Soldier, Zombie or Bomber")
        .field("agent", &NpcBrain::agent, "null; the NavAgent on this object")
        .field("health", &NpcBrain::health, "null; the CharacterHealth on this object")
        .field("anim", &NpcBrain::anim, "null; the Animation on this object or below")
        .field("eye", &NpcBrain::eye, "null; eyeHeight above the position")
        .field("muzzle", &NpcBrain::muzzle, "null; the eye")
        .field("muzzleFlash", &NpcBrain::muzzleFlash, "null; object shown for a moment at each shot")
        .field("bodyPivot", &NpcBrain::bodyPivot, "null; child lowered by crouchDrop in cover")
        .field("bombVolume", &NpcBrain::bombVolume, "null; bombers: the child tagged \"SucideBomber\"")
        .field("npcId", &NpcBrain::npcId, "0; seeds its random stream; 0: made from its place in the scene")
        .field("eyeHeight", &NpcBrain::eyeHeight, "1.6; m")
        .field("sightRange", &NpcBrain::sightRange, "40; m")
        .field("viewAngle", &NpcBrain::viewAngle, "140; degrees, the whole cone")
        .field("noticeTime", &NpcBrain::noticeTime, "0.8; s to notice a player in plain view close by while unaware")
        .field("hearing", &NpcBrain::hearing, "1; × a shot's reach, 0 deaf")
        .field("giveUpTime", &NpcBrain::giveUpTime, "10; s without news before a search ends")
        .field("walkSpeed", &NpcBrain::walkSpeed, "1.6; m/s")
        .field("runSpeed", &NpcBrain::runSpeed, "3.5; m/s")
        .field("patrolPoints", &NpcBrain::patrolPoints, "[]; transforms walked in order, looping")
        .field("patrolWait", &NpcBrain::patrolWait, "2; s at each patrol point")
        .field("wanderRadius", &NpcBrain::wanderRadius, "6; m round the start (zombies, bombers; 0 none)")
        .field("damagePower", &NpcBrain::damagePower, "10; hit points a shot that hits costs the player")
        .field("burstMin", &NpcBrain::burstMin, "2; shots")
        .field("burstMax", &NpcBrain::burstMax, "4; shots")
        .field("shotInterval", &NpcBrain::shotInterval, "0.15; s between the shots of a burst")
        .field("burstRest", &NpcBrain::burstRest, "1.5; s between bursts, ±25 %")
        .field("clipSize", &NpcBrain::clipSize, "12; rounds")
        .field("reloadTime", &NpcBrain::reloadTime, "2.5; s")
        .field("accuracy", &NpcBrain::accuracy, "0.6; chance to hit within accurateRange, aim settled")
        .field("accurateRange", &NpcBrain::accurateRange, "12; m; the chance falls to a quarter at sightRange")
        .field("focusTime", &NpcBrain::focusTime, "0.6; s the aim takes to settle on a target or a new spot")
        .field("stillBonus", &NpcBrain::stillBonus, "1.6; × the chance once the player stood still 2 s")
        .field("peekTime", &NpcBrain::peekTime, "1.6; s up from cover")
        .field("hideTime", &NpcBrain::hideTime, "1.4; s down in cover")
        .field("crouchDrop", &NpcBrain::crouchDrop, "0.7; m the body goes down in cover")
        .field("preferredRange", &NpcBrain::preferredRange, "18; m from the threat the cover choice likes")
        .field("flinchTime", &NpcBrain::flinchTime, "0.35; s a hit holds it")
        .field("meleeRange", &NpcBrain::meleeRange, "1.6; m")
        .field("meleeWindUp", &NpcBrain::meleeWindUp, "0.5; s from the swing to the strike")
        .field("meleeDamage", &NpcBrain::meleeDamage, "25; hit points")
        .field("meleeRecover", &NpcBrain::meleeRecover, "0.8; s after a strike")
        .field("blastRange", &NpcBrain::blastRange, "1.8; m from the player at which the fuse is lit")
        .field("fuseTime", &NpcBrain::fuseTime, "0.5; s")
        .field("blastDamage", &NpcBrain::blastDamage, "1000; hit points")
        .field("blastRadius", &NpcBrain::blastRadius, "3.5; m; walls stop it")
        .field("awareness", &NpcBrain::awareness, "Unaware; run-time state: Unaware, Suspicious, Alert, Combat")
        .field("behaviour", &NpcBrain::behaviour, "Idle; run-time state: the behaviour running")
        .field("detection", &NpcBrain::detection, "0; run-time state: 0..1, noticed at 1")
        .field("canSee", &NpcBrain::canSee, "false; run-time state: the player was in sight at the last think")
        .field("lastKnownPosition", &NpcBrain::lastKnownPosition, "0,0,0; run-time state")
        .field("lastSeenTime", &NpcBrain::lastSeenTime, "-16; s, run-time state")
        .field("coverPoint", &NpcBrain::coverPoint, "null; run-time state: the cover point it reserved")
        .field("inCover", &NpcBrain::inCover, "false; run-time state")
        .field("peeking", &NpcBrain::peeking, "false; run-time state: standing up")
        .field("roundsLeft", &NpcBrain::roundsLeft, "12; run-time state")
        .field("shotsFired", &NpcBrain::shotsFired, "0; run-time state")
        .field("hitsLanded", &NpcBrain::hitsLanded, "0; run-time state")
        .field("thinks", &NpcBrain::thinks, "0; run-time state");
}

namespace {

// The player as every brain sees it this frame: found once, followed once a frame.
struct Target {
    engine::Ref<PlayerCharacter> player;
    engine::Ref<engine::Collider> body;
    Vector3 position{}, chest{}, velocity{};
    float stillSince = 0;
    int frame = -1;
    int lookedFrame = -1000;
    bool valid = false;
};
Target gTarget;

// Brains in the order they were switched on: hearing goes through them in that order.
std::vector<engine::Ref<NpcBrain>> gBrains;

int gRayFrame = -1;
int gRaysUsed = 0;

constexpr float kFlashTime = 0.06f;     // s a muzzle flash shows
constexpr float kCoverRecheck = 2;      // s between looks at whether the cover still covers
constexpr float kCoverRetry = 2;        // s before a soldier with no free cover looks again
constexpr float kRetargetDistance = 1;  // m a chased target moves before a new path is asked for
constexpr float kRetargetTime = 0.5f;   // s, or this long
constexpr float kMaxCoverPath = 40;     // m: a longer walk to cover scores nothing for nearness
constexpr float kTurnSpeed = 360;       // degrees/s when facing a threat
constexpr float kTouchRange = 2;        // m: seen whatever the cone

float Flat(Vector3 v) { return std::hypot(v.x, v.z); }
Vector3 Flatten(Vector3 v) { return {v.x, 0, v.z}; }

void TrackTarget() {
    const int f = Time::frameCount;
    if (gTarget.frame == f) return;
    const bool newRun = f < gTarget.frame;
    gTarget.frame = f;
    PlayerCharacter* p = gTarget.player.get();
    if (!p && (newRun || f - gTarget.lookedFrame >= 30 || f < gTarget.lookedFrame)) {
        gTarget.lookedFrame = f;
        p = engine::FindObjectOfType<PlayerCharacter>();
        gTarget.player = p;
        gTarget.body = p ? p->GetComponent<engine::Collider>() : nullptr;
        if (p) {
            gTarget.position = p->transform().position();
            gTarget.velocity = Vector3::zero();
            gTarget.stillSince = Time::time;
        }
    }
    if (!p || !p->gameObject().activeInHierarchy()) {
        gTarget.valid = false;
        return;
    }
    const Vector3 at = p->transform().position();
    if (Time::deltaTime > 0) gTarget.velocity = Flatten(at - gTarget.position) / Time::deltaTime;
    gTarget.position = at;
    if (Flat(gTarget.velocity) > 0.3f) gTarget.stillSince = Time::time;
    const engine::Collider* body = gTarget.body.get();
    gTarget.chest = body ? body->bounds().center : at + Vector3::up();
    gTarget.valid = !p->dead && p->hitPoints > 0;
}

// A stable id from the object's place: names and sibling indices from the root.
int PlaceId(const engine::GameObject& g) {
    uint32_t h = 2166136261u;
    auto mix = [&h](uint32_t v) { h = (h ^ v) * 16777619u; };
    for (const engine::GameObject* o = &g; o; o = o->parent()) {
        for (char ch : o->name) mix(static_cast<unsigned char>(ch));
        mix(static_cast<uint32_t>(o->transform().GetSiblingIndex()) + 0x100u);
    }
    const int id = static_cast<int>(h & 0x7fffffffu);
    return id ? id : 1;
}

constexpr NpcBehaviour kSoldier[] = {NpcBehaviour::Flinch, NpcBehaviour::Reload, NpcBehaviour::TakeCover,
                                     NpcBehaviour::Engage, NpcBehaviour::Investigate, NpcBehaviour::Patrol,
                                     NpcBehaviour::Idle};
constexpr NpcBehaviour kZombie[] = {NpcBehaviour::Flinch, NpcBehaviour::Melee,  NpcBehaviour::Chase,
                                    NpcBehaviour::Investigate, NpcBehaviour::Patrol, NpcBehaviour::Wander,
                                    NpcBehaviour::Idle};
constexpr NpcBehaviour kBomber[] = {NpcBehaviour::Detonate, NpcBehaviour::Charge, NpcBehaviour::Investigate,
                                    NpcBehaviour::Patrol, NpcBehaviour::Wander, NpcBehaviour::Idle};

} // namespace

// ---- statics -----------------------------------------------------------------------------------

bool NpcBrain::TakeRay() {
    if (gRayFrame != Time::frameCount) {
        gRayFrame = Time::frameCount;
        gRaysUsed = 0;
    }
    if (gRaysUsed >= kRayBudget) return false;
    ++gRaysUsed;
    return true;
}

int NpcBrain::RaysThisFrame() { return gRayFrame == Time::frameCount ? gRaysUsed : 0; }

void NpcBrain::HearShot(Vector3 origin, float radius) {
    if (!(radius > 0)) return;
    for (size_t i = 0; i < gBrains.size(); ++i) {
        NpcBrain* b = gBrains[i].get();
        if (!b || !b->started_ || !b->Alive()) continue;
        const float reach = radius * b->hearing;
        if ((b->transform().position() - origin).sqrMagnitude() <= reach * reach) b->Hear(origin);
    }
}

// ---- set-up ------------------------------------------------------------------------------------

NavAgent* NpcBrain::Agent() {
    if (!agent) agent = GetComponent<NavAgent>();
    return agent.get();
}

void NpcBrain::OnEnable() {
    const engine::Ref<NpcBrain> self = this;
    if (std::find(gBrains.begin(), gBrains.end(), self) != gBrains.end()) return;
    if (gBrains.capacity() == 0) gBrains.reserve(64);
    gBrains.push_back(self);
}

void NpcBrain::OnDisable() {
    gBrains.erase(std::remove_if(gBrains.begin(), gBrains.end(),
                                 [this](const engine::Ref<NpcBrain>& b) { return !b || b.get() == this; }),
                  gBrains.end());
    FreeSlots();
    ReleaseCover();
}

void NpcBrain::Start() {
    started_ = true;
    if (!health) health = GetComponent<CharacterHealth>();
    if (!anim) anim = GetComponentInChildren<engine::Animation>(true);
    if (npcId == 0) npcId = PlaceId(gameObject());
    rng_.InitState(engine::Random::seed() ^ (static_cast<uint32_t>(npcId) * 0x9E3779B9u));
    home_ = transform().position();
    roundsLeft = clipSize;
    nextThink_ = Time::time + rng_.value() * kThinkInterval;
    if (bodyPivot) pivotHome_ = bodyPivot->localPosition();
    group_ = GetComponentInParent<CoverGroup>();
    if (group_) group_->Join(*this);
    useCover_ = kind == NpcKind::Soldier && group_ && Agent();
    if (kind == NpcKind::Soldier && group_ && group_->pointCount() == 0) {
        ReportOnce("its cover group '" + group_->gameObject().path() + "' has no cover points");
        useCover_ = false;
    }
    if (kind == NpcKind::Bomber && !bombVolume) {
        for (engine::GameObject* child : gameObject().children())
            if (child->CompareTag("SucideBomber")) bombVolume = child;
        if (!bombVolume) ReportOnce("a bomber without a child trigger volume tagged \"SucideBomber\"");
    }
    Play("idle");
}

void NpcBrain::ReportOnce(const std::string& what) {
    holdGround_ = true;
    if (reported_) return;
    reported_ = true;
    engine::Debug::LogError("NpcBrain '" + gameObject().path() + "': " + what + "; it stands and fights where it is");
}

// ---- the frame ---------------------------------------------------------------------------------

void NpcBrain::Update() {
    if (dead_ || !started_) return;
    TrackTarget();
    const float now = Time::time;
    if (muzzleFlash && flashOff_ <= now && muzzleFlash->activeSelf()) muzzleFlash->SetActive(false);
    // The final-kill bullet is a held breath for the whole level: nobody moves on or strikes.
    if (HoldingFire()) return;
    if (now >= nextThink_ && Think()) {
        nextThink_ += kThinkInterval;
        if (nextThink_ <= now) nextThink_ = now + kThinkInterval;
    }
    if (!dead_) Act(Time::deltaTime);
}

bool NpcBrain::Think() {
    if (!Perceive()) return false;  // no ray left this frame: next frame
    ++thinks;
    const float now = Time::time;
    if (thinks == 1) {
        NavAgent* a = Agent();
        if (a && NavMeshSurface::Active() && !a->onMesh) {
            ReportOnce("off the navigation mesh");
            useCover_ = patrolOk_ = false;
        }
    }

    // Memory: a lost target is searched for, then forgotten.
    if (awareness == Awareness::Combat && now - lastSeenTime > giveUpTime) {
        awareness = Awareness::Alert;
        alertSince_ = now;
    }
    if (awareness == Awareness::Alert && now - std::max({alertSince_, heardTime_, lastSeenTime}) > giveUpTime) {
        awareness = Awareness::Unaware;
        detection = 0;
        ReleaseCover();
    }
    if (awareness == Awareness::Suspicious && detection <= 0 && now - alertSince_ > giveUpTime)
        awareness = Awareness::Unaware;

    // Cover that no longer covers (the threat went round it) is left for better.
    if (inCover && coverPoint && awareness >= Awareness::Alert && now - coverChecked_ >= kCoverRecheck) {
        coverChecked_ = now;
        if (!coverPoint->Covers(lastKnownPosition, true)) ReleaseCover();
    }

    const NpcBehaviour* list = kind == NpcKind::Zombie ? kZombie : kind == NpcKind::Bomber ? kBomber : kSoldier;
    const size_t count = kind == NpcKind::Zombie ? std::size(kZombie) : kind == NpcKind::Bomber ? std::size(kBomber)
                                                                                              : std::size(kSoldier);
    for (size_t i = 0; i < count; ++i) {
        if (!Wants(list[i])) continue;
        if (list[i] != behaviour) Enter(list[i]);
        break;
    }
    return true;
}

bool NpcBrain::Perceive() {
    const float now = Time::time;
    const auto decay = [this] {
        canSee = false;
        if (awareness < Awareness::Alert) detection = std::max(0.0f, detection - 0.25f * kThinkInterval);
        return true;
    };
    if (!gTarget.valid) return decay();
    const Vector3 eyeAt = EyePosition();
    const Vector3 to = gTarget.chest - eyeAt;
    const float dist = to.magnitude();
    if (dist > sightRange) return decay();
    const float angle = Vector3::Angle(Flatten(transform().forward()), Flatten(to));
    const float half = std::max(1.0f, viewAngle * 0.5f);
    if (angle > half && dist > kTouchRange) return decay();
    const RayResult r = CastTo(eyeAt, gTarget.chest);
    if (r == RayResult::NoBudget) return false;
    canSee = r == RayResult::Player || r == RayResult::Clear;
    if (!canSee) return decay();

    float rate = 1.0f / std::max(0.05f, noticeTime);
    rate *= 1 - 0.5f * std::min(1.0f, angle / half);
    rate *= 1 - 0.75f * dist / std::max(1.0f, sightRange);
    if (Flat(gTarget.velocity) > 0.3f) rate *= 1.5f;
    static constexpr float kAlertness[] = {1, 1.5f, 4, 8};
    rate *= kAlertness[static_cast<int>(awareness)];
    detection = std::min(1.0f, detection + rate * kThinkInterval);
    if (detection >= 1) {
        Spot(gTarget.position);
    } else if (awareness == Awareness::Unaware && detection >= 0.5f) {
        awareness = Awareness::Suspicious;
        alertSince_ = now;
        lastKnownPosition = gTarget.position;
    }
    return true;
}

void NpcBrain::Spot(Vector3 at) {
    const float now = Time::time;
    // A new contact (its own eyes, not a squad mate's word): the aim starts wide and the first
    // shot goes astray.
    if (now - ownSeenTime_ > 2) {
        focusStart_ = now;
        focusAnchor_ = at;
        firstShotPending_ = true;
    }
    ownSeenTime_ = now;
    awareness = Awareness::Combat;
    lastKnownPosition = at;
    lastSeenTime = now;
    if (CoverGroup* g = group_.get()) g->Share(*this, at, true);
}

void NpcBrain::Hear(Vector3 origin) {
    const float now = Time::time;
    heardTime_ = now;
    if (awareness < Awareness::Alert) {
        awareness = Awareness::Alert;
        alertSince_ = now;
    }
    if (awareness != Awareness::Combat || now - lastSeenTime > 1) lastKnownPosition = origin;
    detection = std::max(detection, 0.5f);
    if (CoverGroup* g = group_.get()) g->Share(*this, origin, false);
}

void NpcBrain::SquadNews(Vector3 threat, bool seen) {
    if (dead_) return;
    const float now = Time::time;
    heardTime_ = now;
    if (seen) {
        // Told where the player is; its own eyes must still find it to shoot.
        if (awareness != Awareness::Combat) lastSeenTime = now;
        awareness = Awareness::Combat;
        lastKnownPosition = threat;
        detection = std::max(detection, 0.75f);
        return;
    }
    if (awareness < Awareness::Alert) {
        awareness = Awareness::Alert;
        alertSince_ = now;
    }
    if (awareness != Awareness::Combat) lastKnownPosition = threat;
    detection = std::max(detection, 0.5f);
}

void NpcBrain::OnHurt(const Damage& damage) {
    if (dead_) return;
    const float now = Time::time;
    if (kind != NpcKind::Bomber) flinchUntil_ = now + flinchTime;
    const Vector3 from = damage.hasSourcePosition ? damage.sourcePosition
                         : gTarget.valid          ? gTarget.position
                                                  : transform().position();
    // A hit says where the shooter is, though it has not been seen: a glance now finds it.
    if (awareness != Awareness::Combat) lastSeenTime = now;
    awareness = Awareness::Combat;
    heardTime_ = now;
    lastKnownPosition = Flatten(from) + Vector3::up() * gTarget.position.y;
    detection = 1;
    if (CoverGroup* g = group_.get()) g->Share(*this, lastKnownPosition, false);
    if (behaviour != NpcBehaviour::Flinch && kind != NpcKind::Bomber) Enter(NpcBehaviour::Flinch);
}

void NpcBrain::OnDeath(Vector3 attackerPosition) {
    if (dead_) return;
    dead_ = true;
    behaviour = NpcBehaviour::Dead;
    FreeSlots();
    ReleaseCover();
    if (muzzleFlash) muzzleFlash->SetActive(false);
    if (CoverGroup* g = group_.get()) g->Leave(*this, attackerPosition);
}

void NpcBrain::FreeSlots() {
    burstLeft_ = 0;
    if (CoverGroup* g = group_.get()) {
        g->FreeSlot(SquadSlot::Attack, *this);
        g->FreeSlot(SquadSlot::Reload, *this);
    }
}

// ---- choosing ----------------------------------------------------------------------------------

bool NpcBrain::Wants(NpcBehaviour b) {
    const float now = Time::time;
    const float toPlayer = gTarget.valid ? Flat(gTarget.position - transform().position()) : 1e9f;
    switch (b) {
    case NpcBehaviour::Flinch: return now < flinchUntil_;
    case NpcBehaviour::Reload:
        if (kind != NpcKind::Soldier) return false;
        if (reloading_) return true;
        if (roundsLeft > 0) return false;
        return !group_ || group_->TakeSlot(SquadSlot::Reload, *this);
    case NpcBehaviour::TakeCover:
        if (kind != NpcKind::Soldier || !useCover_ || inCover || awareness < Awareness::Alert) return false;
        if (coverPoint) return true;
        if (now < coverChecked_) return false;
        if (ChooseCover()) return true;
        coverChecked_ = now + kCoverRetry;  // nothing free: fight here a while, then look again
        return false;
    case NpcBehaviour::Engage:
        return kind == NpcKind::Soldier &&
               (awareness == Awareness::Combat || (awareness == Awareness::Alert && (inCover || holdGround_)));
    case NpcBehaviour::Investigate: return awareness >= Awareness::Alert && !holdGround_;
    case NpcBehaviour::Patrol: return patrolOk_ && !patrolPoints.empty();
    case NpcBehaviour::Wander: return kind != NpcKind::Soldier && wanderRadius > 0 && patrolOk_;
    case NpcBehaviour::Idle: return true;
    case NpcBehaviour::Melee:
        return kind == NpcKind::Zombie &&
               (windUp_ || (awareness == Awareness::Combat && toPlayer <= meleeRange && now >= meleeReady_));
    case NpcBehaviour::Chase: return kind == NpcKind::Zombie && awareness == Awareness::Combat;
    case NpcBehaviour::Charge: return kind == NpcKind::Bomber && awareness == Awareness::Combat;
    case NpcBehaviour::Detonate:
        return kind == NpcKind::Bomber && (fuseLit_ || (awareness == Awareness::Combat && toPlayer <= blastRange));
    case NpcBehaviour::Dead: return false;
    }
    return false;
}

void NpcBrain::Enter(NpcBehaviour b) {
    const float now = Time::time;
    if (behaviour == NpcBehaviour::Engage && group_) group_->FreeSlot(SquadSlot::Attack, *this);
    if (behaviour == NpcBehaviour::Engage) burstLeft_ = 0;
    behaviour = b;
    waiting_ = false;
    moving_ = false;
    switch (b) {
    case NpcBehaviour::Flinch:
        Hold();
        Play("hit");
        break;
    case NpcBehaviour::Reload:
        if (!reloading_) {
            reloading_ = true;
            reloadEnd_ = now + reloadTime;
        }
        Hold();
        Crouch(inCover);
        peeking = false;
        Play("reload");
        break;
    case NpcBehaviour::TakeCover:
        Crouch(false);
        peeking = false;
        if (coverPoint) MoveTo(coverPoint->meshPosition, runSpeed);
        Play("run");
        break;
    case NpcBehaviour::Engage:
        Hold();
        peeking = !inCover;
        Crouch(inCover);
        peekSwitch_ = now + (inCover ? hideTime * rng_.Range(0.3f, 1.0f) : 0.0f);
        Play(inCover ? "crouch" : "idle");
        break;
    case NpcBehaviour::Investigate:
        Crouch(false);
        MoveTo(lastKnownPosition, kind == NpcKind::Soldier ? walkSpeed : runSpeed);
        Play(kind == NpcKind::Soldier ? "walk" : "run");
        break;
    case NpcBehaviour::Patrol:
        if (patrolIndex_ >= static_cast<int>(patrolPoints.size())) patrolIndex_ = 0;
        if (engine::Transform* p = patrolPoints[static_cast<size_t>(patrolIndex_)].get()) MoveTo(p->position(), walkSpeed);
        Play("walk");
        break;
    case NpcBehaviour::Wander:
        waiting_ = true;  // picks a point at once
        waitUntil_ = now;
        break;
    case NpcBehaviour::Idle:
        Hold();
        Crouch(false);
        peeking = false;
        Play("idle");
        break;
    case NpcBehaviour::Chase:
    case NpcBehaviour::Charge:
        MoveTo(gTarget.valid ? gTarget.position : lastKnownPosition, runSpeed);
        Play("run");
        break;
    case NpcBehaviour::Melee:
        if (!windUp_) {
            windUp_ = true;
            strikeAt_ = now + meleeWindUp;
        }
        Hold();
        Play("attack");
        break;
    case NpcBehaviour::Detonate:
        if (!fuseLit_) {
            fuseLit_ = true;
            blastAt_ = now + fuseTime;
        }
        Hold();
        Play("attack");
        break;
    case NpcBehaviour::Dead: break;
    }
}

void NpcBrain::Act(float dt) {
    switch (behaviour) {
    case NpcBehaviour::TakeCover: ActTakeCover(); break;
    case NpcBehaviour::Engage:
        Face(lastKnownPosition, dt);
        ActEngage();
        break;
    case NpcBehaviour::Reload:
        Face(lastKnownPosition, dt);
        ActReload();
        break;
    case NpcBehaviour::Patrol: ActPatrol(); break;
    case NpcBehaviour::Wander: ActWander(); break;
    case NpcBehaviour::Investigate: ActInvestigate(); break;
    case NpcBehaviour::Chase:
    case NpcBehaviour::Charge: ActChase(runSpeed); break;
    case NpcBehaviour::Melee:
        if (gTarget.valid) Face(gTarget.position, dt);
        ActMelee();
        break;
    case NpcBehaviour::Detonate: ActDetonate(); break;
    case NpcBehaviour::Flinch:
    case NpcBehaviour::Idle:
    case NpcBehaviour::Dead: break;
    }
}

// ---- cover -------------------------------------------------------------------------------------

bool NpcBrain::ChooseCover() {
    CoverGroup* g = group_.get();
    if (!g) return false;
    const NavMeshSurface* surface = NavMeshSurface::Active();
    const Vector3 at = transform().position();
    const Vector3 threat = lastKnownPosition;
    const float ownRange = Flat(threat - at);
    CoverPoint* best = nullptr;
    float bestScore = -1e9f;
    for (const auto& ref : g->points()) {
        CoverPoint* p = ref.get();
        if (!p || !p->usable || !p->FreeFor(this)) continue;
        float score = 0;
        if (p->Covers(threat, true)) score += 40;
        if (!p->Covers(threat, false)) score += 20;  // a line of fire when it stands up
        float walk = Flat(p->meshPosition - at);
        if (surface) {
            bool reaches = false;
            walk = surface->PathLength(at, p->meshPosition, reaches);
            if (!reaches) continue;
        }
        score += 20 * (1 - std::min(1.0f, walk / kMaxCoverPath));
        const float range = Flat(threat - p->meshPosition);
        if (std::abs(range - preferredRange) < 6) score += 10;
        if (range < ownRange - 3) score -= 30;  // never run at the threat to reach cover
        for (const auto& other : g->points()) {
            const CoverPoint* q = other.get();
            if (q && q != p && q->reservedBy && q->reservedBy.get() != this && q->reservedBy->Alive() &&
                Flat(q->meshPosition - p->meshPosition) < 3)
                score -= 15;  // a squad mate's spot right beside it
        }
        if (p == coverPoint.get()) score += 10;
        if (score > bestScore) {
            bestScore = score;
            best = p;
        }
    }
    if (!best) return false;
    if (coverPoint && coverPoint.get() != best && coverPoint->reservedBy.get() == this) coverPoint->reservedBy = nullptr;
    best->reservedBy = this;
    coverPoint = best;
    return true;
}

void NpcBrain::ReleaseCover() {
    if (CoverPoint* p = coverPoint.get(); p && p->reservedBy.get() == this) p->reservedBy = nullptr;
    coverPoint = nullptr;
    inCover = false;
}

void NpcBrain::GiveUpCover(const char* why, const engine::GameObject* where) {
    ReportOnce(std::string(why) + (where ? " '" + where->path() + "'" : std::string()));
    ReleaseCover();
    useCover_ = false;
    Hold();
}

void NpcBrain::ActTakeCover() {
    CoverPoint* p = coverPoint.get();
    NavAgent* a = Agent();
    if (!p || !a) return;
    if (a->pathStatus == NavPathStatus::Invalid || a->pathStatus == NavPathStatus::Partial)
        return GiveUpCover("no path to its cover point", &p->gameObject());
    if (!a->Arrived()) return;
    inCover = true;
    Hold();
    Crouch(true);
}

// ---- shooting ----------------------------------------------------------------------------------

void NpcBrain::ActEngage() {
    const float now = Time::time;
    if (inCover && burstLeft_ == 0 && now >= peekSwitch_) {
        peeking = !peeking;
        peekSwitch_ = now + (peeking ? peekTime : hideTime) * rng_.Range(0.8f, 1.2f);
        Crouch(!peeking);
        Play(peeking ? "idle" : "crouch");
    }
    if (!inCover && !peeking) {
        peeking = true;
        Crouch(false);
    }
    const bool canShoot = peeking && awareness == Awareness::Combat && canSee && roundsLeft > 0 && gTarget.valid;
    if (burstLeft_ == 0) {
        if (!canShoot || now < nextBurst_) return;
        // Both attack slots taken: it holds, and the squad's fire stays what two can do.
        if (group_ && !group_->TakeSlot(SquadSlot::Attack, *this)) return;
        burstLeft_ = rng_.Range(burstMin, std::max(burstMin, burstMax) + 1);
        nextShot_ = now;
        Play("shoot");
    }
    if (!canShoot) burstLeft_ = 0;
    else if (now >= nextShot_) Shoot();
    if (burstLeft_ == 0) {
        nextBurst_ = now + burstRest * rng_.Range(0.75f, 1.25f);
        if (group_) group_->FreeSlot(SquadSlot::Attack, *this);
    }
}

void NpcBrain::Shoot() {
    const float now = Time::time;
    const Vector3 from = MuzzlePosition();
    const RayResult r = CastTo(from, gTarget.chest);
    if (r == RayResult::NoBudget) return;  // the next frame
    nextShot_ = now + shotInterval;
    if (r == RayResult::Mate) {
        --burstLeft_;  // a squad mate in the line: that shot is held
        return;
    }
    if (r == RayResult::Blocked) {
        canSee = false;
        burstLeft_ = 0;
        return;
    }
    --burstLeft_;
    --roundsLeft;
    ++shotsFired;
    if (roundsLeft <= 0) burstLeft_ = 0;
    if (muzzleFlash) {
        muzzleFlash->SetActive(true);
        flashOff_ = now + kFlashTime;
    }
    // The aim settles again when the player has moved to a new spot.
    if (Flat(gTarget.position - focusAnchor_) > 1) {
        focusStart_ = now;
        focusAnchor_ = gTarget.position;
    }
    const bool first = firstShotPending_;
    firstShotPending_ = false;
    if (first) return;  // a warning: it misses
    if (rng_.value() < HitChance(Vector3::Distance(from, gTarget.chest))) {
        ++hitsLanded;
        DamagePlayer(damagePower, DamageKind::Bullet);
    }
}

float NpcBrain::HitChance(float distance) const {
    const float now = Time::time;
    float p = accuracy;
    if (distance > accurateRange) {
        const float t = (distance - accurateRange) / std::max(1.0f, sightRange - accurateRange);
        p = engine::Mathf::Lerp(accuracy, accuracy * 0.25f, t);
    }
    p *= engine::Mathf::Clamp01(0.3f + 0.7f * (now - focusStart_) / std::max(0.01f, focusTime));
    const Vector3 line = Flatten(gTarget.chest - transform().position()).normalized();
    const Vector3 v = gTarget.velocity;
    const float sideways = Flat(v - line * Vector3::Dot(v, line));
    p /= 1 + sideways / 2;
    p *= 1 + (stillBonus - 1) * engine::Mathf::Clamp01((now - gTarget.stillSince) / 2);
    return engine::Mathf::Clamp(p, 0.0f, 0.95f);
}

void NpcBrain::DamagePlayer(float amount, DamageKind kindOfHit) {
    PlayerCharacter* pc = gTarget.player.get();
    if (!pc) return;
    // Direct hit first: the lean collider takes its copy of the same attack as already paid.
    const Receivers found = FindReceivers(pc->gameObject());
    const Vector3 at = transform().position();
    const Damage hit = Damage::From(amount, (pc->transform().position() - at).normalized(), at, &transform(),
                                    kindOfHit, false);
    if (DamageReceiver* p = found.On(ReceiverRole::Player)) p->TakeDamage(hit);
    if (DamageReceiver* lean = found.On(ReceiverRole::Lean)) lean->TakeDamage(hit);
}

void NpcBrain::ActReload() {
    if (Time::time < reloadEnd_) return;
    reloading_ = false;
    roundsLeft = clipSize;
    if (group_) group_->FreeSlot(SquadSlot::Reload, *this);
}

// ---- moving ------------------------------------------------------------------------------------

void NpcBrain::ActPatrol() {
    const float now = Time::time;
    NavAgent* a = Agent();
    if (patrolPoints.empty() || !a) return;
    const size_t n = patrolPoints.size();
    engine::Transform* p = patrolPoints[static_cast<size_t>(patrolIndex_) % n].get();
    if (waiting_) {
        if (now < waitUntil_) return;
        waiting_ = false;
        patrolIndex_ = static_cast<int>((static_cast<size_t>(patrolIndex_) + 1) % n);
        if (engine::Transform* next = patrolPoints[static_cast<size_t>(patrolIndex_)].get()) MoveTo(next->position(), walkSpeed);
        Play("walk");
        return;
    }
    if (!p) {
        waiting_ = true;
        waitUntil_ = now;
        return;
    }
    if (a->pathStatus == NavPathStatus::Invalid || a->pathStatus == NavPathStatus::Partial) {
        ReportOnce("no path to its patrol point '" + p->gameObject().path() + "'");
        patrolOk_ = false;
        Hold();
        return;
    }
    if (!a->Arrived()) return;
    waiting_ = true;
    waitUntil_ = now + patrolWait;
    Hold();
    Play("idle");
}

void NpcBrain::ActWander() {
    const float now = Time::time;
    NavAgent* a = Agent();
    if (!a) return;
    if (waiting_) {
        if (now < waitUntil_) return;
        waiting_ = false;
        const engine::Vector2 d = rng_.insideUnitCircle() * wanderRadius;
        MoveTo(home_ + Vector3{d.x, 0, d.y}, walkSpeed);
        Play("walk");
        return;
    }
    // A point off the mesh or out of reach is given up for the next.
    if (a->Arrived() || a->pathStatus == NavPathStatus::Invalid || a->pathStatus == NavPathStatus::Partial) {
        waiting_ = true;
        waitUntil_ = now + patrolWait;
        Hold();
        Play("idle");
    }
}

void NpcBrain::ActInvestigate() {
    const float now = Time::time;
    NavAgent* a = Agent();
    if (!a) return;
    if (!waiting_ && Flat(lastKnownPosition - moveTarget_) > kRetargetDistance) MoveTo(lastKnownPosition, a->speed);
    if (waiting_) {
        // Looked round where the noise was: nothing; back to its round.
        if (now >= waitUntil_) {
            awareness = Awareness::Unaware;
            detection = 0;
            waiting_ = false;
        }
        return;
    }
    if (a->Arrived() || a->pathStatus == NavPathStatus::Invalid || a->pathStatus == NavPathStatus::Partial) {
        waiting_ = true;
        waitUntil_ = now + 3;
        Hold();
        Play("idle");
    }
}

void NpcBrain::ActChase(float speed) {
    const float now = Time::time;
    const Vector3 at = transform().position();
    Vector3 target = gTarget.valid ? gTarget.position : lastKnownPosition;
    // Up to striking distance, not into the player.
    const Vector3 back = Flatten(at - target);
    const float gap = kind == NpcKind::Zombie ? meleeRange * 0.6f : blastRange * 0.5f;
    if (back.magnitude() <= gap) {
        if (moving_) Hold();
        Face(target, Time::deltaTime);
        return;
    }
    target += back.normalized() * gap;
    const float moved = Flat(target - moveTarget_);
    // Every frame would leave agents stuck replanning: a new path only for a real move.
    if (!moving_ || moved > kRetargetDistance || (now - moveRequested_ >= kRetargetTime && moved > 0.1f))
        MoveTo(target, speed);
}

void NpcBrain::ActMelee() {
    const float now = Time::time;
    if (!windUp_ || now < strikeAt_) return;
    windUp_ = false;
    meleeReady_ = now + meleeRecover;
    // Only a player still in reach at the strike is hit: stepping back pays.
    if (gTarget.valid && Flat(gTarget.position - transform().position()) <= meleeRange * 1.25f)
        DamagePlayer(meleeDamage, DamageKind::Melee);
    Play("idle");
}

void NpcBrain::ActDetonate() {
    if (Time::time < blastAt_) return;
    const Vector3 at = transform().position() + Vector3::up();
    bool reaches = false;
    if (gTarget.valid && Vector3::Distance(gTarget.position, transform().position()) <= blastRadius) {
        const RayResult r = CastTo(at, gTarget.chest);
        if (r == RayResult::NoBudget) return;
        reaches = r != RayResult::Blocked;  // walls stop a blast; people do not
    }
    fuseLit_ = false;
    PlayerCharacter* pc = gTarget.player.get();
    ImpactEffects* fx = pc && pc->impactEffects ? pc->impactEffects.get() : engine::FindObjectOfType<ImpactEffects>();
    if (fx) fx->ExplosionEffect(at);
    if (reaches) DamagePlayer(blastDamage, DamageKind::Blast);
    // Gone with its blast, as the player's trigger handling takes it: no kill to count.
    dead_ = true;
    behaviour = NpcBehaviour::Dead;
    FreeSlots();
    ReleaseCover();
    gameObject().SetActive(false);
}

void NpcBrain::MoveTo(Vector3 target, float speed) {
    NavAgent* a = Agent();
    if (!a) return;
    bool changed = false;
    if (a->speed != speed) {
        a->speed = speed;
        changed = true;
    }
    if (a->avoidance == NavAvoidance::None) {
        a->avoidance = NavAvoidance::Low;
        changed = true;
    }
    if (changed) a->ApplySettings();
    a->Resume();
    a->updateRotation = true;
    moveTarget_ = target;
    moveRequested_ = Time::time;
    moving_ = true;
    a->SetDestination(target);
}

void NpcBrain::Hold() {
    moving_ = false;
    NavAgent* a = Agent();
    if (!a) return;
    a->ResetPath();
    a->updateRotation = false;
    // Standing agents need no avoidance: it only costs.
    if (a->avoidance != NavAvoidance::None) {
        a->avoidance = NavAvoidance::None;
        a->ApplySettings();
    }
}

void NpcBrain::Face(Vector3 at, float dt) {
    const Vector3 to = Flatten(at - transform().position());
    if (to.sqrMagnitude() < 1e-4f) return;
    const engine::Quaternion want = engine::Quaternion::LookRotation(to);
    const engine::Quaternion now = transform().rotation();
    if (engine::Quaternion::Angle(now, want) < 0.5f) return;
    transform().SetRotation(engine::Quaternion::RotateTowards(now, want, kTurnSpeed * dt));
}

void NpcBrain::Crouch(bool down) {
    if (down == crouched_) return;
    crouched_ = down;
    if (bodyPivot) bodyPivot->SetLocalPosition(pivotHome_ - Vector3::up() * (down ? crouchDrop : 0.0f));
}

void NpcBrain::Play(const char* clip) {
    engine::Animation* a = anim.get();
    if (!a || (playing_ && std::strcmp(playing_, clip) == 0)) return;
    playing_ = clip;
    if (a->GetClip(clip)) a->CrossFade(clip, 0.2f);
}

Vector3 NpcBrain::EyePosition() const {
    if (eye) return eye->position();
    return transform().position() + Vector3::up() * (eyeHeight - (crouched_ ? crouchDrop : 0.0f));
}

Vector3 NpcBrain::MuzzlePosition() const { return muzzle ? muzzle->position() : EyePosition(); }

NpcBrain::RayResult NpcBrain::CastTo(Vector3 from, Vector3 to) {
    const Vector3 d = to - from;
    const float dist = d.magnitude();
    if (dist < 1e-3f) return RayResult::Clear;
    const Vector3 dir = d / dist;
    Vector3 origin = from;
    float reach = dist + 0.5f;
    // Its own parts and trigger volumes are looked past.
    for (int i = 0; i < 3; ++i) {
        if (!TakeRay()) return RayResult::NoBudget;
        engine::RaycastHit hit;
        if (!engine::Physics::Raycast(origin, dir, hit, reach)) return RayResult::Clear;
        const engine::Collider* c = hit.collider.get();
        if (c && !c->isTrigger && !c->transform().IsChildOf(transform())) {
            if (c->GetComponentInParent<PlayerCharacter>() || c->GetComponentInParent<LeanCollider>())
                return RayResult::Player;
            return c->GetComponentInParent<NpcBrain>() ? RayResult::Mate : RayResult::Blocked;
        }
        origin = hit.point + dir * 0.02f;
        reach -= hit.distance + 0.02f;
        if (reach <= 0) return RayResult::Clear;
    }
    return RayResult::Blocked;
}

} // namespace kit
