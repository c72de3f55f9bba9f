// The NPC brain: its set-up, senses, memory and the choice among its behaviours. Fighting is in
// NpcBrainCombat.cpp, walking and the body in NpcBrainBody.cpp.
#include "platform/kit/NpcBrain.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Codecs.h"
#include "platform/engine/Collider.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/kit/CharacterHealth.h"
#include "platform/kit/CoverGroup.h"
#include "platform/kit/CoverPoint.h"
#include "platform/kit/NavMeshSurface.h"
#include "platform/kit/NpcTarget.h"
#include "platform/kit/PlayerCharacter.h"

namespace kit {

// Decides what an NPC does next: it senses the player, keeps a memory of the threat, and picks one
// behaviour from a ranked list for its kind. Update refreshes the shared player record in gTarget,
// thinks when its turn is due, then runs the current behaviour with Act each frame. A think goes
// from Perceive through the ageing of awareness to the Wants tests, and Enter sets up a changed
// behaviour. Shots heard, squad news and hits arrive between thinks and write to the same memory.
// All brains share one ray budget a frame, so a think may be put off. Nothing is heard or thought
// until Start has run.
ENGINE_ENUM(NpcKind, "Soldier", "Zombie", "Bomber")
ENGINE_ENUM(Awareness, "Unaware", "Suspicious", "Alert", "Combat")
ENGINE_ENUM(NpcBehaviour, "Idle", "Patrol", "Wander", "Investigate", "TakeCover", "Engage", "Reload", "Flinch", "Chase",
            "Melee", "Charge", "Detonate", "Dead")

using engine::Time;
using engine::Vector3;
using npc::Flat;
using npc::Flatten;
using npc::gTarget;

// Each text gives the default first and the meaning after the semicolon. Fields marked run-time
// state are written by the brain as it plays; Start, for one, overwrites roundsLeft with clipSize.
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
        .field("hitSlow", &NpcBrain::hitSlow, "0.5; × a zombie's pace after a hit it lives through")
        .field("hitSlowTime", &NpcBrain::hitSlowTime, "2; s the slow lasts from the latest hit")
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
        .field("thinks", &NpcBrain::thinks, "0; run-time state")
        .field("slowedUntil", &NpcBrain::slowedUntil, "-16; s, run-time state: a hit slows a zombie until then");
}

namespace {

// Brains in the order they were switched on: hearing goes through them in that order.
std::vector<engine::Ref<NpcBrain>> gBrains;

// The frame gRaysUsed belongs to; -1 matches no real frame, so the first TakeRay starts a fresh
// count.
int gRayFrame = -1;
int gRaysUsed = 0;

constexpr float kCoverRecheck = 2;      // s between looks at whether the cover still covers
constexpr float kCoverRetry = 2;        // s before a soldier with no free cover looks again
constexpr float kTouchRange = 2;        // m: seen whatever the cone

// A stable id from the object's place: names and sibling indices from the root.
int PlaceId(const engine::GameObject& g) {
    // Xor and multiply fold each value into the hash, so order counts: renaming or reordering the
    // object or any of its parents gives another id, and with it another random stream.
    uint32_t h = 2166136261u;
    auto mix = [&h](uint32_t v) { h = (h ^ v) * 16777619u; };
    for (const engine::GameObject* o = &g; o; o = o->parent()) {
        for (char ch : o->name) mix(static_cast<unsigned char>(ch));
        // The offset lifts sibling indices above every byte value, so an index can't pass for a
        // letter of a name: index 65 goes in as 321, not as 'A'.
        mix(static_cast<uint32_t>(o->transform().GetSiblingIndex()) + 0x100u);
    }
    // The mask drops the sign bit so the id is never negative. A result of 0 becomes 1, because 0
    // in npcId means that no id was set.
    const int id = static_cast<int>(h & 0x7fffffffu);
    return id ? id : 1;
}

// Ranked from most to least urgent: Think takes the first one Wants accepts. Idle, which always
// accepts, must stay last so that every think ends with a choice.
constexpr NpcBehaviour kSoldier[] = {NpcBehaviour::Flinch, NpcBehaviour::Reload, NpcBehaviour::TakeCover,
                                     NpcBehaviour::Engage, NpcBehaviour::Investigate, NpcBehaviour::Patrol,
                                     NpcBehaviour::Idle};
// Melee stands above Chase, so a zombie in reach stops to strike; while meleeReady_ is still
// ahead, Melee refuses and Chase takes over.
constexpr NpcBehaviour kZombie[] = {NpcBehaviour::Flinch, NpcBehaviour::Melee,  NpcBehaviour::Chase,
                                    NpcBehaviour::Investigate, NpcBehaviour::Patrol, NpcBehaviour::Wander,
                                    NpcBehaviour::Idle};
// Has no Flinch, in step with OnHurt, which neither sets flinchUntil_ nor enters Flinch for a
// bomber.
constexpr NpcBehaviour kBomber[] = {NpcBehaviour::Detonate, NpcBehaviour::Charge, NpcBehaviour::Investigate,
                                    NpcBehaviour::Patrol, NpcBehaviour::Wander, NpcBehaviour::Idle};

} // namespace

// Refreshes the player record that all brains read. Every brain calls it from Update, but only the
// first call in a frame does the work.
void npc::TrackTarget() {
    const int f = Time::frameCount;
    // A second pass in the same frame would measure no movement and set the velocity to zero.
    if (gTarget.frame == f) return;
    // A frame count lower than the stored one means the counter started again, so the record is
    // left over from an earlier run.
    const bool newRun = f < gTarget.frame;
    gTarget.frame = f;
    PlayerCharacter* p = gTarget.player.get();
    // Searching the whole scene is costly, so without a player it is done at most once in 30
    // frames: after a miss at frame 100 the next look is at 130. A restarted counter lifts the
    // wait.
    if (!p && (newRun || f - gTarget.lookedFrame >= 30 || f < gTarget.lookedFrame)) {
        gTarget.lookedFrame = f;
        p = engine::FindObjectOfType<PlayerCharacter>();
        gTarget.player = p;
        gTarget.body = p ? p->GetComponent<engine::Collider>() : nullptr;
        if (p) {
            // Starting from the present position keeps the velocity step below from measuring a
            // jump from the old record.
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
    // Must come before position is overwritten, as it needs last frame's value. With time stopped
    // the last velocity stays, which also avoids dividing by zero.
    if (Time::deltaTime > 0) gTarget.velocity = Flatten(at - gTarget.position) / Time::deltaTime;
    gTarget.position = at;
    // Pushed forward while the player moves faster than 0.3 m/s, so the time since stillSince is
    // how long the player has stood still.
    if (Flat(gTarget.velocity) > 0.3f) gTarget.stillSince = Time::time;
    const engine::Collider* body = gTarget.body.get();
    // The point sight rays aim at: the middle of the collider, or 1 m above the position when
    // there is none.
    gTarget.chest = body ? body->bounds().center : at + Vector3::up();
    // A dead player is still tracked but no longer valid, so Perceive stops seeing it and the
    // range tests in Wants fail.
    gTarget.valid = !p->dead && p->hitPoints > 0;
}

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

// The counter is reset only by TakeRay, so a count from an earlier frame must be read as 0 here.
int NpcBrain::RaysThisFrame() { return gRayFrame == Time::frameCount ? gRaysUsed : 0; }

// Tells every living, started brain within reach of a shot. Reach scales with the listener: a
// radius of 30 m and a hearing of 0.5 make 15 m, compared as squares (225) to save a root.
void NpcBrain::HearShot(Vector3 origin, float radius) {
    // Written as a negation so that a NaN radius is turned away along with zero and negative ones.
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

// Adds the brain to the hearing list once; a second entry would make it hear each shot twice.
void NpcBrain::OnEnable() {
    const engine::Ref<NpcBrain> self = this;
    if (std::find(gBrains.begin(), gBrains.end(), self) != gBrains.end()) return;
    if (gBrains.capacity() == 0) gBrains.reserve(64);
    gBrains.push_back(self);
}

// Leaves the hearing list, clearing out references to destroyed brains on the way, and gives back
// squad slots and cover so that a switched-off brain doesn't keep them from others.
void NpcBrain::OnDisable() {
    gBrains.erase(std::remove_if(gBrains.begin(), gBrains.end(),
                                 [this](const engine::Ref<NpcBrain>& b) { return !b || b.get() == this; }),
                  gBrains.end());
    FreeSlots();
    ReleaseCover();
}

void NpcBrain::Start() {
    started_ = true;
    // A new scene's player is looked for at once, not when the search of the last scene's is due:
    // a level then plays the same however it was reached.
    if (!gTarget.player) gTarget.lookedFrame = Time::frameCount - 30;
    // References set in the scene win; only empty ones are looked up.
    if (!health) health = GetComponent<CharacterHealth>();
    if (!anim) anim = GetComponentInChildren<engine::Animation>(true);
    if (npcId == 0) npcId = PlaceId(gameObject());
    // The same engine seed and id give the same stream on every run. The multiplication spreads
    // neighbouring ids such as 1 and 2 far apart. This must come before the first draw from rng_
    // just below.
    rng_.InitState(engine::Random::seed() ^ (static_cast<uint32_t>(npcId) * 0x9E3779B9u));
    home_ = transform().position();
    roundsLeft = clipSize;
    // A random first delay of up to one interval spreads the brains over different frames, so they
    // don't all ask for rays at once.
    nextThink_ = Time::time + rng_.value() * kThinkInterval;
    if (bodyPivot) pivotHome_ = bodyPivot->localPosition();
    group_ = GetComponentInParent<CoverGroup>();
    if (group_) group_->Join(*this);
    // Taking cover needs all three: a soldier, a group that owns the points, and an agent to walk
    // there. Otherwise Wants refuses TakeCover and the soldier fights in the open.
    useCover_ = kind == NpcKind::Soldier && group_ && Agent();
    if (kind == NpcKind::Soldier && group_ && group_->pointCount() == 0) {
        ReportOnce("its cover group '" + group_->gameObject().path() + "' has no cover points");
        useCover_ = false;
    }
    if (kind == NpcKind::Bomber && !bombVolume) {
        // The loop doesn't stop at a match, so with several tagged children the last one is kept.
        for (engine::GameObject* child : gameObject().children())
            if (child->CompareTag("SucideBomber")) bombVolume = child;
        if (!bombVolume) ReportOnce("a bomber without a child trigger volume tagged \"SucideBomber\"");
    }
    Play("idle");
}

// Logs only the first problem of this brain, but sets holdGround_ each time. In Wants that flag
// rules out Investigate and lets a soldier engage when merely Alert, even out of cover.
void NpcBrain::ReportOnce(const std::string& what) {
    holdGround_ = true;
    if (reported_) return;
    reported_ = true;
    engine::Debug::LogError("NpcBrain '" + gameObject().path() + "': " + what + "; it stands and fights where it is");
}

// ---- the frame ---------------------------------------------------------------------------------

void NpcBrain::Update() {
    if (dead_ || !started_) return;
    npc::TrackTarget();
    const float now = Time::time;
    // Done before the HoldingFire return, so a flash lit just before the hold still goes out on
    // time.
    if (muzzleFlash && flashOff_ <= now && muzzleFlash->activeSelf()) muzzleFlash->SetActive(false);
    // The final-kill bullet is a held breath for the whole level: nobody moves on or strikes.
    if (HoldingFire()) return;
    // Think returns false when it got no ray; nextThink_ then stays in the past and the brain
    // tries again next frame.
    if (now >= nextThink_ && Think()) {
        // Adding to the due time rather than to now keeps the rhythm even. If that is still in the
        // past after a long frame, the rhythm restarts from now, or the brain would think every
        // frame to catch up.
        nextThink_ += kThinkInterval;
        if (nextThink_ <= now) nextThink_ = now + kThinkInterval;
    }
    if (!dead_) Act(Time::deltaTime);
}

// One full decision: sense, age the memory, check the cover, choose. Returns false, with nothing
// changed, when Perceive found the ray budget spent.
bool NpcBrain::Think() {
    if (!Perceive()) return false;  // no ray left this frame: next frame
    ++thinks;
    const float now = Time::time;
    // Checked on the first completed think only, and before the choice below, so that the first
    // choice already respects it. Clearing patrolOk_ rules out Wander as well as Patrol.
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
        // Restarts the clock for the next stage, so forgetting takes two spells. With giveUpTime
        // 10 and the last news at second 0, Combat ends just after 10 and Alert just after 20.
        alertSince_ = now;
    }
    // The latest of the three times counts, so a shot heard or news from the squad prolongs the
    // search.
    if (awareness == Awareness::Alert && now - std::max({alertSince_, heardTime_, lastSeenTime}) > giveUpTime) {
        awareness = Awareness::Unaware;
        detection = 0;
        ReleaseCover();
    }
    // Suspicion needs both: detection drained to 0 and giveUpTime passed since it arose.
    if (awareness == Awareness::Suspicious && detection <= 0 && now - alertSince_ > giveUpTime)
        awareness = Awareness::Unaware;

    // Cover that no longer covers (the threat went round it) is left for better.
    if (inCover && coverPoint && awareness >= Awareness::Alert && now - coverChecked_ >= kCoverRecheck) {
        // Here the field is the time of the last check; in Wants it is the time before which no
        // new cover is sought. Set to now, it doesn't hold back a new choice in this same think.
        coverChecked_ = now;
        if (!coverPoint->Covers(lastKnownPosition, true)) ReleaseCover();
    }

    const NpcBehaviour* list = kind == NpcKind::Zombie ? kZombie : kind == NpcKind::Bomber ? kBomber : kSoldier;
    const size_t count = kind == NpcKind::Zombie ? std::size(kZombie) : kind == NpcKind::Bomber ? std::size(kBomber)
                                                                                              : std::size(kSoldier);
    // Stops at the first behaviour that accepts. This matters beyond the choice itself, since
    // Wants may take a squad slot or reserve cover, and lower entries must not be asked once a
    // higher one has won.
    for (size_t i = 0; i < count; ++i) {
        if (!Wants(list[i])) continue;
        // A behaviour that goes on is not entered again, which would restart its animation and
        // timers.
        if (list[i] != behaviour) Enter(list[i]);
        break;
    }
    return true;
}

// Tests run from cheap to dear: range, view cone, then a ray, so that the shared budget goes only
// to players who could be seen. Returns false only when no ray was left, leaving canSee and
// detection as they were.
bool NpcBrain::Perceive() {
    const float now = Time::time;
    // Used whenever the player is out of sight. Detection drains at 0.25 a second, so 0.5 is gone
    // in 2 s, but only below Alert; a brain already searching keeps it and spots the player again
    // sooner.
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
    // Within kTouchRange the cone doesn't count: a player right behind is noticed too, if the ray
    // gets through.
    if (angle > half && dist > kTouchRange) return decay();
    const RayResult r = CastTo(eyeAt, gTarget.chest);
    if (r == RayResult::NoBudget) return false;
    canSee = r == RayResult::Player || r == RayResult::Clear;
    if (!canSee) return decay();

    // Detection gained per second. With noticeTime 0.8 the base is 1.25; a still player dead ahead
    // at 20 m of a 40 m range gives × 0.625, so 0.78 a second and about 1.3 s to be noticed. The
    // edge of the cone halves the rate and full range quarters it.
    float rate = 1.0f / std::max(0.05f, noticeTime);
    rate *= 1 - 0.5f * std::min(1.0f, angle / half);
    rate *= 1 - 0.75f * dist / std::max(1.0f, sightRange);
    if (Flat(gTarget.velocity) > 0.3f) rate *= 1.5f;
    // Indexed by awareness, so the entries must follow its order. In Combat the 1.3 s of the
    // example above shrink to about 0.16 s.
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

// Records a sighting by its own eyes and shares it with the group. Called at each think that sees
// the player with detection full, so lastSeenTime stays fresh as long as sight lasts.
void NpcBrain::Spot(Vector3 at) {
    const float now = Time::time;
    // A new contact (its own eyes, not a squad mate's word): the aim starts wide and the first
    // shot goes astray.
    if (now - ownSeenTime_ > 2) {
        focusStart_ = now;
        focusAnchor_ = at;
        firstShotPending_ = true;
    }
    // Kept apart from lastSeenTime, which a hit or a squad mate's word also moves; only this one
    // tells whether the aim must settle anew.
    ownSeenTime_ = now;
    awareness = Awareness::Combat;
    lastKnownPosition = at;
    lastSeenTime = now;
    if (CoverGroup* g = group_.get()) g->Share(*this, at, true);
}

// Raises the brain to Alert at least, never to Combat: a sound gives a place to search, not a
// target.
void NpcBrain::Hear(Vector3 origin) {
    const float now = Time::time;
    heardTime_ = now;
    if (awareness < Awareness::Alert) {
        awareness = Awareness::Alert;
        alertSince_ = now;
    }
    // A brain that saw the player within the last second trusts its eyes over the sound.
    if (awareness != Awareness::Combat || now - lastSeenTime > 1) lastKnownPosition = origin;
    // Half noticed already, so the next look needs at most the other half.
    detection = std::max(detection, 0.5f);
    if (CoverGroup* g = group_.get()) g->Share(*this, origin, false);
}

// Takes in news from the group without sharing it again, so word doesn't echo round the squad.
// More news during Combat moves lastKnownPosition but not lastSeenTime; without a sighting of its
// own the brain still drops to Alert after giveUpTime.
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
    // Word of a mere noise must not replace the place a fighting brain already has.
    if (awareness != Awareness::Combat) lastKnownPosition = threat;
    detection = std::max(detection, 0.5f);
}

// Turns a hit into knowledge of the threat and a flinch. The origin is the damage's source if
// known, else the player's position, else its own.
void NpcBrain::OnHurt(const Damage& damage) {
    if (dead_) return;
    const float now = Time::time;
    if (kind != NpcKind::Bomber) flinchUntil_ = now + flinchTime;
    // A zombie keeps coming after a hit, but drags itself for a while.
    if (kind == NpcKind::Zombie) slowedUntil = now + hitSlowTime;
    const Vector3 from = damage.hasSourcePosition ? damage.sourcePosition
                         : gTarget.valid          ? gTarget.position
                                                  : transform().position();
    // A hit says where the shooter is, though it has not been seen: a glance now finds it.
    if (awareness != Awareness::Combat) lastSeenTime = now;
    awareness = Awareness::Combat;
    heardTime_ = now;
    // Keeps the ground position of the source but takes the height from the player record.
    lastKnownPosition = Flatten(from) + Vector3::up() * gTarget.position.y;
    detection = 1;
    // Shared as not seen, so mates are put on Alert rather than sent into Combat.
    if (CoverGroup* g = group_.get()) g->Share(*this, lastKnownPosition, false);
    // Entered at once instead of at the next think. A further hit while flinching only moves
    // flinchUntil_, without starting the animation again.
    if (behaviour != NpcBehaviour::Flinch && kind != NpcKind::Bomber) Enter(NpcBehaviour::Flinch);
}

void NpcBrain::OnDeath(Vector3 attackerPosition) {
    if (dead_) return;
    dead_ = true;
    behaviour = NpcBehaviour::Dead;
    FreeSlots();
    ReleaseCover();
    // Update returns early for a dead brain, so nothing later would switch the flash off.
    if (muzzleFlash) muzzleFlash->SetActive(false);
    if (CoverGroup* g = group_.get()) g->Leave(*this, attackerPosition);
}

// Ends any burst and gives up both squad slots, whichever of them it holds.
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
    // Distance over the ground, heights ignored. Without a valid player it is so large that no
    // range test passes.
    const float toPlayer = gTarget.valid ? Flat(gTarget.position - transform().position()) : 1e9f;
    switch (b) {
    case NpcBehaviour::Flinch: return now < flinchUntil_;
    case NpcBehaviour::Reload:
        if (kind != NpcKind::Soldier) return false;
        // Stays true after an interruption, so a soldier hit while reloading goes back to it
        // without asking for the slot again.
        if (reloading_) return true;
        if (roundsLeft > 0) return false;
        // Refused a slot, the soldier falls through to the lower entries with an empty clip and
        // asks again next think. Without a group nobody has to be asked.
        return !group_ || group_->TakeSlot(SquadSlot::Reload, *this);
    case NpcBehaviour::TakeCover:
        if (kind != NpcKind::Soldier || !useCover_ || inCover || awareness < Awareness::Alert) return false;
        // A point is chosen but not yet reached, so keep going there.
        if (coverPoint) return true;
        if (now < coverChecked_) return false;
        if (ChooseCover()) return true;
        coverChecked_ = now + kCoverRetry;  // nothing free: fight here a while, then look again
        return false;
    case NpcBehaviour::Engage:
        // When merely Alert a soldier engages only from cover or when it can't go searching;
        // otherwise Investigate below takes it.
        return kind == NpcKind::Soldier &&
               (awareness == Awareness::Combat || (awareness == Awareness::Alert && (inCover || holdGround_)));
    case NpcBehaviour::Investigate: return awareness >= Awareness::Alert && !holdGround_;
    case NpcBehaviour::Patrol: return patrolOk_ && !patrolPoints.empty();
    case NpcBehaviour::Wander: return kind != NpcKind::Soldier && wanderRadius > 0 && patrolOk_;
    case NpcBehaviour::Idle: return true;
    case NpcBehaviour::Melee:
        // A swing once begun stays wanted even if the player steps out of reach, until windUp_ is
        // cleared.
        return kind == NpcKind::Zombie &&
               (windUp_ || (awareness == Awareness::Combat && toPlayer <= meleeRange && now >= meleeReady_));
    case NpcBehaviour::Chase: return kind == NpcKind::Zombie && awareness == Awareness::Combat;
    case NpcBehaviour::Charge: return kind == NpcKind::Bomber && awareness == Awareness::Combat;
    case NpcBehaviour::Detonate:
        // Likewise a lit fuse keeps the bomber here however far the player runs.
        return kind == NpcKind::Bomber && (fuseLit_ || (awareness == Awareness::Combat && toPlayer <= blastRange));
    case NpcBehaviour::Dead: return false;
    }
    return false;
}

// Switches behaviour and does its one-time set-up; Act then carries it on each frame.
void NpcBrain::Enter(NpcBehaviour b) {
    const float now = Time::time;
    // Has to run before behaviour is overwritten, since it looks at the one being left. Other
    // soldiers can then have the attack slot.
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
        // Coming back from a flinch keeps the old end time, so a hit doesn't lengthen the reload.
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
        // In cover the first rise comes after 30 to 100 % of hideTime, 0.42 to 1.4 s by default,
        // so soldiers don't all pop up together. In the open there is no wait.
        peekSwitch_ = now + (inCover ? hideTime * rng_.Range(0.3f, 1.0f) : 0.0f);
        Play(inCover ? "crouch" : "idle");
        break;
    case NpcBehaviour::Investigate:
        Crouch(false);
        MoveTo(lastKnownPosition, kind == NpcKind::Soldier ? walkSpeed : runSpeed);
        Play(kind == NpcKind::Soldier ? "walk" : "run");
        break;
    case NpcBehaviour::Patrol:
        // The list may have become shorter since the last patrol. Wants has made sure it isn't
        // empty, so index 0 exists.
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
        // Guarded like the reload: a zombie that flinches during its swing keeps the first strike
        // time.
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

// Runs the current behaviour for one frame. Engage and Reload turn to lastKnownPosition, not to
// the player, so a soldier who lost sight looks where it believes the threat to be.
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

} // namespace kit
