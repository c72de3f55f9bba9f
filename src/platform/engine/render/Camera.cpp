#include "platform/engine/render/Camera.h"

#include <vector>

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

namespace {
// Active and enabled cameras: the only candidates for the main camera. A tag can change at any
// time, so it is read on each call; the list changes only with activation.
std::vector<Camera*>& Live() {
    static std::vector<Camera*> cameras;
    return cameras;
}
} // namespace

Camera::~Camera() { std::erase(Live(), this); }

void Camera::OnActiveAndEnabledChanged(bool now) {
    auto& live = Live();
    std::erase(live, this);
    if (now) live.push_back(this);
}

Camera* Camera::main() {
    // The first one in scene order, as a walk of the scene would find it; on an object with two
    // cameras, the first of its components.
    Camera* found = nullptr;
    for (Camera* cam : Live()) {
        if (cam->gameObject().tag != "MainCamera") continue;
        if (!found) {
            found = cam;
        } else if (&cam->gameObject() == &found->gameObject()) {
            for (const auto& c : cam->gameObject().components())
                if (c.get() == cam || c.get() == found) {
                    found = static_cast<Camera*>(c.get());
                    break;
                }
        } else if (World::Get().WalksBefore(cam->gameObject(), found->gameObject())) {
            found = cam;
        }
    }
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
