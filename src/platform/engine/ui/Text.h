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

    Text() { color = Color(0.196f, 0.196f, 0.196f, 1.0f); }
};

} // namespace engine
