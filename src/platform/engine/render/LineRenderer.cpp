/*
 * Registers a line's end points, width and colour as fields, and lets code move either end by
 * index.
 */
#include "platform/engine/render/LineRenderer.h"

#include "platform/engine/Codecs.h"

namespace engine {

ENGINE_REGISTER(LineRenderer) {
    c.field("startPosition", &LineRenderer::startPosition, "0,0,0; world point")
        .field("endPosition", &LineRenderer::endPosition, "0,0,0; world point")
        .field("width", &LineRenderer::width, "0.02; m")
        .field("color", &LineRenderer::color, "1,1,1,1");
}

// An index other than 0 or 1 changes nothing.
void LineRenderer::SetPosition(int index, Vector3 position) {
    if (index == 0) startPosition = position;
    else if (index == 1) endPosition = position;
}

} // namespace engine
