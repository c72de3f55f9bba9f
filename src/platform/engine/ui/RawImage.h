#pragma once
// A texture drawn over its rectangle, tinted by the graphic's colour (the crosshair).
#include <string>

#include "platform/engine/ui/Graphic.h"

namespace engine {

class RawImage : public Graphic {
    ENGINE_COMPONENT(RawImage, Graphic)
public:
    std::string texture;  // asset path; empty draws a plain rectangle of the colour
};

} // namespace engine
