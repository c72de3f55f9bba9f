// The NPC brain's fighting: cover, shots, reloads, melee strikes and blasts.
#include "platform/kit/NpcBrain.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/kit/CoverGroup.h"
#include "platform/kit/CoverPoint.h"
#include "platform/kit/ImpactEffects.h"
#include "platform/kit/NavMeshSurface.h"
#include "platform/kit/NpcTarget.h"
#include "platform/kit/PlayerCharacter.h"

namespace kit {

using engine::Time;
using engine::Vector3;
using npc::Flat;
using npc::Flatten;
using npc::gTarget;

namespace {
constexpr float kFlashTime = 0.06f;  // s a muzzle flash shows
constexpr float kMaxCoverPath = 40;  // m: a longer walk to cover scores nothing for nearness
} // namespace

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
    // Chosen again while still taking cover (the last point was left for better, and this one
    // won): nothing sent it on its way yet.
    if (!inCover && !a->hasDestination) MoveTo(p->meshPosition, runSpeed);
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

// ---- melee and blasts ----------------------------------------------------------------------------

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

} // namespace kit
