#pragma once
// Components: the unit of behaviour on a game object. Callbacks are all optional; the frame loop
// only calls the ones a class overrides (found at registration), from flat per-kind lists.
#include <string>
#include <string_view>

#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Routine.h"

namespace engine {

class GameObject;
class Transform;
class Collider;

class Component : public Object {
public:
    using Super = void;
    static constexpr const char* StaticClassName() { return "Component"; }
    static const ClassInfo& StaticClass();
    virtual const ClassInfo& classInfo() const { return StaticClass(); }

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view t) const;

    /// Colliders, renderers, lights and behaviours can be switched off; the rest ignore it.
    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    /// Enabled and on an object active in the hierarchy.
    bool isActiveAndEnabled() const { return activeAndEnabled_; }

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    // Lifecycle callbacks (see ARCHITECTURE.md "The frame").
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationQuit() {}
    /// True when the app goes to the background (a phone's home key, a lost window focus), false
    /// when it comes back. Active, enabled components only, in scene order.
    virtual void OnApplicationPause(bool /*pauseStatus*/) {}

    /// Engine-internal hooks for platform components (physics, rendering) that must follow
    /// activation even when the class has no game callbacks.
    virtual void OnActiveAndEnabledChanged(bool /*now*/) {}

    uint64_t sequence() const { return sequence_; }

    // Resumable routines and delayed calls. Routines of an object stop when it is deactivated or destroyed.
    /// Runs the routine at once up to its first wait, then resumes it from the frame loop.
    void StartCoroutine(std::string_view routineName, Routine routine);
    /// Stops every running instance of that name on this component.
    void StopCoroutine(std::string_view routineName);
    void StopAllCoroutines();
    bool IsCoroutineRunning(std::string_view routineName) const;
    /// Runs a registered operation of this component after a delay of scaled time.
    void Invoke(std::string_view operation, float seconds);
    void InvokeRepeating(std::string_view operation, float seconds, float repeatRate);
    bool IsInvoking(std::string_view operation) const;
    void CancelInvoke();
    void CancelInvoke(std::string_view operation);

private:
    friend class GameObject;
    friend class World;
    GameObject* gameObject_ = nullptr;
    uint64_t sequence_ = 0;
    bool enabled_ = true;
    bool activeAndEnabled_ = false;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable delivered and OnDisable not yet
    bool inLists_ = false;
};

/// A component with game behaviour. Same as Component here; kept as its own kind because the
/// design distinguishes them and scene files name it.
class Behaviour : public Component {
    ENGINE_COMPONENT(Behaviour, Component)
};

namespace detail {
template <class T, class Base>
uint32_t CallbackMask() {
    // A callback counts as overridden when &T::X no longer names Component's declaration.
    uint32_t m = 0;
    if (!std::is_same_v<decltype(&T::Awake), void (Component::*)()>) m |= kAwake;
    if (!std::is_same_v<decltype(&T::OnEnable), void (Component::*)()>) m |= kOnEnable;
    if (!std::is_same_v<decltype(&T::Start), void (Component::*)()>) m |= kStart;
    if (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) m |= kUpdate;
    if (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) m |= kLateUpdate;
    if (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) m |= kFixedUpdate;
    if (!std::is_same_v<decltype(&T::OnDisable), void (Component::*)()>) m |= kOnDisable;
    if (!std::is_same_v<decltype(&T::OnDestroy), void (Component::*)()>) m |= kOnDestroy;
    if (!std::is_same_v<decltype(&T::OnTriggerEnter), void (Component::*)(Collider&)>) m |= kTriggers;
    if (!std::is_same_v<decltype(&T::OnTriggerStay), void (Component::*)(Collider&)>) m |= kTriggers;
    if (!std::is_same_v<decltype(&T::OnTriggerExit), void (Component::*)(Collider&)>) m |= kTriggers;
    if (!std::is_same_v<decltype(&T::OnApplicationQuit), void (Component::*)()>) m |= kOnApplicationQuit;
    if (!std::is_same_v<decltype(&T::OnApplicationPause), void (Component::*)(bool)>) m |= kOnApplicationPause;
    return m;
}
} // namespace detail

} // namespace engine

// Component's template members need the full GameObject; defined at the end of GameObject.h.
#include "platform/engine/GameObject.h"
