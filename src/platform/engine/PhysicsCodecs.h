#pragma once
// Field codecs of the physics value types, for components that keep a cast's result as state.
#include "platform/engine/Codecs.h"
#include "platform/engine/Collider.h"
#include "platform/engine/Physics.h"

namespace engine {

/// A cast hit, read-only in text: "none", or "point=x,y,z normal=x,y,z distance=D collider=PATH".
template <>
struct Codec<RaycastHit> {
    static std::string TypeName() { return "RaycastHit"; }
    static bool FromJson(RaycastHit&, const json& j, LoadContext&, std::string& err) {
        err = "a cast hit is run-time state and cannot be set in data, got " + j.dump();
        return false;
    }
    static std::string ToText(const RaycastHit& v) {
        if (!v.collider) return "none";
        return "point=" + Codec<Vector3>::ToText(v.point) + " normal=" + Codec<Vector3>::ToText(v.normal) +
               " distance=" + FormatNumber(v.distance) + " collider=" + Codec<Ref<Collider>>::ToText(v.collider);
    }
    static bool FromText(RaycastHit&, std::string_view, std::string& err) {
        err = "a cast hit can only be read";
        return false;
    }
    static void Copy(RaycastHit& d, const RaycastHit& s, const CloneMap& map) {
        d = s;
        Codec<Ref<Collider>>::Copy(d.collider, s.collider, map);
    }
};

} // namespace engine
