/*
 * Registers the fields of a light and, when it awakes, logs a negative intensity or range and sets
 * it to 0.
 */
#include "platform/engine/render/Light.h"

#include "platform/engine/Codecs.h"
#include "platform/engine/Debug.h"

namespace engine {

ENGINE_ENUM(LightType, "Directional", "Point", "Spot")

ENGINE_REGISTER(Light) {
    c.field("type", &Light::type, "Point; Directional, Point or Spot")
        .field("color", &Light::color, "1,1,1,1")
        .field("intensity", &Light::intensity, "1; 0 gives no light")
        .field("range", &Light::range, "10; m, point and spot")
        .field("spotAngle", &Light::spotAngle, "30; degrees, full cone")
        .field("shadows", &Light::shadows, "false");
}

void Light::Awake() {
    // Written as a negated test so that NaN, which fails every comparison, is caught as well as a
    // negative number.
    if (!(intensity >= 0)) {
        Debug::LogError("Light on " + gameObject().path() + ": intensity " + FormatNumber(intensity) +
                        " is below 0; set to 0");
        intensity = 0;
    }
    // Checked apart from the intensity, so a light with both wrong logs both.
    if (!(range >= 0)) {
        Debug::LogError("Light on " + gameObject().path() + ": range " + FormatNumber(range) + " is below 0; set to 0");
        range = 0;
    }
}

} // namespace engine
