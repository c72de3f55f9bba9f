#include "platform/engine/Animator.h"

#include <algorithm>

#include "platform/engine/Codecs.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Time.h"

namespace engine {

ENGINE_REGISTER(Animator) {
    c.field("defaultState", &Animator::defaultState, "\"\"; entered on enable")
        .field("states", &Animator::states, "[]; state names Play accepts, empty for any")
        .field("speed", &Animator::speed, "1; state time per second")
        .property<std::string>(
            "currentState", [](const Animator& a) { return a.currentState(); },
            [](Animator& a, const std::string& s) {
                if (!s.empty()) a.Play(s);
            },
            "run-time state; setting it plays that state")
        .op("Play", &Animator::PlayState)
        .op("SetTrigger", &Animator::SetTriggerOp)
        .op("ResetTrigger", &Animator::ResetTriggerOp);
}

namespace {
const char* KindName(int k) {
    static const char* const names[] = {"bool", "int", "float", "trigger"};
    return names[k];
}
} // namespace

void Animator::OnEnable() {
    if (current_.empty() && !defaultState.empty()) Play(defaultState);
}

void Animator::Update() {
    if (!current_.empty()) stateTime_ += Time::deltaTime * speed;
}

bool Animator::Play(std::string_view stateName) {
    if (!states.empty() && std::find(states.begin(), states.end(), stateName) == states.end()) {
        Debug::LogError("Animator on " + gameObject().path() + ": no state '" + std::string(stateName) + "'");
        return false;
    }
    current_ = std::string(stateName);
    stateTime_ = 0;
    return true;
}

const Animator::Parameter* Animator::Find(std::string_view name) const {
    for (const Parameter& p : parameters_)
        if (p.name == name) return &p;
    return nullptr;
}

Animator::Parameter* Animator::Writable(std::string_view name, Kind kind) {
    for (Parameter& p : parameters_) {
        if (p.name != name) continue;
        bool boolish = (p.kind == Kind::Bool || p.kind == Kind::Trigger) && (kind == Kind::Bool || kind == Kind::Trigger);
        if (p.kind == kind || boolish) return &p;
        Debug::LogError("Animator on " + gameObject().path() + ": parameter '" + std::string(name) + "' is a " +
                        KindName(static_cast<int>(p.kind)) + ", not a " + KindName(static_cast<int>(kind)));
        return nullptr;
    }
    Parameter& p = parameters_.emplace_back();
    p.name = std::string(name);
    p.kind = kind;
    return &p;
}

void Animator::SetBool(std::string_view name, bool value) {
    if (Parameter* p = Writable(name, Kind::Bool)) p->b = value;
}
bool Animator::GetBool(std::string_view name) const {
    const Parameter* p = Find(name);
    return p && p->b;
}
void Animator::SetInteger(std::string_view name, int value) {
    if (Parameter* p = Writable(name, Kind::Int)) p->i = value;
}
int Animator::GetInteger(std::string_view name) const {
    const Parameter* p = Find(name);
    return p ? p->i : 0;
}
void Animator::SetFloat(std::string_view name, float value) {
    if (Parameter* p = Writable(name, Kind::Float)) p->f = value;
}
float Animator::GetFloat(std::string_view name) const {
    const Parameter* p = Find(name);
    return p ? p->f : 0.0f;
}
void Animator::SetTrigger(std::string_view name) {
    if (Parameter* p = Writable(name, Kind::Trigger)) p->b = true;
}
void Animator::ResetTrigger(std::string_view name) {
    if (Parameter* p = Writable(name, Kind::Trigger)) p->b = false;
}

} // namespace engine
