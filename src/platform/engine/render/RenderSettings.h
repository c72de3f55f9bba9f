#pragma once
// Scene-wide look: the sky, ambient light and fog. Process-wide, like the engine's clocks; the
// game changes them at run time (the night sky of the "Zombie" mode).
#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {

class Material;

struct RenderSettings {
    // null: the camera's background colour. Drawn as a gradient from "_HorizonColor" up to
    // "_ZenithColor" (else "_SkyTint", "_Tint", "_Color"); stars where the float "_StarDensity"
    // (0..1) says, or by default when the shader's name holds "Night".
    static inline std::shared_ptr<Material> skybox;
    static inline Color ambientLight{0.2f, 0.2f, 0.2f, 1.0f};
    static inline bool fog = false;
    static inline Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
    static inline float fogDensity = 0.01f;  // exponential fog, per metre

    /// Back to the values above (tests, a fresh run).
    static void Reset();
};

/// A scene's own look, written into RenderSettings when the scene wakes (before any Start, so the
/// game's own changes at scene start win).
class SceneRenderSettings : public Component {
    ENGINE_COMPONENT(SceneRenderSettings, Component)
public:
    std::shared_ptr<Material> skybox;
    Color ambientLight{0.2f, 0.2f, 0.2f, 1.0f};
    bool fog = false;
    Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
    float fogDensity = 0.01f;

    void Awake() override;
};

} // namespace engine
