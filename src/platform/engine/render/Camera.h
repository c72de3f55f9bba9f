#pragma once
// The camera of the render model. Headless runs keep it as data; the windowed renderer draws
// through the main camera (the first active, enabled camera tagged "MainCamera").
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {

/// The output size in pixels (the window, or a fixed size headless).
struct Screen {
    static inline int width = 1280;
    static inline int height = 720;
    static inline float dpi = 96;
};

class Camera : public Component {
    ENGINE_COMPONENT(Camera, Component)
public:
    float fieldOfView = 60;      // vertical, degrees
    float nearClipPlane = 0.3f;  // metres
    float farClipPlane = 1000;   // metres
    float depth = 0;             // higher draws later (on top)
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1};
    /// Degrees the picture is turned by (a hit's shake); rendering only: aim and rays ignore it.
    Vector3 viewShake;
    bool clearDepthOnly = false;  // overlay cameras (the final-kill bullet view) keep the picture below
    Vector4 rect{0, 0, 1, 1};     // viewport in normalised screen coordinates

    /// The main camera, or null. Looked for among the active, enabled cameras only, which keep a list.
    static Camera* main();

    ~Camera() override;
    void OnActiveAndEnabledChanged(bool now) override;

    float aspect() const;
    Matrix4x4 projectionMatrix() const;
    Matrix4x4 worldToCameraMatrix() const;
    /// Screen pixels (origin bottom left) to a ray from the near plane.
    Ray ScreenPointToRay(const Vector3& screenPoint) const;
    Ray ViewportPointToRay(const Vector3& viewportPoint) const;
    /// World to screen pixels; z is the distance in front of the camera.
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 WorldToViewportPoint(const Vector3& world) const;
};

} // namespace engine
