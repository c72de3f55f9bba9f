#pragma once
// Scene objects: a name, tag, layer, active flag, one Transform, components in order and children
// in order. Objects are owned by the World; user code holds them through Ref<GameObject>.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Value.h"

namespace engine {

class Component;
class Transform;
class Scene;

class GameObject final : public Object {
public:
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    explicit GameObject(std::string objectName = "GameObject");
    ~GameObject() override;

    Transform& transform() const { return *transform_; }
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool on);
    bool CompareTag(std::string_view t) const { return tag == t; }

    GameObject* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const { return children_; }
    Scene* scene() const { return scene_; }
    /// "Root/Child/Leaf"
    std::string path() const;

    template <class T>
    T* AddComponent() {
        auto c = std::make_unique<T>();
        T* raw = c.get();
        AddComponentInternal(std::move(c));
        return raw;
    }
    /// Adds a component of a registered class by name; null when the class is unknown or abstract.
    Component* AddComponent(const ClassInfo& cls);

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isBeingDestroyed()) return t;
        return nullptr;
    }
    Component* GetComponent(const ClassInfo& cls) const;
    Component* GetComponent(std::string_view className) const;
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        ForEachComponent<T>([&](T& t) { out.push_back(&t); });
        return out;
    }
    /// GetComponents without the list: f(T&) for each, in order (what f adds is visited too).
    template <class T, class F>
    void ForEachComponent(F&& f) const {
        for (size_t i = 0; i < components_.size(); ++i)
            if (auto* t = dynamic_cast<T*>(components_[i].get())) f(*t);
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (GameObject* ch : children_)
            if (T* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* g = this; g; g = g->parent_)
            if (T* t = g->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    /// Calls a registered operation by name on every component of this object that has it.
    /// A missing receiver is allowed. Returns whether any component received it.
    bool SendMessage(std::string_view operation, const Value& arg = {});
    /// The same on this object, then its parent, up to the root.
    bool SendMessageUpwards(std::string_view operation, const Value& arg = {});
    bool BroadcastMessage(std::string_view operation, const Value& arg = {});

    /// Active object by name, or by a path of names ("Canvas/Pause/Resume"), in loaded scenes.
    static GameObject* Find(std::string_view nameOrPath);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

    // Loader and clone internals: build a detached tree without callbacks.
    void SetActiveFlagForClone(bool on) { activeSelf_ = on; }
    void AttachForClone(std::unique_ptr<Component> c);
    void AdoptForClone(GameObject* child);

private:
    friend class World;
    friend class Transform;
    friend class Scene;
    void AddComponentInternal(std::unique_ptr<Component> c);
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (GameObject* ch : children_) ch->CollectInChildren<T>(out, includeInactive);
    }

    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    Scene* scene_ = nullptr;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyQueued_ = false;
};

/// Queues the object (with its children) or component for destruction at the end of the frame.
void Destroy(GameObject* obj);
void Destroy(Component* c);
void Destroy(GameObject* obj, float seconds);
/// Clones a prefab or scene object with its components, fields and children; references inside
/// the copied tree point to the copies. The clone joins the active scene (or parent's scene).
GameObject* Instantiate(const GameObject& original);
GameObject* Instantiate(const GameObject& original, const struct Vector3& position, const struct Quaternion& rotation);
GameObject* Instantiate(const GameObject& original, Transform* parent);
void DontDestroyOnLoad(GameObject* obj);

template <class T>
T* FindObjectOfType(bool includeInactive = false);

template <class T>
T* Component::GetComponent() const { return gameObject_->GetComponent<T>(); }
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const { return gameObject_->GetComponentInParent<T>(); }

} // namespace engine
