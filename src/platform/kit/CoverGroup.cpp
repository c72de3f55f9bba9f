/*
 * Shares threat news, cover points and a limited number of attack and reload slots among the
 * brains that join. Collect sizes the slots and gathers the usable points once, on Start or the
 * first Join, whichever comes first. Slots are refs to their holders, so a dead holder's slot can
 * be taken over without being freed. The public counts are recomputed from those refs after each
 * change rather than adjusted.
 */
#include "platform/kit/CoverGroup.h"

#include <algorithm>

#include "platform/engine/Codecs.h"
#include "platform/engine/Time.h"
#include "platform/kit/CoverPoint.h"
#include "platform/kit/NpcBrain.h"

namespace kit {

ENGINE_REGISTER(CoverGroup) {
    c.startOrder(-30);  // after the mesh is baked (it surveys its cover points), before its members
    c.field("attackSlots", &CoverGroup::attackSlots, "2; members that may shoot at once")
        .field("reloadSlots", &CoverGroup::reloadSlots, "1; members that may reload at once")
        .field("coverPoints", &CoverGroup::coverPoints, "[]; empty: the CoverPoints under this object")
        .field("alerted", &CoverGroup::alerted, "false; run-time state")
        .field("threatPosition", &CoverGroup::threatPosition, "0,0,0; run-time state")
        .field("lastSeenTime", &CoverGroup::lastSeenTime, "-16; s, run-time state")
        .field("members", &CoverGroup::members, "0; run-time state: alive")
        .field("shooting", &CoverGroup::shooting, "0; run-time state: attack slots held")
        .field("reloading", &CoverGroup::reloading, "0; run-time state: reload slots held");
}

void CoverGroup::Start() { Collect(); }

void CoverGroup::Collect() {
    if (collected_) return;
    collected_ = true;
    // The slot count is fixed here, so changing attackSlots later has no effect. A negative
    // setting gives no slots, and TakeSlot then returns false for that kind.
    attack_.assign(static_cast<size_t>(std::clamp(attackSlots, 0, 16)), nullptr);
    reload_.assign(static_cast<size_t>(std::clamp(reloadSlots, 0, 16)), nullptr);
    std::vector<CoverPoint*> found;
    if (!coverPoints.empty()) {
        for (auto& p : coverPoints)
            if (p) found.push_back(p.get());
    } else {
        found = gameObject().GetComponentsInChildren<CoverPoint>(true);
    }
    // Counted before the filter below, so pointCount() can exceed points().size() when some points
    // are inactive or off the mesh.
    pointCount_ = static_cast<int>(found.size());
    for (CoverPoint* p : found) {
        if (!p->isActiveAndEnabled()) continue;
        // The survey is what sets usable, so it has to come before the test.
        p->EnsureSurveyed();
        if (p->usable) points_.emplace_back(p);
    }
}

void CoverGroup::Join(NpcBrain& member) {
    Collect();
    // Joining twice keeps one entry, so a member is neither counted nor told news twice.
    if (std::find(members_.begin(), members_.end(), engine::Ref<NpcBrain>(&member)) == members_.end())
        members_.emplace_back(&member);
    Recount();
}

void CoverGroup::Recount() {
    members = 0;
    for (auto& m : members_) members += m && m->Alive();
    shooting = reloading = 0;
    for (auto& s : attack_) shooting += s && s->Alive();
    for (auto& s : reload_) reloading += s && s->Alive();
}

void CoverGroup::Share(NpcBrain& from, engine::Vector3 threat, bool seen) {
    alerted = true;
    threatPosition = threat;
    if (seen) lastSeenTime = engine::Time::time;
    for (auto& m : members_) {
        NpcBrain* b = m.get();
        // The sender is left out, since it already has the news.
        if (b && b != &from && b->Alive()) b->SquadNews(threat, seen);
    }
}

bool CoverGroup::TakeSlot(SquadSlot kind, NpcBrain& who) {
    auto& slots = kind == SquadSlot::Attack ? attack_ : reload_;
    // A holder asking again keeps its one slot instead of filling a second.
    if (Holds(kind, who)) return true;
    for (auto& s : slots) {
        if (s && s->Alive()) continue;
        s = &who;
        Recount();
        return true;
    }
    return false;
}

void CoverGroup::FreeSlot(SquadSlot kind, const NpcBrain& who) {
    auto& slots = kind == SquadSlot::Attack ? attack_ : reload_;
    for (auto& s : slots)
        if (s.get() == &who) s = nullptr;
    Recount();
}

bool CoverGroup::Holds(SquadSlot kind, const NpcBrain& who) const {
    const auto& slots = kind == SquadSlot::Attack ? attack_ : reload_;
    for (const auto& s : slots)
        if (s.get() == &who) return true;
    return false;
}

void CoverGroup::Leave(NpcBrain& who, engine::Vector3 where) {
    FreeSlot(SquadSlot::Attack, who);
    FreeSlot(SquadSlot::Reload, who);
    for (auto& p : points_)
        if (p && p->reservedBy.get() == &who) p->reservedBy = nullptr;
    // The leaver stays in members_; once it is no longer alive, the count and the news loop pass
    // over it.
    Recount();
    // A squad mate falling is heard by all: the threat is near where the shot came from.
    for (auto& m : members_) {
        NpcBrain* b = m.get();
        // Passed as not seen, and lastSeenTime is left as it was: a death tells where to look, not
        // that the threat was sighted.
        if (b && b != &who && b->Alive()) b->SquadNews(where, false);
    }
}

} // namespace kit
