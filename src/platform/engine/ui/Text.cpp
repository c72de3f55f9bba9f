#include "platform/engine/ui/Text.h"

#include "platform/engine/Codecs.h"

namespace engine {

ENGINE_ENUM(TextAnchor, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight",
            "LowerLeft", "LowerCenter", "LowerRight")

ENGINE_REGISTER(Text) {
    c.field("text", &Text::text, "\"\"")
        .field("font", &Text::font, "\"\"; asset path, empty = default font")
        .field("fontSize", &Text::fontSize, "14; canvas units")
        .field("alignment", &Text::alignment, "UpperLeft; one of the nine TextAnchor names");
}

} // namespace engine
