/*
 * Keeps an object's local pose and offers the same pose in world space through const getters. The
 * Euler, direction and axis helpers are built on the quaternion getters and setters, so no angles
 * are stored and every rotation passes through SetLocalRotation() or SetRotation(). World calls
 * MarkDirty() when it links an object to a parent or scene, before it refreshes activation and
 * callbacks run.
 */
#pragma once
// Position, rotation and scale of an object relative to its parent. World values are cached and
// recomputed when the object or an ancestor moves.
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {

enum class Space { World, Self };

class Transform final : public Component {
    ENGINE_COMPONENT(Transform, Component)
public:
    // Local values.
    const Vector3& localPosition() const { return localPosition_; }
    const Quaternion& localRotation() const { return localRotation_; }
    const Vector3& localScale() const { return localScale_; }
    // Derived from the quaternion at each call, so the angles may differ from those last set while
    // describing the same rotation.
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalPosition(const Vector3& p);
    void SetLocalRotation(const Quaternion& q);
    void SetLocalScale(const Vector3& s);
    void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(Quaternion::Euler(e)); }

    // World values.
    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    Vector3 lossyScale() const;
    void SetPosition(const Vector3& p);
    void SetRotation(const Quaternion& q);
    void SetEulerAngles(const Vector3& e) { SetRotation(Quaternion::Euler(e)); }
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    // Replaces the whole rotation from f alone, so any earlier roll about the forward axis is
    // lost.
    void SetForward(const Vector3& f) { SetRotation(Quaternion::LookRotation(f)); }

    Matrix4x4 localToWorldMatrix() const;
    // Inverted anew at each call; keep the result when converting many points.
    Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }
    Vector3 TransformPoint(const Vector3& p) const;
    // Applies rotation only: under a parent scaled by 2, a direction of length 1 keeps length 1.
    Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
    Vector3 TransformVector(const Vector3& v) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    Vector3 InverseTransformDirection(const Vector3& d) const { return Quaternion::Inverse(rotation()) * d; }
    Vector3 InverseTransformVector(const Vector3& v) const;

    void Translate(const Vector3& d, Space space = Space::Self);
    void Rotate(const Vector3& eulers, Space space = Space::Self);
    void Rotate(const Vector3& axis, float angle, Space space = Space::Self);
    void RotateAround(const Vector3& point, const Vector3& axis, float angle);
    void LookAt(const Vector3& worldPosition, const Vector3& worldUp = Vector3::up());
    // Reads the target's position once, so call it again to follow a moving target.
    void LookAt(const Transform& target, const Vector3& worldUp = Vector3::up()) { LookAt(target.position(), worldUp); }

    // Hierarchy.
    Transform* parent() const;
    /// keepWorld: keep the world position, rotation and (as far as possible) scale.
    void SetParent(Transform* newParent, bool keepWorld = true);
    int childCount() const;
    Transform* GetChild(int index) const;
    /// Child by name or relative path ("Sniper/All"), active or not.
    Transform* Find(std::string_view path) const;
    Transform& root() const;
    bool IsChildOf(const Transform& other) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void DetachChildren();

    /// Bumped whenever the world pose of this transform changes (physics sync reads it).
    uint32_t version() const { return version_; }

private:
    // World::Integrate sets the parent link directly and must then call MarkDirty(), or the cached
    // pose would still reflect the old parent.
    friend class World;
    void MarkDirty();
    void UpdateWorld() const;

    Vector3 localPosition_{};
    Quaternion localRotation_{};
    Vector3 localScale_{1, 1, 1};

    // Starts true so the defaults below don't pass for a computed pose; mutable because const
    // getters refresh the cache.
    mutable bool dirty_ = true;
    mutable Vector3 worldPosition_{};
    mutable Quaternion worldRotation_{};
    mutable Vector3 worldScale_{1, 1, 1};
    // Not mutable, unlike the cache, so a const read cannot bump it.
    uint32_t version_ = 0;
};

} // namespace engine
