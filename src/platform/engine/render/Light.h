#pragma once
// A light of the render model: directional (the sun), point or spot. Data only here; the windowed
// renderer lights with the enabled lights on active objects.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {

enum class LightType { Directional, Point, Spot };

class Light : public Component {
    ENGINE_COMPONENT(Light, Component)
public:
    LightType type = LightType::Point;
    Color color{1, 1, 1, 1};
    float intensity = 1;
    float range = 10;       // m, point and spot
    float spotAngle = 30;   // degrees, full cone
    bool shadows = false;

    void Awake() override;
};

} // namespace engine
