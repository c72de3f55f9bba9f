/*
 * Keeps each object's local position, rotation and scale as the source of truth and derives world
 * values from them on demand. Setters store local values and call MarkDirty; world getters call
 * UpdateWorld, which refreshes the cached values through the parent chain. World setters first
 * convert into the parent's space and then use the local setters. Hierarchy changes edit the child
 * and root lists kept by GameObject and Scene, and SetParent keeps parent_ and those lists in
 * step.
 */
#include "platform/engine/Transform.h"

#include <algorithm>

#include "platform/engine/Codecs.h"
#include "platform/engine/World.h"

namespace engine {

ENGINE_REGISTER(Transform) {
    // Writes by property name go through the Set methods, so they mark the cached world values
    // stale like any other change.
    c.property<Vector3>("localPosition", [](const Transform& t) { return t.localPosition(); },
                        [](Transform& t, const Vector3& v) { t.SetLocalPosition(v); }, "default 0,0,0")
        .property<Vector3>("localEulerAngles", [](const Transform& t) { return t.localEulerAngles(); },
                           [](Transform& t, const Vector3& v) { t.SetLocalEulerAngles(v); }, "degrees, default 0,0,0")
        .property<Vector3>("localScale", [](const Transform& t) { return t.localScale(); },
                           [](Transform& t, const Vector3& v) { t.SetLocalScale(v); }, "default 1,1,1")
        .property<Vector3>("position", [](const Transform& t) { return t.position(); },
                           [](Transform& t, const Vector3& v) { t.SetPosition(v); }, "world")
        .property<Vector3>("eulerAngles", [](const Transform& t) { return t.eulerAngles(); },
                           [](Transform& t, const Vector3& v) { t.SetEulerAngles(v); }, "world, degrees");
}

// Reaches the whole subtree without stopping at nodes already dirty, so version_ rises on each
// change here or in an ancestor. UpdateWorld relies on this: a clean transform must have only
// clean ancestors.
void Transform::MarkDirty() {
    // Children's world values depend on ours.
    dirty_ = true;
    ++version_;
    for (GameObject* ch : gameObject().children_) ch->transform().MarkDirty();
}

void Transform::UpdateWorld() const {
    if (!dirty_) return;
    GameObject* p = gameObject().parent_;
    if (!p) {
        worldPosition_ = localPosition_;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    } else {
        const Transform& pt = p->transform();
        // The parent has to be current before its cached fields are read; the recursion ends at
        // the root or at the first clean ancestor.
        pt.UpdateWorld();
        worldRotation_ = pt.worldRotation_ * localRotation_;
        // Scale, then rotate, then move: under an unrotated parent at (10,0,0) with scale 2, a
        // local (2,0,0) lands at (14,0,0).
        worldPosition_ = pt.worldPosition_ + pt.worldRotation_ * Vector3::Scale(pt.worldScale_, localPosition_);
        // A product per axis, so skew from a rotated child under an unevenly scaled parent is not
        // represented.
        worldScale_ = Vector3::Scale(pt.worldScale_, localScale_);
    }
    dirty_ = false;
}

void Transform::SetLocalPosition(const Vector3& p) {
    localPosition_ = p;
    MarkDirty();
}
void Transform::SetLocalRotation(const Quaternion& q) {
    localRotation_ = q;
    // Keeps the stored rotation at unit length, so rounding errors do not build up over repeated
    // Rotate calls.
    localRotation_.Normalize();
    MarkDirty();
}
void Transform::SetLocalScale(const Vector3& s) {
    localScale_ = s;
    MarkDirty();
}

Vector3 Transform::position() const {
    UpdateWorld();
    return worldPosition_;
}
Quaternion Transform::rotation() const {
    UpdateWorld();
    return worldRotation_;
}
Vector3 Transform::lossyScale() const {
    UpdateWorld();
    return worldScale_;
}

void Transform::SetPosition(const Vector3& p) {
    GameObject* parent = gameObject().parent_;
    // A root has no parent space, so its local and world positions are the same.
    SetLocalPosition(parent ? parent->transform().InverseTransformPoint(p) : p);
}

void Transform::SetRotation(const Quaternion& q) {
    GameObject* parent = gameObject().parent_;
    // World rotation is parent times local, so the parent's inverse goes on the left.
    SetLocalRotation(parent ? Quaternion::Inverse(parent->transform().rotation()) * q : q);
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    SetPosition(p);
    SetRotation(q);
}

Matrix4x4 Transform::localToWorldMatrix() const {
    UpdateWorld();
    return Matrix4x4::TRS(worldPosition_, worldRotation_, worldScale_);
}

Vector3 Transform::TransformPoint(const Vector3& p) const {
    UpdateWorld();
    return worldPosition_ + worldRotation_ * Vector3::Scale(worldScale_, p);
}

// Scales and rotates but does not add the position, as suits offsets rather than points.
Vector3 Transform::TransformVector(const Vector3& v) const {
    UpdateWorld();
    return worldRotation_ * Vector3::Scale(worldScale_, v);
}

namespace {
// An axis scaled to 0 cannot be inverted; giving 0 keeps infinities and NaN out of the results.
float SafeInv(float f) { return f == 0 ? 0 : 1.0f / f; }
} // namespace

Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    UpdateWorld();
    // Undoes TransformPoint in reverse order: move, rotation, scale. With position (10,0,0), no
    // rotation and scale 2, (14,0,0) gives (2,0,0).
    Vector3 local = Quaternion::Inverse(worldRotation_) * (p - worldPosition_);
    return {local.x * SafeInv(worldScale_.x), local.y * SafeInv(worldScale_.y), local.z * SafeInv(worldScale_.z)};
}

Vector3 Transform::InverseTransformVector(const Vector3& v) const {
    UpdateWorld();
    Vector3 local = Quaternion::Inverse(worldRotation_) * v;
    return {local.x * SafeInv(worldScale_.x), local.y * SafeInv(worldScale_.y), local.z * SafeInv(worldScale_.z)};
}

void Transform::Translate(const Vector3& d, Space space) {
    SetPosition(position() + (space == Space::Self ? TransformDirection(d) : d));
}

void Transform::Rotate(const Vector3& eulers, Space space) {
    Quaternion q = Quaternion::Euler(eulers);
    // Multiplying on the right turns about the object's own axes; on the left, as below, about the
    // world's.
    if (space == Space::Self) SetLocalRotation(localRotation_ * q);
    else SetRotation(q * rotation());
}

void Transform::Rotate(const Vector3& axis, float angle, Space space) {
    if (space == Space::Self) SetLocalRotation(localRotation_ * Quaternion::AngleAxis(angle, axis));
    else SetRotation(Quaternion::AngleAxis(angle, axis) * rotation());
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float angle) {
    Quaternion q = Quaternion::AngleAxis(angle, axis);
    // Swings the offset from the pivot: half a turn about the y axis through the origin takes
    // (1,0,0) to (-1,0,0). The same turn is then applied to the rotation, so the object keeps its
    // side towards the pivot.
    SetPosition(point + q * (position() - point));
    SetRotation(q * rotation());
}

void Transform::LookAt(const Vector3& worldPosition, const Vector3& worldUp) {
    Vector3 dir = worldPosition - position();
    // Closer than about a millionth of a unit there is no usable direction, so the rotation stays
    // as it is.
    if (dir.sqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(dir, worldUp));
}

Transform* Transform::parent() const {
    GameObject* p = gameObject().parent_;
    return p ? &p->transform() : nullptr;
}

// Moves the object to the end of the new parent's children, or of its scene's roots when newParent
// is null. With keepWorld the local values are recomputed to hold the world pose; without it they
// stay and the object may jump.
void Transform::SetParent(Transform* newParent, bool keepWorld) {
    GameObject& self = gameObject();
    GameObject* np = newParent ? &newParent->gameObject() : nullptr;
    // Asking for the current parent changes nothing, not even the sibling order.
    if (np == self.parent_) return;
    // Walks up from the new parent; a cycle would make the recursive and upward walks here
    // endless.
    for (GameObject* a = np; a; a = a->parent_)
        if (a == &self) return;  // cannot parent under our own subtree
    // Must be read before parent_ changes, since UpdateWorld would otherwise work from the new
    // parent.
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();

    World& world = World::Get();
    if (self.parent_) {
        auto& sib = self.parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), &self), sib.end());
    } else if (self.scene_) {
        auto& roots = self.scene_->roots_;
        roots.erase(std::remove(roots.begin(), roots.end(), &self), roots.end());
    }
    self.parent_ = np;
    if (np) {
        np->children_.push_back(&self);
        // A child belongs to its parent's scene, so the object follows when the two differ.
        if (np->scene_ != self.scene_) world.MoveToScene(&self, np->scene_);
    } else if (self.scene_) {
        self.scene_->roots_.push_back(&self);
    }
    if (keepWorld) {
        if (np) {
            const Transform& pt = np->transform();
            // The fields are written directly, and the single MarkDirty below covers them all.
            localPosition_ = pt.InverseTransformPoint(wp);
            localRotation_ = Quaternion::Inverse(pt.rotation()) * wr;
            Vector3 ps = pt.lossyScale();
            // A world scale of 1 under a parent of scale 2 becomes a local scale of 0.5.
            localScale_ = {ws.x * SafeInv(ps.x), ws.y * SafeInv(ps.y), ws.z * SafeInv(ps.z)};
        } else {
            localPosition_ = wp;
            localRotation_ = wr;
            localScale_ = ws;
        }
    }
    // Needed without keepWorld too, because the same local values now mean another world pose.
    MarkDirty();
    world.RefreshActive(self);
}

int Transform::childCount() const { return static_cast<int>(gameObject().children_.size()); }

Transform* Transform::GetChild(int index) const {
    auto& ch = gameObject().children_;
    if (index < 0 || index >= static_cast<int>(ch.size())) return nullptr;
    return &ch[static_cast<size_t>(index)]->transform();
}

// Follows child names separated by '/', and an empty path gives this transform. The first child
// with a matching name is taken without going back, so a later sibling of the same name is not
// tried when the rest of the path fails.
Transform* Transform::Find(std::string_view path) const {
    const GameObject* cur = &gameObject();
    while (!path.empty()) {
        size_t slash = path.find('/');
        // Without a slash, substr takes the whole remainder as the last name.
        std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (GameObject* ch : cur->children_)
            if (ch->name == part) {
                next = ch;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return &cur->transform();
}

Transform& Transform::root() const {
    const GameObject* g = &gameObject();
    while (g->parent_) g = g->parent_;
    return g->transform();
}

bool Transform::IsChildOf(const Transform& other) const {
    // Starts at the object itself, so a transform counts as a child of itself.
    for (const GameObject* g = &gameObject(); g; g = g->parent_)
        if (g == &other.gameObject()) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    const GameObject& self = gameObject();
    const auto& list = self.parent_ ? self.parent_->children_ : (self.scene_ ? self.scene_->roots_ : self.children_);
    auto it = std::find(list.begin(), list.end(), &self);
    // 0 is also the answer for an object that has neither a parent nor a scene.
    return it == list.end() ? 0 : static_cast<int>(it - list.begin());
}

void Transform::SetSiblingIndex(int index) {
    GameObject& self = gameObject();
    if (!self.parent_ && !self.scene_) return;
    auto& list = self.parent_ ? self.parent_->children_ : self.scene_->roots_;
    list.erase(std::remove(list.begin(), list.end(), &self), list.end());
    // Clamped after the removal, so the index counts the other siblings: moving A to 2 in A, B, C,
    // D gives B, C, A, D.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, &self);
}

// The oversized index is clamped to the end of the list.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

void Transform::DetachChildren() {
    // A copy, because each SetParent call erases the child from the original list.
    auto kids = gameObject().children_;
    for (GameObject* k : kids) k->transform().SetParent(nullptr, true);
}

} // namespace engine
