#pragma once
// A line or block of text in its rectangle.
#include <string>

#include "platform/engine/ui/Graphic.h"

namespace engine {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

class Text : public Graphic {
    ENGINE_COMPONENT(Text, Graphic)
public:
    std::string text;
    std::string font;  // asset path; empty uses the default font
    int fontSize = 14;  // canvas units
    TextAnchor alignment = TextAnchor::UpperLeft;
    // A copy drawn first, offset in canvas units, so light text reads over a bright 3D view.
    Color shadowColor{0, 0, 0, 0};
    Vector2 shadowOffset{2, -2};

    Text() { color = Color(0.196f, 0.196f, 0.196f, 1.0f); }
};

} // namespace engine
