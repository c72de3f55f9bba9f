/*
 * Makes the texture path settable by name in object data.
 */
#include "platform/engine/ui/RawImage.h"

#include "platform/engine/Codecs.h"

namespace engine {

ENGINE_REGISTER(RawImage) { c.field("texture", &RawImage::texture, "\"\"; asset path"); }

} // namespace engine
