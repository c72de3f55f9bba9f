#pragma once
// Events bound in data: a list of (target object, component class, operation, optional argument),
// checked when the scene loads, plus listeners added by code. Buttons, toggles, sliders, path
// waypoints and animation events use it.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/Value.h"

namespace engine {

class GameObject;

struct Binding {
    Ref<GameObject> target;
    std::string component;  // registered class name
    std::string operation;  // registered operation of that class
    Value arg;              // static argument; monostate means "pass the event's own value"
    bool hasArg = false;
};

class Event {
public:
    std::vector<Binding> bindings;

    /// Runs the bindings in order, then the listeners. `value` is the event's own value
    /// (a slider's new value, a toggle's state) handed to bindings that have no static argument.
    void Invoke(const Value& value = {}) const;
    int AddListener(std::function<void(const Value&)> fn);
    void RemoveListener(int id);
    void RemoveAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.size(); }

    /// Does any binding call `operation` of `component` (with this argument, if given)?
    bool Calls(std::string_view component, std::string_view operation, const std::string* argText = nullptr) const;

private:
    std::vector<std::pair<int, std::function<void(const Value&)>>> listeners_;
    int nextId_ = 1;
};

} // namespace engine
