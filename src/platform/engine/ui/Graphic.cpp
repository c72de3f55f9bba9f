/*
 * Registers the fields drawn elements share, a tint and whether they catch taps.
 */
#include "platform/engine/ui/Graphic.h"

#include "platform/engine/Codecs.h"

namespace engine {

ENGINE_REGISTER_ABSTRACT(Graphic) {
    c.field("color", &Graphic::color, "white; RGBA 0..1")
        .field("raycastTarget", &Graphic::raycastTarget, "true; catches taps");
}

} // namespace engine
