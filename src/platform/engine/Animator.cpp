/*
 * Keeps one current state with a clock, and turns that clock into poses of the object's tree. Play
 * enters a state, zeroes the clock, picks the clip of the same name and poses it at once; Update
 * then advances the clock and poses again for as long as posing_ is set. Pose clears that flag
 * when nothing is left to set, while the clock runs on. The named parameters are a separate list
 * that has no effect on states or poses.
 */
#include "platform/engine/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Codecs.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Time.h"

namespace engine {

ENGINE_REGISTER(Animator) {
    c.field("defaultState", &Animator::defaultState, "\"\"; entered on enable")
        .field("states", &Animator::states, "[]; state names Play accepts, empty for any")
        .field("speed", &Animator::speed, "1; state time per second")
        .field("clips", &Animator::clips, "[]; clips with transform curves, played by the state of their name")
        .property<std::string>(
            "currentState", [](const Animator& a) { return a.currentState(); },
            [](Animator& a, const std::string& s) {
                // An empty name is dropped here because Play, with an empty `states`, would accept
                // it and leave no state current.
                if (!s.empty()) a.Play(s);
            },
            "run-time state; setting it plays that state")
        .op("Play", &Animator::PlayState)
        .op("SetTrigger", &Animator::SetTriggerOp)
        .op("ResetTrigger", &Animator::ResetTriggerOp);
}

namespace {
const char* KindName(int k) {
    // Indexed by Animator::Kind without a range check, so the order must match that enum.
    static const char* const names[] = {"bool", "int", "float", "trigger"};
    return names[k];
}
} // namespace

void Animator::Awake() {
    for (const AnimationClip& c : clips) {
        // These checks log and change nothing; with `states` empty any clip name will do.
        if (!states.empty() && std::find(states.begin(), states.end(), c.name) == states.end())
            Debug::LogError("Animator on " + gameObject().path() + ": clip '" + c.name + "' is no state of it");
        if (const std::string* path = c.MissingCurveTarget(transform()))
            Debug::LogError("Animator on " + gameObject().path() + ": clip '" + c.name + "' animates '" + *path +
                            "', which is not below it; that curve is skipped");
    }
}

void Animator::OnEnable() {
    // Enabling again after a disable keeps the state and its time, so a half-played clip goes on
    // from where it was.
    if (current_.empty() && !defaultState.empty()) Play(defaultState);
}

void Animator::Update() {
    if (current_.empty()) return;
    stateTime_ += Time::deltaTime * speed;
    if (posing_) Pose();
}

const AnimationClip* Animator::currentClip() const {
    // `clips` is public and may shrink after Play stored the index, hence the upper bound check.
    return clip_ >= 0 && static_cast<size_t>(clip_) < clips.size() ? &clips[static_cast<size_t>(clip_)] : nullptr;
}

void Animator::Pose() {
    const AnimationClip* c = currentClip();
    if (!c || c->curves.empty()) {
        posing_ = false;
        return;
    }
    const float len = c->length;
    float t = stateTime_;
    switch (c->wrapMode) {
    case WrapMode::Once:
    case WrapMode::ClampForever:
        // The switch still falls out to Sample below, which clamps the time to the clip: with
        // length 2 and t 2.03 the end pose is set exactly, then Update stops calling.
        if (t >= len) posing_ = false;  // this pose is the last
        break;
    case WrapMode::Loop:
        // Length 2 and t 5 gives 1. The max keeps a clock driven below 0 by a negative speed at
        // the start, and the length test avoids fmod by 0.
        t = len > 0 ? std::fmod(std::max(t, 0.0f), len) : 0.0f;
        break;
    case WrapMode::PingPong:
        if (len > 0) {
            // One period is there and back: with length 2, t 5 folds to 1 on the way out, and t 3
            // becomes 4 - 3 = 1 on the way back.
            t = std::fmod(std::max(t, 0.0f), 2 * len);
            if (t > len) t = 2 * len - t;
        }
        break;
    }
    c->Sample(transform(), t);
}

bool Animator::Play(std::string_view stateName) {
    // Refusal comes before any member is written, so the running state carries on.
    if (!states.empty() && std::find(states.begin(), states.end(), stateName) == states.end()) {
        Debug::LogError("Animator on " + gameObject().path() + ": no state '" + std::string(stateName) + "'");
        return false;
    }
    current_ = std::string(stateName);
    stateTime_ = 0;
    clip_ = -1;
    for (size_t i = 0; i < clips.size(); ++i)
        if (clips[i].name == stateName) {
            clip_ = static_cast<int>(i);
            break;
        }
    // Posing here puts the object at the clip's start without waiting for the next Update.
    // Entering the current state again restarts it.
    posing_ = clip_ >= 0;
    if (posing_) Pose();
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
        // Bool and Trigger both live in `b`, so either setter may write the other's parameter; the
        // kind of the first Set stays.
        bool boolish = (p.kind == Kind::Bool || p.kind == Kind::Trigger) && (kind == Kind::Bool || kind == Kind::Trigger);
        if (p.kind == kind || boolish) return &p;
        Debug::LogError("Animator on " + gameObject().path() + ": parameter '" + std::string(name) + "' is a " +
                        KindName(static_cast<int>(p.kind)) + ", not a " + KindName(static_cast<int>(kind)));
        return nullptr;
    }
    // The returned pointer is good until the next new parameter, which may move the vector's
    // storage.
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
    // Reads don't check the kind: a parameter set as Float gives its untouched `i`, which is 0.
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
