/*
 * Registers the text widget's own fields, with a description for each, so that they can be set
 * from data.
 */
#include "platform/engine/ui/Text.h"

#include "platform/engine/Codecs.h"

namespace engine {

// The names stand in the order of the TextAnchor enumerators; reorder both together.
ENGINE_ENUM(TextAnchor, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight",
            "LowerLeft", "LowerCenter", "LowerRight")

ENGINE_REGISTER(Text) {
    // Defaults quoted in these descriptions repeat the header's initialisers, so change both.
    c.field("text", &Text::text, "\"\"")
        .field("font", &Text::font, "\"\"; asset path, empty = default font")
        .field("fontSize", &Text::fontSize, "14; canvas units")
        .field("alignment", &Text::alignment, "UpperLeft; one of the nine TextAnchor names")
        .field("shadowColor", &Text::shadowColor, "0,0,0,0 (none); a drop shadow drawn under the text, its alpha times the text's")
        .field("shadowOffset", &Text::shadowOffset, "2,-2; the shadow's offset in canvas units, x right and y up");
}

} // namespace engine
