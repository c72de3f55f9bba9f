/*
 * Poses a skinned model at most once per frame and lets other objects ride on its bones. Pose
 * loads the model if its path changed, mixes the enabled clip states by weight into local node
 * poses and turns these into node-to-object matrices; driver objects may then take over chosen
 * bones. BoneToWorld poses on demand, so a BoneFollower can run before the renderer's own
 * LateUpdate and still read this frame's bones.
 */
#include "platform/engine/render/SkinnedMeshRenderer.h"

#include "platform/engine/Codecs.h"
#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

namespace engine {

ENGINE_REGISTER(SkinnedMeshRenderer) {
    c.field("model", &SkinnedMeshRenderer::model, "\"\"; a .glb with a skin and clips")
        .field("animation", &SkinnedMeshRenderer::animation, "null: the nearest Animation on this object or a parent")
        .field("idleClip", &SkinnedMeshRenderer::idleClip, "\"idle\"; posed while none of the model's clips plays")
        .field("drivenBones", &SkinnedMeshRenderer::drivenBones, "[]; \"Bone=Object\": a ragdoll body carries the bone");
}

ENGINE_REGISTER(BoneFollower) {
    c.field("skin", &BoneFollower::skin, "null: the SkinnedMeshRenderer of the parent's children")
        .field("bone", &BoneFollower::bone, "\"\"; the bone's node name")
        .field("offset", &BoneFollower::offset, "(0, 0, 0); metres in the bone's axes")
        .field("followRotation", &BoneFollower::followRotation, "true; turn with the bone");
}

bool SkinnedMeshRenderer::Load() {
    // The path is compared on each call, so assigning another model at run time reloads it at the
    // next pose. After a failed load model_ is still null, so the load is tried again.
    if (loadedPath_ == model && (model_ || model.empty())) return model_ != nullptr;
    loadedPath_ = model;
    model_.reset();
    world_.clear();
    everPosed_ = false;
    if (model.empty()) return false;
    std::string err;
    model_ = Model::LoadAsset(model, err);  // a failure is logged once by the loader
    if (!model_) return false;
    // Room for every pose now, so a body shown mid-level poses without touching the heap.
    const size_t nodes = model_->nodes.size();
    pose_.reserve(nodes);
    sample_.reserve(nodes);
    world_.reserve(nodes);
    driven_.reserve(nodes);
    drivers_.reserve(drivenBones.size());
    return true;
}

void SkinnedMeshRenderer::Awake() {
    if (!animation) animation = GetComponentInParent<Animation>();
    Load();
}

void SkinnedMeshRenderer::LateUpdate() { Pose(); }

void SkinnedMeshRenderer::Pose() {
    if (!Load()) return;
    const int frame = Time::frameCount;
    if (everPosed_ && posedFrame_ == frame) return;
    posedFrame_ = frame;
    const Model& m = *model_;
    Animation* anim = animation.get();
    float total = 0;
    // Folds one clip into a running weighted average. Weights 1, 1 and 2 blend the second clip in
    // at 1/2 and the third at 2/4, which leaves shares of 1/4, 1/4 and 1/2; the weights therefore
    // need not add up to 1.
    auto mix = [&](int clip, float normalized, float weight) {
        const float at = normalized * m.clips[static_cast<size_t>(clip)].length;
        if (total == 0) {
            // The rest pose goes in first, so nodes the clip does not move do not keep values from
            // an earlier frame.
            m.RestPose(pose_);
            m.SampleClip(clip, at, pose_);
            total = weight;
            return;
        }
        m.RestPose(sample_);
        m.SampleClip(clip, at, sample_);
        total += weight;
        Model::Blend(pose_, sample_, weight / total);
    };
    if (anim) {
        for (const AnimationClip& c : anim->clips) {
            const AnimationState* s = anim->GetState(c.name);
            // The negated comparison also skips a NaN weight. Only positive weights reach mix, so
            // a total of 0 afterwards means that no clip was mixed.
            if (!s || !s->enabled || !(s->weight > 0)) continue;
            const int clip = m.FindClip(c.name);
            if (clip >= 0) mix(clip, s->normalizedTime(), s->weight);
        }
    }
    if (total == 0) {
        // Nothing plays: hold the last pose, or start from the idle clip (else the bind pose).
        if (everPosed_) {
            // The bodies may have moved although the clips stand still, so driven bones are
            // refreshed even for a held pose.
            FollowDrivers();
            return;
        }
        const int idle = m.FindClip(idleClip);
        m.RestPose(pose_);
        if (idle >= 0) m.SampleClip(idle, 0, pose_);
    }
    // This has to come before FollowDrivers, whose first call measures the drivers' offsets
    // against these matrices.
    m.WorldMatrices(pose_, world_);
    everPosed_ = true;
    FollowDrivers();
}

// Records where each driven bone sits relative to its object at the first pose. If the object is
// at x = 2 and the bone at 2.5, unrotated, the offset is 0.5, and moving the object to 5 later
// puts the bone at 5.5.
void SkinnedMeshRenderer::BindDrivers() {
    driversBound_ = true;
    Transform* root = transform().parent();
    if (!root || drivenBones.empty() || world_.empty()) return;
    const Matrix4x4 toWorld = transform().localToWorldMatrix();
    for (const std::string& entry : drivenBones) {
        // An entry without "=" gets node -1 and no object, so it ends in the same error as an
        // unknown name.
        const size_t eq = entry.find('=');
        const int node = eq == std::string::npos ? -1 : model_->FindNode(entry.substr(0, eq));
        Transform* t = eq == std::string::npos ? nullptr : root->Find(entry.substr(eq + 1));
        if (node < 0 || !t) {
            Debug::LogError("SkinnedMeshRenderer on " + gameObject().path() + ": drivenBones entry '" + entry +
                            "' names no bone of " + model + " or no object beside it; left out");
            continue;
        }
        drivers_.push_back({node, &t->gameObject(),
                            t->localToWorldMatrix().inverse() * toWorld * world_[static_cast<size_t>(node)]});
    }
}

// Bones carried by bodies: their world from the body, the rest from their parents in the pose.
void SkinnedMeshRenderer::FollowDrivers() {
    if (!driversBound_) BindDrivers();
    if (drivers_.empty()) return;
    // Bodies are placed in the world while world_ is relative to this object, hence the inverse.
    const Matrix4x4 toObject = transform().localToWorldMatrix().inverse();
    driven_.assign(world_.size(), 0);
    for (const Driver& d : drivers_) {
        // A driver whose object is gone leaves its bone unmarked, so the loop below poses it from
        // its parent again.
        if (!d.object) continue;
        world_[static_cast<size_t>(d.node)] = toObject * d.object->transform().localToWorldMatrix() * d.offset;
        driven_[static_cast<size_t>(d.node)] = 1;
    }
    // Relies on order listing parents before children: each child must read a parent matrix that
    // already includes the driver's move.
    for (int n : model_->order) {
        if (driven_[static_cast<size_t>(n)]) continue;
        const int parent = model_->nodes[static_cast<size_t>(n)].parent;
        if (parent < 0) continue;
        const NodePose& p = pose_[static_cast<size_t>(n)];
        world_[static_cast<size_t>(n)] = world_[static_cast<size_t>(parent)] * Matrix4x4::TRS(p.t, p.r, p.s);
    }
}

// When this returns false, out is left untouched.
bool SkinnedMeshRenderer::BoneToWorld(std::string_view bone, Matrix4x4& out) {
    Pose();
    if (!model_ || world_.empty()) return false;
    const int node = model_->FindNode(bone);
    if (node < 0) return false;
    out = transform().localToWorldMatrix() * world_[static_cast<size_t>(node)];
    return true;
}

void BoneFollower::LateUpdate() { Follow(); }

void BoneFollower::Follow() {
    if (!skin) {
        if (Transform* p = transform().parent()) skin = p->gameObject().GetComponentInChildren<SkinnedMeshRenderer>(true);
        if (!skin) return;
    }
    Matrix4x4 m;
    if (!skin->BoneToWorld(bone, m)) return;
    const Vector3 at = m.MultiplyPoint3x4(offset);
    if (!followRotation) {
        transform().SetPosition(at);
        return;
    }
    // Rotation is rebuilt from two directions of the bone, so the matrix's scale is not handed to
    // the object.
    const Vector3 fwd = m.MultiplyVector(Vector3::forward()), up = m.MultiplyVector(Vector3::up());
    transform().SetPositionAndRotation(at, Quaternion::LookRotation(fwd, up));
}

} // namespace engine
