#pragma once
// The process-wide pool of reusable objects (impacts, marks, shells, projectiles): each slot holds
// a template and its warmed-up copies; Spawn hands out an inactive copy, placed and activated,
// growing the slot only when every copy is in use. Nothing is allocated after warm-up.
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Codecs.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"

namespace kit {

struct PoolSlot {
    engine::Ref<engine::GameObject> prefab;  // template (kept inactive)
    int warmCount = 8;                       // copies made at start
    std::vector<engine::Ref<engine::GameObject>> items;  // run-time copies
};

/// Calls fn on every T in obj and its descendants, active or not, without building a list (so a
/// spawn allocates nothing).
template <class T, class Fn>
void ForEachInTree(engine::GameObject& obj, Fn&& fn) {
    for (auto& c : obj.components())
        if (auto* t = dynamic_cast<T*>(c.get())) fn(*t);
    for (engine::GameObject* child : obj.children()) ForEachInTree<T>(*child, fn);
}

class ObjectPool : public engine::Behaviour {
    ENGINE_COMPONENT(ObjectPool, engine::Behaviour)
public:
    static inline ObjectPool* instance = nullptr;

    std::vector<PoolSlot> slots;  // index 0 is never spawned (it means "none" to the weapon)

    /// An inactive copy of slot `index` at that pose, activated; null for a bad index.
    engine::GameObject* Spawn(int index, engine::Vector3 position, engine::Quaternion rotation);
    /// Puts an object back: deactivated, under the pool.
    void Return(engine::GameObject* obj);
    /// The slot obj is a copy of; 0 when it is not one of the pool's.
    int SlotOf(const engine::GameObject* obj) const;

    void Awake() override;
    void OnDestroy() override;

private:
    engine::GameObject* AddCopy(PoolSlot& slot);
    void ReportBadIndex(int index, const char* why);
    std::vector<int> reportedBadIndices_;  // each bad index is reported once
};

} // namespace kit

namespace engine {
/// {"prefab": path or {"asset": ...}, "warmCount": 8}
template <>
struct Codec<kit::PoolSlot> {
    static std::string TypeName() { return "pool slot"; }
    static bool FromJson(kit::PoolSlot& v, const json& j, LoadContext& ctx, std::string& err);
    static std::string ToText(const kit::PoolSlot& v);
    static bool FromText(kit::PoolSlot&, std::string_view, std::string& err) {
        err = "pool slots cannot be set from text";
        return false;
    }
    static void Copy(kit::PoolSlot& d, const kit::PoolSlot& s, const CloneMap& map);
};
} // namespace engine
