#include "platform/engine/render/Camera.h"

#include "platform/engine/Codecs.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"

namespace engine {

ENGINE_REGISTER(Camera) {
    c.field("fieldOfView", &Camera::fieldOfView, "degrees, vertical, default 60")
        .field("nearClipPlane", &Camera::nearClipPlane, "metres, default 0.3")
        .field("farClipPlane", &Camera::farClipPlane, "metres, default 1000")
        .field("depth", &Camera::depth, "draw order, default 0")
        .field("backgroundColor", &Camera::backgroundColor)
        .field("clearDepthOnly", &Camera::clearDepthOnly, "default false")
        .field("rect", &Camera::rect, "normalised viewport x,y,w,h, default 0,0,1,1");
}

Camera* Camera::main() {
    Camera* found = nullptr;
    World::Get().ForEachObject(
        [&](GameObject& g) {
            if (found || g.tag != "MainCamera") return;
            for (const auto& c : g.components())
                if (auto* cam = dynamic_cast<Camera*>(c.get()); cam && cam->isActiveAndEnabled()) {
                    found = cam;
                    return;
                }
        },
        false);
    return found;
}

float Camera::aspect() const {
    float w = static_cast<float>(Screen::width) * rect.z;
    float h = static_cast<float>(Screen::height) * rect.w;
    return h > 0 ? w / h : 1.0f;
}

Matrix4x4 Camera::projectionMatrix() const {
    return Matrix4x4::Perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    return Matrix4x4::TRS(transform().position(), transform().rotation(), Vector3::one()).inverse();
}

Ray Camera::ViewportPointToRay(const Vector3& vp) const {
    // Camera space looks down +z; the viewport spans the frustum at unit distance.
    float tanHalf = std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
    Vector3 dirCam{(vp.x * 2 - 1) * tanHalf * aspect(), (vp.y * 2 - 1) * tanHalf, 1};
    Vector3 dir = transform().rotation() * dirCam.normalized();
    return Ray(transform().position() + dir * nearClipPlane, dir);
}

Ray Camera::ScreenPointToRay(const Vector3& sp) const {
    float w = static_cast<float>(Screen::width), h = static_cast<float>(Screen::height);
    return ViewportPointToRay({(sp.x / w - rect.x) / rect.z, (sp.y / h - rect.y) / rect.w, 0});
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    Vector3 local = Quaternion::Inverse(transform().rotation()) * (world - transform().position());
    float tanHalf = std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
    if (std::abs(local.z) < 1e-6f) return {0.5f, 0.5f, local.z};
    float x = local.x / (local.z * tanHalf * aspect());
    float y = local.y / (local.z * tanHalf);
    return {(x + 1) * 0.5f, (y + 1) * 0.5f, local.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    Vector3 v = WorldToViewportPoint(world);
    return {(rect.x + v.x * rect.z) * static_cast<float>(Screen::width),
            (rect.y + v.y * rect.w) * static_cast<float>(Screen::height), v.z};
}

} // namespace engine
