#pragma once
// State-machine animation as far as the rules use it: named parameters that code sets and reads,
// and a current state entered by Play or, on enable, the default state. There are no transitions
// or curves: the models' poses are not part of the rules (see Animation.h).
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"

namespace engine {

class Animator : public Behaviour {
    ENGINE_COMPONENT(Animator, Behaviour)
public:
    std::string defaultState;         // entered on enable while no state is current
    std::vector<std::string> states;  // the states Play accepts; empty accepts any name
    float speed = 1;                  // state time per second of game time

    void OnEnable() override;
    void Update() override;

    /// Enters the state from its start. An unknown state (when `states` is given) is refused with
    /// a console error naming the object.
    bool Play(std::string_view stateName);
    const std::string& currentState() const { return current_; }
    bool IsInState(std::string_view stateName) const { return current_ == stateName; }
    /// Seconds of state time since the current state was entered.
    float stateTime() const { return stateTime_; }

    // Parameters are created by their first Set; reading one never set gives false / 0.
    // A parameter keeps the type of its first Set; setting it as another type is refused.
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    /// A bool that stays set until ResetTrigger (nothing consumes it: there are no transitions).
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool HasParameter(std::string_view name) const { return Find(name) != nullptr; }

    // One-argument forms for bindings.
    void PlayState(std::string stateName) { Play(stateName); }
    void SetTriggerOp(std::string name) { SetTrigger(name); }
    void ResetTriggerOp(std::string name) { ResetTrigger(name); }

private:
    static constexpr size_t kRoom = 8;
    enum class Kind { Bool, Int, Float, Trigger };
    struct Parameter {
        std::string name;
        Kind kind = Kind::Bool;
        float f = 0;
        int i = 0;
        bool b = false;
    };
    const Parameter* Find(std::string_view name) const;
    /// The parameter to write, created as `kind` if new; null (with an error) on a type clash.
    Parameter* Writable(std::string_view name, Kind kind);

    // Room for a few parameters from the start, so the first Set in play allocates nothing.
    std::vector<Parameter> parameters_ = [] {
        std::vector<Parameter> v;
        v.reserve(kRoom);
        return v;
    }();
    std::string current_;
    float stateTime_ = 0;
};

} // namespace engine
