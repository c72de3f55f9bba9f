#pragma once
// Colliders: the shapes the physics world knows. A collider on an object with a Rigidbody (on itself
// or the nearest ancestor) is part of that body; any other collider is static and follows its
// Transform. Shapes scale with the Transform's lossyScale. No Bullet type appears here.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

class btCollisionShape;
class btCollisionObject;
class btStridingMeshInterface;

namespace engine {

class Rigidbody;

class Collider : public Component {
    ENGINE_COMPONENT(Collider, Component)
public:
    /// Overlaps raise trigger callbacks instead of pushing bodies apart.
    bool isTrigger = false;

    ~Collider() override;

    /// The Rigidbody this collider moves with: on this object or the nearest ancestor; null if static.
    Rigidbody* attachedRigidbody() const;
    /// World-space box around the shape as the physics world holds it (center of the Transform if not built).
    Bounds bounds() const;
    /// Nearest point of the shape to p (p itself when inside); convex shapes only, else bounds-based.
    Vector3 ClosestPoint(Vector3 p) const;
    /// Rebuilds the shape now from the fields (field edits are otherwise picked up at the next step).
    void Refresh();

    void OnActiveAndEnabledChanged(bool now) override;
    void OnDestroy() override;

protected:
    friend class Physics;
    friend struct PhysicsInternal;

    // Not pure: the registry's factory code needs a complete class even for abstract bases.
    /// Builds shape_ (and any data it points into) for the given world scale; false with a console
    /// error naming the object when the data is bad.
    virtual bool BuildShape(Vector3 /*scale*/) { return false; }
    /// True when the fields no longer match the built shape (cheap; runs every step).
    virtual bool ShapeChanged() const { return false; }
    /// Where the shape's origin sits in the object's local space (before scale).
    virtual Vector3 ShapeOffset() const { return Vector3::zero(); }
    /// Triangle meshes and terrains cannot join a body's compound; they follow the body instead.
    virtual bool IsConcave() const { return false; }
    void ReleaseShape();

    btCollisionShape* shape_ = nullptr;
    btStridingMeshInterface* meshInterface_ = nullptr;
    std::vector<float> shapeFloats_;  // data a mesh or heightfield shape points into
    std::vector<int> shapeInts_;

private:
    btCollisionObject* object_ = nullptr;  // own world object, or null when a child of body_'s compound
    Rigidbody* body_ = nullptr;
    Vector3 builtScale_{1, 1, 1};
    bool builtTrigger_ = false;
    bool registered_ = false;
    bool pending_ = false;
    bool shapeFailed_ = false;
    uint32_t syncedVersion_ = 0;
    int listIndex_ = -1;
};

class BoxCollider : public Collider {
    ENGINE_COMPONENT(BoxCollider, Collider)
public:
    Vector3 center{};
    Vector3 size{1, 1, 1};

protected:
    bool BuildShape(Vector3 scale) override;
    bool ShapeChanged() const override { return !(center == built_[0] && size == built_[1]); }
    Vector3 ShapeOffset() const override { return center; }

private:
    Vector3 built_[2];
};

class SphereCollider : public Collider {
    ENGINE_COMPONENT(SphereCollider, Collider)
public:
    Vector3 center{};
    float radius = 0.5f;

protected:
    bool BuildShape(Vector3 scale) override;
    bool ShapeChanged() const override { return !(center == builtCenter_) || radius != builtRadius_; }
    Vector3 ShapeOffset() const override { return center; }

private:
    Vector3 builtCenter_;
    float builtRadius_ = 0.0f;
};

class CapsuleCollider : public Collider {
    ENGINE_COMPONENT(CapsuleCollider, Collider)
public:
    Vector3 center{};
    float radius = 0.5f;
    float height = 2.0f;  // end to end, caps included
    int direction = 1;    // axis of the height: 0 = x, 1 = y, 2 = z

protected:
    bool BuildShape(Vector3 scale) override;
    bool ShapeChanged() const override {
        return !(center == builtCenter_) || radius != builtRadius_ || height != builtHeight_ || direction != builtDirection_;
    }
    Vector3 ShapeOffset() const override { return center; }

private:
    Vector3 builtCenter_;
    float builtRadius_ = 0.0f, builtHeight_ = 0.0f;
    int builtDirection_ = -1;
};

/// A triangle mesh (static, or following a body), or its convex hull when convex is set.
/// Triangles face the side from which their corners run clockwise; casts ignore back faces.
/// With a model file in mesh and no vertices of its own, it takes the model's triangles as the
/// model draws them at rest: "models/x.glb" whole, "models/x.glb#Node" that node and its children.
class MeshCollider : public Collider {
    ENGINE_COMPONENT(MeshCollider, Collider)
public:
    std::vector<Vector3> vertices;
    std::vector<int> triangles;  // three vertex indices per triangle
    bool convex = false;
    std::string mesh;

protected:
    bool BuildShape(Vector3 scale) override;
    // In-place edits of the arrays need Refresh(); a change of size is noticed.
    bool ShapeChanged() const override {
        return vertices.size() != builtVertexCount_ || triangles.size() != builtIndexCount_ || convex != builtConvex_ ||
               mesh != builtMesh_;
    }
    bool IsConcave() const override { return !convex; }

private:
    bool TakeModelTriangles();

    size_t builtVertexCount_ = 0, builtIndexCount_ = 0;
    bool builtConvex_ = false;
    std::string builtMesh_;
    bool fromModel_ = false;  // vertices and triangles were filled from mesh
};

/// A heightfield: resolution x resolution samples (row by row along z, each row along x), heights
/// 0..1 scaled by size.y; spans size.x by size.z from the object's position as its corner.
class TerrainCollider : public Collider {
    ENGINE_COMPONENT(TerrainCollider, Collider)
public:
    int resolution = 0;
    Vector3 size{100, 10, 100};
    std::vector<float> heights;

protected:
    bool BuildShape(Vector3 scale) override;
    bool ShapeChanged() const override {
        return resolution != builtResolution_ || !(size == builtSize_) || heights.size() != builtCount_;
    }
    Vector3 ShapeOffset() const override { return size * 0.5f; }
    bool IsConcave() const override { return true; }

private:
    int builtResolution_ = -1;
    Vector3 builtSize_;
    size_t builtCount_ = 0;
};

} // namespace engine
