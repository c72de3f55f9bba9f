/*
 * Copies a scene's look into the process-wide settings once, on waking, so later edits to the
 * component's fields don't show; Reset restores the defaults.
 */
#include "platform/engine/render/RenderSettings.h"

#include "platform/engine/Codecs.h"
#include "platform/engine/render/Material.h"

namespace engine {

ENGINE_REGISTER(SceneRenderSettings) {
    c.field("skybox", &SceneRenderSettings::skybox, "null; a sky material, else the camera's background colour")
        .field("ambientLight", &SceneRenderSettings::ambientLight, "0.2,0.2,0.2,1")
        .field("fog", &SceneRenderSettings::fog, "false")
        .field("fogColor", &SceneRenderSettings::fogColor, "0.5,0.5,0.5,1")
        .field("fogDensity", &SceneRenderSettings::fogDensity, "0.01; exponential, per metre");
}

void SceneRenderSettings::Awake() {
    // A null skybox is copied as well, which clears a sky left by an earlier scene.
    RenderSettings::skybox = skybox;
    RenderSettings::ambientLight = ambientLight;
    RenderSettings::fog = fog;
    RenderSettings::fogColor = fogColor;
    RenderSettings::fogDensity = fogDensity;
}

void RenderSettings::Reset() {
    // These values repeat the header's initialisers; change both together.
    skybox.reset();
    ambientLight = {0.2f, 0.2f, 0.2f, 1.0f};
    fog = false;
    fogColor = {0.5f, 0.5f, 0.5f, 1.0f};
    fogDensity = 0.01f;
}

} // namespace engine
