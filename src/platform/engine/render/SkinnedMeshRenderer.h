#pragma once
// A renderer drawing a skinned model (a .glb with a skin), posed by the Animation that plays it:
// every playing clip state whose name the model also has moves the bones, mixed by the states'
// weights, so Play and CrossFade on the Animation (with its speeds and wrap modes) pose the model.
// Posed in LateUpdate, after the clips have advanced; headless runs pose too, because hit zones
// follow the bones (BoneFollower).
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Animation.h"
#include "platform/engine/render/Model.h"
#include "platform/engine/render/Renderer.h"

namespace engine {

class SkinnedMeshRenderer : public Renderer {
    ENGINE_COMPONENT(SkinnedMeshRenderer, Renderer)
public:
    std::string model;            // asset path of the .glb
    Ref<Animation> animation;     // null: the nearest Animation on this object or a parent
    std::string idleClip = "idle";  // posed while no clip of the model plays (and before the first)
    /// A ragdoll's bodies carry bones: "Hips=Pelvis" keeps the bone where the object "Pelvis" (a
    /// sibling of this object, or below one) takes it, as placed at the start; other bones keep
    /// their pose relative to their parents.
    std::vector<std::string> drivenBones;

    void Awake() override;
    void LateUpdate() override;

    /// Poses the model from the animation now (once per frame; later calls in the frame reuse it).
    void Pose();
    const Model* loadedModel() const { return model_.get(); }
    /// Node-to-object matrices of the current pose (empty before the first pose or without a model).
    const std::vector<Matrix4x4>& nodeMatrices() const { return world_; }
    /// The bone's node-to-world matrix; false for a bone the model does not have.
    bool BoneToWorld(std::string_view bone, Matrix4x4& out);

private:
    std::shared_ptr<const Model> model_;
    std::string loadedPath_;
    std::vector<NodePose> pose_, sample_;
    std::vector<Matrix4x4> world_;
    struct Driver {
        int node;
        Ref<GameObject> object;
        Matrix4x4 offset;  // object space to the bone's, fixed at the start
    };
    std::vector<Driver> drivers_;
    bool driversBound_ = false;
    void BindDrivers();
    void FollowDrivers();
    std::vector<char> driven_;
    int posedFrame_ = -1;
    bool everPosed_ = false;
    bool Load();
};

/// Keeps this object on a bone of a skinned model: a hit zone on the head bone, a collider on the
/// hips. The object's scale is its own; position and rotation are the bone's (plus the offset).
class BoneFollower : public Behaviour {
    ENGINE_COMPONENT(BoneFollower, Behaviour)
public:
    Ref<SkinnedMeshRenderer> skin;
    std::string bone;
    Vector3 offset;  // metres in the bone's axes
    bool followRotation = true;

    void LateUpdate() override;
    /// Moves to the bone now.
    void Follow();
};

} // namespace engine
