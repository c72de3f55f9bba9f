#pragma once
// The target arrow and its distance readout: every physics step it shows the whole metres to the
// objective and turns the arrow toward it.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Transform.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace game {

/// Whole metres, truncated toward zero, followed by "m" (12.9 reads "12m").
std::string DistanceReadout(float distance);

class TargetDirectionIndicator : public engine::Behaviour {
    ENGINE_COMPONENT(TargetDirectionIndicator, engine::Behaviour)
public:
    static inline engine::Ref<TargetDirectionIndicator> instance;

    // The arrow sits 100 degrees off the target direction in its image.
    static constexpr float kArrowOffset = 100;

    engine::Ref<engine::Transform> targetpos;  // the objective
    engine::Ref<engine::Transform> player;
    engine::Ref<engine::Image> direction;      // the arrow
    engine::Ref<engine::Text> distancText;

    void Start() override;
    void FixedUpdate() override;

    /// Registers the fields, private ones included.
    static void Describe(engine::ClassBuilder<TargetDirectionIndicator>& c);

private:
    float distance = 0;
    int dist = 0;
    engine::Quaternion rotation{};
    engine::Vector3 relativePos{};
    float rot = 0;
    bool reported_ = false;
};

} // namespace game
