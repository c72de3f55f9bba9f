#pragma once
// State-machine animation as far as the rules use it: named parameters that code sets and reads,
// and a current state entered by Play or, on enable, the default state. There are no transitions.
// A state may have a clip of its name among `clips`: while the state runs the Animator poses its
// object from the clip's transform curves (see Animation.h), by the clip's wrap mode, so a door
// disabled in the scene opens when its controller is enabled. A Once or ClampForever clip stops
// posing once it has set its last pose, leaving the object to whatever moves it next.
//   {"type": "Animator", "enabled": false, "defaultState": "Open",
//    "clips": [{"name": "Open", "length": 2, "curves": [{"path": "Leaf", "rotation": [[0, 0, 0, 0], [2, 0, -90, 0]]}]}]}
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Animation.h"
#include "platform/engine/Component.h"

namespace engine {

class Animator : public Behaviour {
    ENGINE_COMPONENT(Animator, Behaviour)
public:
    std::string defaultState;         // entered on enable while no state is current
    std::vector<std::string> states;  // the states Play accepts; empty accepts any name
    float speed = 1;                  // state time per second of game time
    std::vector<AnimationClip> clips; // a state's pose, by the state's name; states without one pose nothing

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    /// Enters the state from its start. An unknown state (when `states` is given) is refused with
    /// a console error naming the object.
    bool Play(std::string_view stateName);
    const std::string& currentState() const { return current_; }
    bool IsInState(std::string_view stateName) const { return current_ == stateName; }
    /// Seconds of state time since the current state was entered.
    float stateTime() const { return stateTime_; }
    /// The clip the current state poses from, or null.
    const AnimationClip* currentClip() const;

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

    /// Poses the object from the current state's clip at the current state time.
    void Pose();

    // Room for a few parameters from the start, so the first Set in play allocates nothing.
    std::vector<Parameter> parameters_ = [] {
        std::vector<Parameter> v;
        v.reserve(kRoom);
        return v;
    }();
    std::string current_;
    float stateTime_ = 0;
    int clip_ = -1;         // index into clips of the current state's clip
    bool posing_ = false;   // the clip still has poses to set
};

} // namespace engine
