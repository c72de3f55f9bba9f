#pragma once
// The hit-direction arrow: turned on the screen toward where a hit came from.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Transform.h"
#include "platform/engine/ui/Image.h"

namespace game {

/// Turns an arrow (its RectTransform, or its Transform without one) to `degrees` about the screen axis.
void SetScreenRotation(engine::Component& arrow, float degrees);

/// Angle from the indicator's own rotation to the look rotation along relativePos, negated when
/// relativePos lies to the indicator's right.
float IndicatorAngle(const engine::Transform& indicator, engine::Vector3 relativePos, engine::Quaternion& rotation);

class hitDirection : public engine::Behaviour {
    ENGINE_COMPONENT(hitDirection, engine::Behaviour)
public:
    static inline engine::Ref<hitDirection> instance;

    engine::Ref<engine::Transform> target;  // the player
    engine::Ref<engine::Image> direction;   // the arrow

    void Start() override;

    /// Points the arrow from enemypos toward the player and shows it (t) or hides it.
    void showHitDirection(engine::Ref<engine::Transform> enemypos, bool t);

    /// Registers the fields, private ones included.
    static void Describe(engine::ClassBuilder<hitDirection>& c);

private:
    engine::Vector3 relativePos{};
    engine::Quaternion rotation{};
    float rot = 0;  // degrees
};

} // namespace game
