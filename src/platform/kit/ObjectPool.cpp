/*
 * Keeps ready-made copies of prefabs, so that a spawn usually switches on an idle object instead
 * of cloning one. Awake fills each slot, Spawn detaches an idle copy from the pool and activates
 * it, and Return switches it off and parents it back. A copy's active flag is the only record of
 * its being in use, so a copy switched off by other code is free again even without Return. The
 * codec at the end reads the slots from JSON and copies them without their pooled objects.
 */
#include "platform/kit/ObjectPool.h"

#include <algorithm>

#include "platform/engine/Debug.h"
#include "platform/engine/Rigidbody.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"

namespace kit {

ENGINE_REGISTER(ObjectPool) {
    c.field("slots", &ObjectPool::slots,
            "[]; {\"prefab\", \"warmCount\": 8} each; slot 0 is never spawned (it means none)");
}

void ObjectPool::Awake() {
    if (instance && instance != this)
        engine::Debug::LogWarning("ObjectPool '" + gameObject().path() + "': another pool ('" +
                                  instance->gameObject().path() + "') was the instance; this one takes over");
    // The latest pool to wake wins, and the earlier one keeps its copies.
    instance = this;
    for (size_t i = 1; i < slots.size(); ++i) {
        PoolSlot& slot = slots[i];
        if (!slot.prefab) {
            engine::Debug::LogError("ObjectPool '" + gameObject().path() + "': slots item " + std::to_string(i) +
                                    " has no prefab; spawning it gives nothing");
            // The slot stays in the list, so the indices of the slots after it do not shift.
            continue;
        }
        if (slot.warmCount < 0) {
            engine::Debug::LogError("ObjectPool '" + gameObject().path() + "': slots item " + std::to_string(i) +
                                    " warmCount " + std::to_string(slot.warmCount) + " is below 0; none made");
            // Cast to size_t for the reserve below, a count of -1 would turn into an enormous
            // request.
            slot.warmCount = 0;
        }
        // A template placed in the scene would act on its own; it only serves as the original.
        if (slot.prefab->scene() != engine::World::Get().assetScene() && slot.prefab->activeSelf())
            slot.prefab->SetActive(false);
        // Room for twice the warm count, so moderate growth does not reallocate mid-game.
        slot.items.reserve(static_cast<size_t>(slot.warmCount) * 2);
        for (int k = 0; k < slot.warmCount; ++k) AddCopy(slot);
    }
}

void ObjectPool::OnDestroy() {
    // A pool that was replaced must not clear its successor's registration when it goes.
    if (instance == this) instance = nullptr;
}

engine::GameObject* ObjectPool::AddCopy(PoolSlot& slot) {
    // Cloned inactive and integrated under the pool, so a copy gets no callbacks until spawned.
    engine::GameObject* copy = engine::CloneTree(*slot.prefab);
    // Has to come before Integrate, because the original may itself be active: Awake leaves
    // templates in the asset scene switched on.
    copy->SetActiveFlagForClone(false);
    engine::World::Get().Integrate(copy, gameObject().scene(), &gameObject());
    slot.items.emplace_back(copy);
    return copy;
}

void ObjectPool::ReportBadIndex(int index, const char* why) {
    // One error per index, so a spawn repeated every frame does not flood the console. The reason
    // is not part of the key: a second cause for the same index stays silent.
    if (std::find(reportedBadIndices_.begin(), reportedBadIndices_.end(), index) != reportedBadIndices_.end()) return;
    reportedBadIndices_.push_back(index);
    engine::Debug::LogError("ObjectPool '" + gameObject().path() + "': cannot spawn index " + std::to_string(index) +
                            ": " + why);
}

engine::GameObject* ObjectPool::Spawn(int index, engine::Vector3 position, engine::Quaternion rotation) {
    // With five slots, indices 1 to 4 pass. Callers must expect null for the rest and for a slot
    // without a prefab.
    if (index <= 0 || index >= static_cast<int>(slots.size())) {
        ReportBadIndex(index, index == 0 ? "slot 0 means none" : "there is no such slot");
        return nullptr;
    }
    PoolSlot& slot = slots[static_cast<size_t>(index)];
    if (!slot.prefab) {
        ReportBadIndex(index, "the slot has no prefab");
        return nullptr;
    }
    // Copies destroyed by someone else read as null; they are forgotten.
    std::erase_if(slot.items, [](const engine::Ref<engine::GameObject>& r) { return !r; });
    engine::GameObject* obj = nullptr;
    for (auto& item : slot.items)
        if (!item->activeSelf()) {
            obj = item.get();
            break;
        }
    // There is no upper limit: with eight copies all in use a ninth is made, and it stays in the
    // slot for later spawns.
    if (!obj) obj = AddCopy(slot);

    engine::Transform& t = obj->transform();
    // Without a parent, local scale is world scale, so the prefab's scale set below is not
    // multiplied by the pool's. The copy is placed before it is activated, so code that runs on
    // activation finds it at its new position.
    t.SetParent(nullptr, false);
    t.SetPositionAndRotation(position, rotation);
    t.SetLocalScale(slot.prefab->transform().localScale());  // users rescale copies (shells)
    obj->SetActive(true);
    // A reused copy must not carry the last flight's motion.
    ForEachInTree<engine::Rigidbody>(*obj, [](engine::Rigidbody& rb) {
        // This runs after activation, so it also wipes a velocity set while the copy was being
        // enabled; launch speed has to be given after Spawn returns.
        if (rb.isKinematic) return;
        rb.SetVelocity(engine::Vector3::zero());
        rb.SetAngularVelocity(engine::Vector3::zero());
    });
    return obj;
}

// Searches the copies of every slot, in use or idle. The 0 for null or for an object not from this
// pool agrees with slot 0 meaning none.
int ObjectPool::SlotOf(const engine::GameObject* obj) const {
    for (size_t i = 1; obj && i < slots.size(); ++i)
        for (const auto& item : slots[i].items)
            if (item.get() == obj) return static_cast<int>(i);
    return 0;
}

void ObjectPool::Return(engine::GameObject* obj) {
    // Null is ignored. Membership is not checked: an object from elsewhere is switched off and
    // parented here too, but Spawn never hands it out, as it is in no slot's items.
    if (!obj) return;
    obj->SetActive(false);
    obj->transform().SetParent(&transform(), false);
}

} // namespace kit

namespace engine {

bool Codec<kit::PoolSlot>::FromJson(kit::PoolSlot& v, const json& j, LoadContext& ctx, std::string& err) {
    if (!j.is_object()) {
        err = "expected {\"prefab\": ..., \"warmCount\": N}, got " + j.dump();
        return false;
    }
    // Rejecting unknown keys turns a misspelt "warmcount" into a load error instead of a silently
    // unused setting.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "prefab" && it.key() != "warmCount") {
            err = "unknown key '" + it.key() + "' (a pool slot has \"prefab\" and \"warmCount\")";
            return false;
        }
    if (j.contains("warmCount")) {
        // Both 8.5 and "8" are refused here, while -1 passes and is set to 0 in Awake. A missing
        // key leaves the value v already had.
        if (!j["warmCount"].is_number_integer()) {
            err = "\"warmCount\" must be a whole number, got " + j["warmCount"].dump();
            return false;
        }
        v.warmCount = j["warmCount"].get<int>();
    }
    if (j.contains("prefab") && !Codec<Ref<GameObject>>::FromJson(v.prefab, j["prefab"], ctx, err)) {
        err = "prefab: " + err;
        return false;
    }
    return true;
}

std::string Codec<kit::PoolSlot>::ToText(const kit::PoolSlot& v) {
    return Codec<Ref<GameObject>>::ToText(v.prefab) + " x" + std::to_string(v.warmCount);
}

// The prefab goes through the clone map. Sharing items instead of clearing them would let two
// pools hand out the same object.
void Codec<kit::PoolSlot>::Copy(kit::PoolSlot& d, const kit::PoolSlot& s, const CloneMap& map) {
    Codec<Ref<GameObject>>::Copy(d.prefab, s.prefab, map);
    d.warmCount = s.warmCount;
    d.items.clear();  // a copied pool warms its own
}

} // namespace engine
