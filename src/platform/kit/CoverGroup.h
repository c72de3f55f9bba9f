#pragma once
// A squad: the NPC enemies under this object, with the cover points they share. A sighting or a
// sound one member has reaches all; a cover point one has chosen is reserved for it; only so many
// may shoot at once (attack slots) or reload at once (reload slots), which also caps the damage a
// squad deals per second. An inactive cover-group object is a squad not fighting yet.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"

namespace kit {

class CoverPoint;
class NpcBrain;

enum class SquadSlot { Attack, Reload };

class CoverGroup : public engine::Behaviour {
    ENGINE_COMPONENT(CoverGroup, engine::Behaviour)
public:
    int attackSlots = 2;
    int reloadSlots = 1;
    /// Empty: the CoverPoints under this object. Points kept elsewhere leave this object's
    /// children its enemies alone (what the mission set-up counts).
    std::vector<engine::Ref<CoverPoint>> coverPoints;

    // Run-time state.
    bool alerted = false;
    engine::Vector3 threatPosition{};
    float lastSeenTime = -16;  // s of game time the threat was last seen by a member
    int members = 0;           // alive
    int shooting = 0;          // attack slots held
    int reloading = 0;         // reload slots held

    /// Called by a member's brain when it starts.
    void Join(NpcBrain& member);
    /// A member heard or saw the threat: everyone in the squad knows.
    void Share(NpcBrain& from, engine::Vector3 threat, bool seen);
    /// The first free slot of the kind, or false; a dead holder's slot is free.
    bool TakeSlot(SquadSlot kind, NpcBrain& who);
    void FreeSlot(SquadSlot kind, const NpcBrain& who);
    bool Holds(SquadSlot kind, const NpcBrain& who) const;
    /// A member leaves (dies): its slots and cover go back; the others hear of it.
    void Leave(NpcBrain& who, engine::Vector3 where);

    /// The cover points of the squad that are on the mesh.
    const std::vector<engine::Ref<CoverPoint>>& points() const { return points_; }
    /// How many cover points the squad has, on the mesh or not.
    int pointCount() const { return pointCount_; }

    void Start() override;

private:
    void Collect();
    void Recount();

    std::vector<engine::Ref<NpcBrain>> members_;
    std::vector<engine::Ref<CoverPoint>> points_;
    std::vector<engine::Ref<NpcBrain>> attack_, reload_;
    int pointCount_ = 0;
    bool collected_ = false;
};

} // namespace kit
