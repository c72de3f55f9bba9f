#include "platform/engine/render/RenderSettings.h"

#include "platform/engine/render/Material.h"

namespace engine {

void RenderSettings::Reset() {
    skybox.reset();
    ambientLight = {0.2f, 0.2f, 0.2f, 1.0f};
    fog = false;
    fogColor = {0.5f, 0.5f, 0.5f, 1.0f};
    fogDensity = 0.01f;
}

} // namespace engine
