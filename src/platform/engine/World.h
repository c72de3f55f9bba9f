#pragma once
// The running game: owns every object, the loaded scenes, the per-kind callback lists, routines,
// delayed calls and the destroy queue. One thread; see ARCHITECTURE.md "The frame" for the order.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"

namespace engine {

class Collider;

class Scene {
public:
    std::string name;
    int buildIndex = -1;
    std::string path;  // file it was loaded from, if any
    const std::vector<GameObject*>& roots() const { return roots_; }
    /// Live scenes run their objects; the asset store (prefab templates) never does.
    bool isLive() const { return live_; }

private:
    friend class World;
    friend class GameObject;
    friend class Transform;
    std::vector<GameObject*> roots_;
    bool live_ = true;
};

struct TriggerEvent {
    enum Kind { Enter, Stay, Exit } kind;
    Ref<Collider> trigger;  // the collider whose object receives the callback
    Ref<Collider> other;    // passed to the callback
};

class World {
public:
    static World& Get();

    /// A new empty object in the active scene, active, with only its Transform.
    GameObject* CreateGameObject(std::string_view name = "GameObject");
    /// A new object that is not yet part of any scene's run (loader and Instantiate build trees
    /// this way, then hand the root to Integrate).
    GameObject* CreateDetached(std::string_view name);
    /// Puts a detached tree into a scene (as a root, or under parent) and delivers Awake/OnEnable
    /// in depth-first order for what is active.
    void Integrate(GameObject* root, Scene* scene, GameObject* parent = nullptr);

    Scene* activeScene() { return active_; }
    Scene* persistentScene() { return &persistent_; }
    Scene* assetScene() { return &assets_; }
    /// Every object in live scenes (the active scene, the other loaded ones, then objects kept
    /// across loads), depth-first in scene order.
    void ForEachObject(const std::function<void(GameObject&)>& fn, bool includeInactive = true);
    /// Whether a comes before b in ForEachObject's order (both in live scenes).
    bool WalksBefore(const GameObject& a, const GameObject& b) const;
    size_t objectCount() const { return objects_.size(); }
    /// Objects made so far (scene loads, Instantiate, CreateGameObject), never reset.
    uint64_t createdCount() const { return created_; }

    // Destruction (end of frame).
    void QueueDestroy(GameObject* obj);
    void QueueDestroy(Component* c);
    void QueueDestroy(GameObject* obj, float seconds);
    /// Destroys now, with callbacks; used for scene unloads and shutdown.
    void DestroyImmediate(GameObject* obj);
    void FlushDestroyQueue();

    // Frame phases, called by Engine::Frame in order.
    void RunFixedUpdate();
    void RunStart();
    void RunUpdate();
    void RunRoutines();
    void RunInvokes();
    void RunLateUpdate();
    void RunDelayedDestroys();
    void DispatchTriggers(const std::vector<TriggerEvent>& events);
    void RunApplicationQuit();
    /// OnApplicationPause on every active, enabled component that has it, in scene order; objects
    /// made during the pass are not called, objects destroyed or switched off during it are skipped.
    void RunApplicationPause(bool paused);

    // Routines and delayed calls (Component's methods forward here).
    void StartRoutine(Component& owner, std::string_view name, Routine routine);
    void StopRoutines(const Component& owner, std::string_view name);
    void StopAllRoutines(const Component& owner);
    bool IsRoutineRunning(const Component& owner, std::string_view name) const;
    size_t runningRoutineCount() const;
    void AddInvoke(Component& owner, std::string_view op, float seconds, float repeat);
    void CancelInvokes(const Component& owner, std::string_view op = {});
    bool IsInvoking(const Component& owner, std::string_view op) const;

    /// Tears down every scene (OnDisable/OnDestroy) and forgets all state; tests call it between cases.
    void Reset();

    // Used by GameObject/Component when active or enabled flags change.
    void RefreshActive(GameObject& obj);
    void RefreshComponent(Component& c);
    void SetActiveScene(Scene* s) { active_ = s; }
    Scene* NewScene(std::string_view name);
    /// Order key of a component, given when it is attached: dispatch follows it.
    uint64_t NextSequence() { return nextSequence_++; }
    void UnloadScene(Scene* s);
    void MoveToScene(GameObject* root, Scene* s);

private:
    World();
    struct DispatchList {
        std::vector<Component*> items;  // sorted by sequence; null holes while iterating
        std::vector<Component*> pending;
        std::vector<Component*> adding;  // pending's contents while they are added
        bool iterating = false;
        bool holes = false;
        void Add(Component* c);
        void Remove(Component* c);
        template <class F>
        void Run(F&& f);
        void Clear() { items.clear(); pending.clear(); holes = false; }
    };
    struct RoutineEntry;
    struct InvokeEntry;
    struct TimedDestroy {
        Ref<GameObject> obj;
        double deadline;
    };

    void Deliver(Component& c, bool nowActive);
    void AddToLists(Component& c);
    void RemoveFromLists(Component& c);
    void DestroyNow(GameObject* obj);
    static void CollectTree(GameObject* g, std::vector<GameObject*>& out);
    void DestroyComponentNow(Component* c);
    bool StepRoutine(RoutineEntry& e, bool resume);
    void RemoveRoot(GameObject* obj);

    std::vector<std::unique_ptr<GameObject>> objects_;
    uint64_t nextSequence_ = 1;
    uint64_t created_ = 0;
    Scene* active_ = nullptr;
    std::vector<std::unique_ptr<Scene>> scenes_;
    Scene persistent_;
    Scene assets_;

    DispatchList update_, late_, fixed_;
    std::vector<Ref<Component>> startQueue_, startRunning_;
    std::vector<std::unique_ptr<RoutineEntry>> routines_, spareRoutines_;
    std::vector<InvokeEntry> invokes_;
    std::vector<Ref<GameObject>> destroyQueue_, objectFlushing_;
    std::vector<Ref<Component>> componentDestroyQueue_, componentFlushing_;
    std::vector<TimedDestroy> timedDestroys_;
    // RefreshActive's lists of children, one per depth of its recursion.
    std::vector<std::vector<Ref<GameObject>>> activeScratch_;
    size_t activeDepth_ = 0;
    // DestroyNow's lists of the trees being destroyed, one per depth of nested destroys.
    std::vector<std::vector<GameObject*>> destroyScratch_;
    size_t destroyDepth_ = 0;
};

template <class T>
T* FindObjectOfType(bool includeInactive) {
    T* found = nullptr;
    World::Get().ForEachObject(
        [&](GameObject& g) {
            if (found) return;
            if (!includeInactive && !g.activeInHierarchy()) return;
            if (T* t = g.GetComponent<T>()) found = t;
        },
        includeInactive);
    return found;
}

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<T*> out;
    World::Get().ForEachObject(
        [&](GameObject& g) {
            if (!includeInactive && !g.activeInHierarchy()) return;
            for (T* t : g.GetComponents<T>()) out.push_back(t);
        },
        includeInactive);
    return out;
}

GameObject* CreateGameObject(std::string_view name = "GameObject");

} // namespace engine
