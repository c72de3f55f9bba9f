#pragma once
// Base of everything a canvas draws: a colour, and whether taps on it are caught. Registered as
// abstract, so data files name one of the concrete kinds.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {

class Graphic : public Behaviour {
    ENGINE_COMPONENT(Graphic, Behaviour)
public:
    Color color = Color::white();
    bool raycastTarget = true;  // catches taps, so widgets behind it do not get them
};

} // namespace engine
