#pragma once
// A sprite tinted by the graphic's colour, drawn whole or partly filled (bars, reload rings).
#include <string>

#include "platform/engine/ui/Graphic.h"

namespace engine {

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public Graphic {
    ENGINE_COMPONENT(Image, Graphic)
public:
    std::string sprite;  // asset path; empty draws a plain rectangle of the colour
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;

    /// Drawn fraction with ImageType::Filled, 0..1.
    float fillAmount() const { return fillAmount_; }
    /// Clamped to 0..1.
    void SetFillAmount(float amount) { fillAmount_ = Mathf::Clamp01(amount); }

private:
    float fillAmount_ = 1.0f;
};

} // namespace engine
