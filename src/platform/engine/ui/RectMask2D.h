#pragma once
// Clips everything under its object to its own rectangle: drawing stops at the edges and taps
// outside it miss what lies under it (a scroll view's viewport).
#include "platform/engine/Component.h"

namespace engine {

class RectMask2D : public Behaviour {
    ENGINE_COMPONENT(RectMask2D, Behaviour)
};

} // namespace engine
