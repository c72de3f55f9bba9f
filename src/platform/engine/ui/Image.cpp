/*
 * Registers the image's fields; fillAmount is a property that goes through its setter, so 1.5 in
 * data becomes 1.
 */
#include "platform/engine/ui/Image.h"

#include "platform/engine/Codecs.h"

namespace engine {

// The names stand in the same order as the enumerators.
ENGINE_ENUM(ImageType, "Simple", "Filled")
ENGINE_ENUM(FillMethod, "Horizontal", "Vertical", "Radial360")

ENGINE_REGISTER(Image) {
    c.field("sprite", &Image::sprite, "\"\"; asset path")
        .field("type", &Image::type, "Simple or Filled")
        .field("fillMethod", &Image::fillMethod, "Radial360, Horizontal or Vertical")
        .property<float>(
            "fillAmount", [](const Image& i) { return i.fillAmount(); },
            [](Image& i, const float& v) { i.SetFillAmount(v); }, "1; fraction 0..1, clamped");
}

} // namespace engine
