#pragma once
// A straight line of the render model (tracers): two world points, a width and a colour. Data
// only here; the windowed renderer draws enabled lines on active objects.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {

class LineRenderer : public Component {
    ENGINE_COMPONENT(LineRenderer, Component)
public:
    Vector3 startPosition{};
    Vector3 endPosition{};
    float width = 0.02f;  // m
    Color color{1, 1, 1, 1};

    /// Point 0 is the start, 1 the end; other indices are ignored.
    void SetPosition(int index, Vector3 position);
    Vector3 GetPosition(int index) const { return index == 0 ? startPosition : endPosition; }
    float length() const { return Vector3::Distance(startPosition, endPosition); }
};

} // namespace engine
