/*
 * Keeps an on-screen arrow and a distance text in step with two transforms. FixedUpdate measures
 * the distance, writes the readout, then gets a signed angle from IndicatorAngle and hands it,
 * less the image's offset, to SetScreenRotation. Those two helpers are shared with the hit arrow.
 * Nothing is updated until all four references are set.
 */
#include "mission/TargetDirectionIndicator.h"

#include <cmath>
#include <limits>

#include "mission/hitDirection.h"
#include "platform/engine/Codecs.h"
#include "platform/engine/Debug.h"
#include "platform/engine/StaticFields.h"

namespace game {

namespace {
int WholeMetres(float distance) {
    // Beyond the int range the cast would be undefined; no level is that large, but stay defined.
    constexpr float kMax = static_cast<float>(std::numeric_limits<int>::max());
    // Written as a negated comparison so that NaN lands here too, since any comparison with NaN is
    // false. NaN reads as 0 and an oversized distance as the largest int.
    if (!(distance < kMax)) return std::isnan(distance) ? 0 : std::numeric_limits<int>::max();
    return static_cast<int>(distance);
}
} // namespace

std::string DistanceReadout(float distance) { return std::to_string(WholeMetres(distance)) + "m"; }

void TargetDirectionIndicator::Describe(engine::ClassBuilder<TargetDirectionIndicator>& c) {
    c.field("targetpos", &TargetDirectionIndicator::targetpos, "null; the objective's transform")
        .field("player", &TargetDirectionIndicator::player, "null; the player's transform")
        .field("direction", &TargetDirectionIndicator::direction, "null; the arrow image")
        .field("distancText", &TargetDirectionIndicator::distancText, "null; the distance readout")
        .field("distance", &TargetDirectionIndicator::distance, "0; run-time state, metres")
        .field("dist", &TargetDirectionIndicator::dist, "0; run-time state, whole metres")
        .field("rotation", &TargetDirectionIndicator::rotation, "run-time state")
        .field("relativePos", &TargetDirectionIndicator::relativePos, "run-time state")
        .field("rot", &TargetDirectionIndicator::rot, "0; run-time state, degrees");
}

ENGINE_REGISTER(TargetDirectionIndicator) { TargetDirectionIndicator::Describe(c); }

namespace {
// The constant exists only so that its initialiser runs and registers the static instance by name.
[[maybe_unused]] const bool kInstanceRegistered = [] {
    engine::StaticFields::Add("TargetDirectionIndicator.instance", &TargetDirectionIndicator::instance);
    return true;
}();
} // namespace

void TargetDirectionIndicator::Start() { instance = this; }

void TargetDirectionIndicator::FixedUpdate() {
    if (!player || !targetpos || !direction || !distancText) {
        // The check repeats every physics step, so reported_ limits the log to one error per
        // component.
        if (!reported_)
            engine::Debug::LogError("TargetDirectionIndicator on " + gameObject().path() +
                                    ": needs targetpos, player, direction and distancText");
        reported_ = true;
        return;
    }
    distance = engine::Vector3::Distance(player->position(), targetpos->position());
    dist = WholeMetres(distance);
    distancText->text = DistanceReadout(distance);

    // From the target to the player: the opposite order of the hit arrow.
    relativePos = player->position() - targetpos->position();
    // IndicatorAngle also stores the look rotation in `rotation`. A result of 130 degrees turns
    // the arrow to 130 - 100 = 30.
    rot = IndicatorAngle(transform(), relativePos, rotation);
    SetScreenRotation(*direction, rot - kArrowOffset);
}

} // namespace game
