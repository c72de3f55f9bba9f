/*
 * Holds the arrow mathematics used by both direction indicators, and the arrow that reacts to a
 * hit. showHitDirection takes the offset from enemy to player, has IndicatorAngle turn it into a
 * signed angle, rotates the image through SetScreenRotation and sets its visibility last.
 */
#include "mission/hitDirection.h"

#include "platform/engine/Codecs.h"
#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/StaticFields.h"
#include "platform/engine/ui/RectTransform.h"

namespace game {

void SetScreenRotation(engine::Component& arrow, float degrees) {
    if (auto* rect = arrow.GetComponent<engine::RectTransform>())
        rect->localRotationZ = degrees;
    else
        arrow.transform().SetLocalRotation(engine::Quaternion::Euler(0, 0, degrees));
}

float IndicatorAngle(const engine::Transform& indicator, engine::Vector3 relativePos, engine::Quaternion& rotation) {
    // Also an output: the caller keeps this look rotation in its own field.
    rotation = engine::Quaternion::LookRotation(relativePos, engine::Vector3::up());
    // Angle is unsigned, from 0 to 180, and cannot tell left from right. The dot product supplies
    // the side: 90 degrees with relativePos on the right becomes -90.
    float angle = engine::Quaternion::Angle(rotation, indicator.localRotation());
    if (engine::Vector3::Dot(indicator.right(), relativePos) > 0) angle = -angle;
    return angle;
}

void hitDirection::Describe(engine::ClassBuilder<hitDirection>& c) {
    c.field("target", &hitDirection::target, "null; the player's transform")
        .field("direction", &hitDirection::direction, "null; the arrow image")
        .field("relativePos", &hitDirection::relativePos, "run-time state")
        .field("rotation", &hitDirection::rotation, "run-time state")
        .field("rot", &hitDirection::rot, "0; run-time state, degrees");
}

ENGINE_REGISTER(hitDirection) { hitDirection::Describe(c); }

namespace {
[[maybe_unused]] const bool kInstanceRegistered = [] {
    engine::StaticFields::Add("hitDirection.instance", &hitDirection::instance);
    return true;
}();
} // namespace

void hitDirection::Start() { instance = this; }

void hitDirection::showHitDirection(engine::Ref<engine::Transform> enemypos, bool t) {
    // All three are required even when t is false, so hiding the arrow also needs an enemy
    // position.
    if (!target || !direction || !enemypos) {
        engine::Debug::LogError("hitDirection on " + gameObject().path() +
                                ": needs target, direction and an enemy position");
        return;
    }
    relativePos = target->position() - enemypos->position();
    rot = IndicatorAngle(transform(), relativePos, rotation);
    // Applied with the opposite sign: a rot of -30 turns the arrow to 30.
    SetScreenRotation(*direction, -rot);
    direction->gameObject().SetActive(t);
}

} // namespace game
