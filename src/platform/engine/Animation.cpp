/*
 * Loads animation clips from JSON and plays them by name on a game object. A clip comes from scene
 * data or, through a shared cache, from a clip file; it holds curves, which Sample writes to
 * transforms for a time the caller gives, and events in time order. Play and CrossFade set flags,
 * weights and fade rates on the states kept beside the clips; Update then advances the enabled
 * states, fires the events their steps cross and moves their fades. States match clips by index,
 * and EnsureStates must run before they are read. Event handlers may call back into the component
 * during a step, so playback checks afterwards whether the state was stopped or moved.
 */
#include "platform/engine/Animation.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>

#include "platform/engine/Assets.h"
#include "platform/engine/Codecs.h"
#include "platform/engine/Debug.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

namespace engine {

ENGINE_ENUM(WrapMode, "Once", "Loop", "PingPong", "ClampForever")

ENGINE_REGISTER(Animation) {
    c.field("clips", &Animation::clips, "[]; {name, length (s, default 1), wrap (default Once), events} or a clip file")
        .field("clip", &Animation::clip, "\"\"; name of the clip played on enable")
        .field("playAutomatically", &Animation::playAutomatically, "true; play `clip` on enable")
        .op("Play", &Animation::PlayClip)
        .op("CrossFade", &Animation::CrossFadeClip)
        .op("Stop", &Animation::StopClip);
}

// ---- clips -----------------------------------------------------------------------------------

namespace {

// The map is allocated on first use and never destroyed, so code that runs during program exit can
// still reach it.
std::unordered_map<std::string, std::shared_ptr<AnimationClip>>& ClipCache() {
    static auto* cache = new std::unordered_map<std::string, std::shared_ptr<AnimationClip>>;
    return *cache;
}

// Key times must lie inside the clip and rise strictly, because KeyAt searches the keys in order.
// On failure `out` keeps the keys read so far, so the caller has to discard it.
bool ParseKeys(std::vector<TransformKey>& out, const json& j, float length, const std::string& at, std::string& err) {
    if (!j.is_array()) {
        err = at + "expected a list of keys [time, x, y, z], got " + j.dump();
        return false;
    }
    out.clear();
    for (size_t i = 0; i < j.size(); ++i) {
        const json& k = j[i];
        const std::string where = at + "key " + std::to_string(i) + ": ";
        if (!k.is_array() || k.size() != 4 ||
            !std::all_of(k.begin(), k.end(), [](const json& n) { return n.is_number(); })) {
            err = where + "expected [time, x, y, z], got " + k.dump();
            return false;
        }
        const double t = k[0].get<double>();
        if (!(t >= 0 && t <= length)) {
            err = where + "time " + k[0].dump() + " is outside the clip (0 to " + FormatNumber(length) + " s)";
            return false;
        }
        if (!out.empty() && !(t > out.back().time)) {
            err = where + "time " + k[0].dump() + " does not come after the key before it";
            return false;
        }
        for (int c = 1; c < 4; ++c)
            if (!std::isfinite(k[c].get<double>())) {
                err = where + "values must be finite numbers";
                return false;
            }
        out.push_back({static_cast<float>(t), Vector3(k[1].get<float>(), k[2].get<float>(), k[3].get<float>())});
    }
    return true;
}

// Needs v.length to be final, since the key times are checked against it. A curve may leave out
// its path, which then stays empty and means the root, or either key list, which then stays empty
// and leaves that part of the transform alone.
bool ParseCurves(AnimationClip& v, const json& j, const std::string& at, std::string& err) {
    if (!j.is_array()) {
        err = at + "\"curves\" must be a list of {\"path\", \"position\", \"rotation\"}";
        return false;
    }
    v.curves.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        const json& c = j[i];
        const std::string where = at + "curve " + std::to_string(i) + ": ";
        if (!c.is_object()) {
            err = where + "expected {\"path\", \"position\", \"rotation\"}, got " + c.dump();
            return false;
        }
        for (auto it = c.begin(); it != c.end(); ++it)
            if (it.key() != "path" && it.key() != "position" && it.key() != "rotation") {
                err = where + "unknown key '" + it.key() + "'";
                return false;
            }
        TransformCurve& curve = v.curves[i];
        curve.path.clear();
        if (c.contains("path")) {
            if (!c["path"].is_string()) {
                err = where + "\"path\" must be a string, got " + c["path"].dump();
                return false;
            }
            curve.path = c["path"].get<std::string>();
        }
        if (c.contains("position") && !ParseKeys(curve.position, c["position"], v.length, where + "position ", err))
            return false;
        if (c.contains("rotation") && !ParseKeys(curve.rotation, c["rotation"], v.length, where + "rotation ", err))
            return false;
    }
    return true;
}

/// The value of a curve's keys at t (keys in time order, at least one).
template <class Lerp>
auto KeyAt(const std::vector<TransformKey>& keys, float t, Lerp lerp) {
    // Outside the keys the nearest end value is held. It still goes through `lerp`, with factor 0,
    // because the rotation callback also turns the Euler angles into a quaternion.
    if (t <= keys.front().time || keys.size() == 1) return lerp(keys.front().value, keys.front().value, 0.0f);
    if (t >= keys.back().time) return lerp(keys.back().value, keys.back().value, 0.0f);
    // The checks above leave t strictly between the first and last key, so the search stops inside
    // the list and the divisor below is above zero. With keys at 0, 1 and 3 and t = 2, k ends at 2
    // and the factor is (2 - 1) / (3 - 1) = 0.5.
    size_t k = 1;
    while (keys[k].time < t) ++k;
    const TransformKey& a = keys[k - 1];
    const TransformKey& b = keys[k];
    return lerp(a.value, b.value, (t - a.time) / (b.time - a.time));
}

/// One clip object; events only where their targets can be resolved (scene and prefab data).
bool ParseClip(AnimationClip& v, const json& j, LoadContext* ctx, std::string& err) {
    if (!j.is_object()) {
        err = "expected a clip {\"name\", \"length\", \"wrap\"} or a clip file path, got " + j.dump();
        return false;
    }
    // Unknown keys are errors, so a misspelt "length" is reported instead of quietly leaving the
    // clip at its default of one second.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        if (k != "name" && k != "length" && k != "wrap" && k != "events" && k != "curves") {
            err = "unknown clip key '" + k + "'";
            return false;
        }
    }
    if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty()) {
        err = "a clip needs a \"name\"";
        return false;
    }
    v.name = j["name"].get<std::string>();
    const std::string at = "clip '" + v.name + "': ";
    // The clip object may be reused, so each optional value is put back to its default before its
    // key is looked for. The length comes before curves and events because both check their times
    // against it.
    v.length = 1;
    if (j.contains("length")) {
        if (!j["length"].is_number() || !(j["length"].get<double>() >= 0)) {
            err = at + "\"length\" must be a number of seconds, 0 or more, got " + j["length"].dump();
            return false;
        }
        v.length = j["length"].get<float>();
    }
    v.wrapMode = WrapMode::Once;
    // A clip file is parsed without a context, but the enum codec still takes one, so an empty one
    // stands in.
    LoadContext scratch;
    if (j.contains("wrap") && !Codec<WrapMode>::FromJson(v.wrapMode, j["wrap"], ctx ? *ctx : scratch, err)) {
        err = at + "\"wrap\": " + err;
        return false;
    }
    v.curves.clear();
    if (j.contains("curves") && !ParseCurves(v, j["curves"], at, err)) return false;
    v.events.clear();
    if (!j.contains("events")) return true;
    if (!ctx) {
        err = at + "events belong in the clip entry of the scene or prefab, where their targets are";
        return false;
    }
    const json& ev = j["events"];
    if (!ev.is_array()) {
        err = at + "\"events\" must be a list of {\"time\", \"event\"}";
        return false;
    }
    for (size_t i = 0; i < ev.size(); ++i) {
        const json& e = ev[i];
        // Both keys are known to be present by the time the size is compared, so a size other than
        // 2 means an extra key.
        if (!e.is_object() || !e.contains("time") || !e["time"].is_number() || !e.contains("event") ||
            e.size() != 2) {
            err = at + "event " + std::to_string(i) + ": expected {\"time\": seconds, \"event\": [bindings]}";
            return false;
        }
        double t = e["time"].get<double>();
        if (!(t >= 0 && t <= v.length)) {
            err = at + "event " + std::to_string(i) + ": time " + e["time"].dump() + " is outside the clip (0 to " +
                  FormatNumber(v.length) + " s)";
            return false;
        }
    }
    // Parsed in time order: the bindings' pending references point into the events, so nothing
    // moves after parsing.
    std::vector<size_t> order(ev.size());
    // Sorts indices, not the JSON itself. The sort is stable, so events at the same time keep
    // their written order: times 0.5, 0.2, 0.5 give the order 1, 0, 2. Error messages use
    // order[k], the position in the source list.
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return ev[a]["time"].get<double>() < ev[b]["time"].get<double>(); });
    v.events.resize(ev.size());
    for (size_t k = 0; k < order.size(); ++k) {
        const json& e = ev[order[k]];
        v.events[k].time = e["time"].get<float>();
        if (!Codec<Event>::FromJson(v.events[k].event, e["event"], *ctx, err)) {
            err = at + "event " + std::to_string(order[k]) + ": " + err;
            return false;
        }
    }
    return true;
}

} // namespace

// The cache key is the path as passed in, before it is resolved. A failed load is logged and not
// cached, so the next request reads the file again. The returned clip is the cached object itself,
// shared by everyone who asks for that path.
std::shared_ptr<AnimationClip> AnimationClip::LoadAsset(const std::string& assetPath, std::string& err) {
    auto& cache = ClipCache();
    if (auto it = cache.find(assetPath); it != cache.end()) return it->second;
    json doc;
    std::string why;
    auto clip = std::make_shared<AnimationClip>();
    if (!SceneLoader::ReadJson(Assets::Resolve(assetPath).string(), doc, why) || !ParseClip(*clip, doc, nullptr, why)) {
        err = "AnimationClip " + assetPath + ": " + why;
        Debug::LogError(err);
        return nullptr;
    }
    clip->assetPath = assetPath;
    return cache.emplace(assetPath, std::move(clip)).first->second;
}

// Clips still held elsewhere live on through their shared pointers; the next load of a path reads
// its file again.
void AnimationClip::ClearCache() { ClipCache().clear(); }

// The time is clamped, not wrapped, so looping has to be worked out before the call. A curve whose
// target is not found is skipped without a message; MissingCurveTarget is the way to find out
// about it.
void AnimationClip::Sample(Transform& root, float time) const {
    const float t = Mathf::Clamp(time, 0.0f, length);
    for (const TransformCurve& c : curves) {
        Transform* target = c.path.empty() ? &root : root.Find(c.path);
        if (!target) continue;
        if (!c.position.empty())
            target->SetLocalPosition(KeyAt(c.position, t, [](Vector3 a, Vector3 b, float f) { return Vector3::Lerp(a, b, f); }));
        if (!c.rotation.empty())
            target->SetLocalRotation(KeyAt(c.rotation, t, [](Vector3 a, Vector3 b, float f) {
                // The keys hold Euler angles, but the blend runs between the two rotations they
                // describe, not angle by angle.
                return Quaternion::Slerp(Quaternion::Euler(a.x, a.y, a.z), Quaternion::Euler(b.x, b.y, b.z), f);
            }));
    }
}

// Returns the first path that finds nothing below `root`, or null when all are found. The pointer
// refers into this clip's curves and is valid only as long as they are unchanged.
const std::string* AnimationClip::MissingCurveTarget(const Transform& root) const {
    for (const TransformCurve& c : curves)
        if (!c.path.empty() && !root.Find(c.path)) return &c.path;
    return nullptr;
}

// A use count of 1 means that only the cache holds the clip. Components that loaded it through the
// codec have their own copy and do not count as users. Returns how many entries were dropped.
int AnimationClip::ReleaseUnused() {
    return static_cast<int>(std::erase_if(ClipCache(), [](const auto& entry) { return entry.second.use_count() == 1; }));
}

// A string names a clip file, whose cached clip is copied into `v`, so later changes to the
// component's clip do not reach the cache. An object is parsed in place with the context its
// events need.
bool Codec<AnimationClip>::FromJson(AnimationClip& v, const json& j, LoadContext& ctx, std::string& err) {
    if (j.is_string()) {
        auto asset = AnimationClip::LoadAsset(j.get<std::string>(), err);
        if (!asset) return false;
        v = *asset;
        return true;
    }
    // `v` may have come from a file before, so the old path must not stay with the inline clip.
    v.assetPath.clear();
    return ParseClip(v, j, &ctx, err);
}

std::string Codec<AnimationClip>::ToText(const AnimationClip& v) {
    return v.name + "(" + FormatNumber(v.length) + "s " + Codec<WrapMode>::ToText(v.wrapMode) + ")";
}

void Codec<AnimationClip>::Copy(AnimationClip& d, const AnimationClip& s, const CloneMap& map) {
    d.name = s.name;
    d.length = s.length;
    d.wrapMode = s.wrapMode;
    d.curves = s.curves;
    d.assetPath = s.assetPath;
    // The events get their final places first, then each binding is copied through the event
    // codec, which is given the clone map, instead of by plain assignment.
    d.events.resize(s.events.size());
    for (size_t i = 0; i < s.events.size(); ++i) {
        d.events[i].time = s.events[i].time;
        Codec<Event>::Copy(d.events[i].event, s.events[i].event, map);
    }
}

// ---- states ----------------------------------------------------------------------------------

void AnimationState::SetTime(float t) { time = Mathf::Clamp(t, 0.0f, length); }

// Adds a state for each clip that has none yet. Only the counts are compared, so replacing a clip
// goes unnoticed here and AddClip refreshes that state itself. States are allocated one by one, so
// pointers from GetState survive added clips, but not the clearing done when clips were removed.
void Animation::EnsureStates() const {
    if (builtFrom_ == clips.size()) return;
    if (clips.size() < states_.size()) states_.clear();  // clips removed behind our back: start over
    for (size_t i = 0; i < clips.size(); ++i) {
        if (i < states_.size()) continue;
        auto s = std::make_unique<AnimationState>();
        s->name = clips[i].name;
        s->length = clips[i].length;
        s->wrapMode = clips[i].wrapMode;
        s->clipIndex_ = i;
        states_.push_back(std::move(s));
    }
    builtFrom_ = clips.size();
}

void Animation::AddClip(const AnimationClip& c, std::string_view newName) {
    // Copied first, since `c` may refer to an element of `clips`, which the code below overwrites
    // or moves.
    AnimationClip copy = c;
    if (!newName.empty()) copy.name = std::string(newName);
    EnsureStates();
    for (size_t i = 0; i < clips.size(); ++i) {
        if (clips[i].name != copy.name) continue;
        // A clip of the same name is replaced in place and its state goes on playing with its
        // weight and fade. The time is clamped to the new length: 1.5 s becomes 1 s in a
        // one-second clip.
        clips[i] = std::move(copy);
        AnimationState& s = *states_[i];
        s.length = clips[i].length;
        s.wrapMode = clips[i].wrapMode;
        s.SetTime(s.time);
        return;
    }
    clips.push_back(std::move(copy));
    EnsureStates();
}

AnimationState* Animation::GetState(std::string_view name) {
    EnsureStates();
    for (auto& s : states_)
        if (s->name == name) return s.get();
    return nullptr;
}

const AnimationState* Animation::GetState(std::string_view name) const {
    EnsureStates();
    for (auto& s : states_)
        if (s->name == name) return s.get();
    return nullptr;
}

const AnimationClip* Animation::GetClip(std::string_view name) const {
    for (auto& c : clips)
        if (c.name == name) return &c;
    return nullptr;
}

// Each missing name is logged once per component, so a script asking for it every frame does not
// flood the log.
AnimationState* Animation::Lookup(std::string_view name, bool report) {
    if (AnimationState* s = GetState(name)) return s;
    if (report && std::find(reported_.begin(), reported_.end(), name) == reported_.end()) {
        reported_.emplace_back(name);
        Debug::LogError("Animation on " + gameObject().path() + ": no clip '" + std::string(name) + "'");
    }
    return nullptr;
}

// ---- playback --------------------------------------------------------------------------------

void Animation::Awake() {
    EnsureStates();
    for (size_t i = 0; i < clips.size(); ++i)
        for (size_t k = 0; k < i; ++k)
            if (clips[k].name == clips[i].name)
                Debug::LogWarning("Animation on " + gameObject().path() + ": two clips named '" + clips[i].name +
                                  "'; the first is used");
    if (!clip.empty() && !GetClip(clip))
        Debug::LogError("Animation on " + gameObject().path() + ": default clip '" + clip + "' is not among its clips");
}

void Animation::OnEnable() {
    // Something already playing is left alone. A default clip that does not exist is passed over
    // here, as Awake has logged it.
    if (playAutomatically && !clip.empty() && !isPlaying() && GetClip(clip)) Play(clip);
}

bool Animation::Play() {
    if (clip.empty()) {
        Debug::LogError("Animation on " + gameObject().path() + ": Play() without a default clip");
        return false;
    }
    return Play(clip);
}

// Stops the other enabled states, on all layers or just on this one's, and gives this state full
// weight at once. The time is not reset: a clip already playing carries on, and a stopped one
// starts at 0 because StopState put it there.
bool Animation::Play(std::string_view name, PlayMode mode) {
    AnimationState* s = Lookup(name, true);
    if (!s) return false;
    for (auto& o : states_)
        if (o.get() != s && o->enabled && (mode == PlayMode::StopAll || o->layer == s->layer)) StopState(*o);
    s->enabled = true;
    s->weight = 1;
    s->fading_ = false;
    s->stopAtFadeEnd_ = false;
    return true;
}

bool Animation::CrossFade(std::string_view name, float fadeLength, PlayMode mode) {
    // Without a positive fade length the rates below would divide by zero, so the switch is
    // immediate.
    if (!(fadeLength > 0)) return Play(name, mode);
    AnimationState* s = Lookup(name, true);
    if (!s) return false;
    for (auto& o : states_) {
        if (o.get() == s || !o->enabled || (mode != PlayMode::StopAll && o->layer != s->layer)) continue;
        if (o->weight <= 0) {
            StopState(*o);
            continue;
        }
        o->fadeTarget_ = 0;
        // The rate comes from the current weight, so all fades end together whatever they start
        // from. For a fade of 0.5 s, a state at weight 0.6 falls by 1.2 per second while a new one
        // at 0 rises by 2 per second.
        o->fadeRate_ = o->weight / fadeLength;
        o->fading_ = true;
        o->stopAtFadeEnd_ = true;
    }
    s->enabled = true;
    // The state may itself have been fading out; without this reset the old order to stop would
    // stay with it.
    s->stopAtFadeEnd_ = false;
    if (s->weight >= 1) {
        s->weight = 1;
        s->fading_ = false;
    } else {
        s->fadeTarget_ = 1;
        s->fadeRate_ = (1 - s->weight) / fadeLength;
        s->fading_ = true;
    }
    return true;
}

// Clears the time, weight and direction as well as the flag, so the next Play starts at the
// beginning and the next CrossFade rises from zero.
void Animation::StopState(AnimationState& s) {
    s.enabled = false;
    s.time = 0;
    s.weight = 0;
    s.fading_ = false;
    s.stopAtFadeEnd_ = false;
    s.bounce_ = 1;
}

void Animation::Stop() {
    EnsureStates();
    for (auto& s : states_) StopState(*s);
}

void Animation::Stop(std::string_view name) {
    if (AnimationState* s = Lookup(name, true)) StopState(*s);
}

void Animation::Rewind() {
    EnsureStates();
    for (auto& s : states_) {
        s->time = 0;
        s->bounce_ = 1;
    }
}

void Animation::Rewind(std::string_view name) {
    if (AnimationState* s = Lookup(name, true)) {
        s->time = 0;
        s->bounce_ = 1;
    }
}

// A state that is fading out still counts as playing until its weight reaches zero, and so does a
// ClampForever clip resting at its end.
bool Animation::IsPlaying(std::string_view name) const {
    const AnimationState* s = GetState(name);
    return s && s->enabled;
}

bool Animation::isPlaying() const {
    EnsureStates();
    for (auto& s : states_)
        if (s->enabled) return true;
    return false;
}

// The string versions serve the registered operations. An empty name means the default clip for
// Play and CrossFade, but all clips for Stop.
void Animation::PlayClip(std::string name) {
    if (name.empty()) Play();
    else Play(name);
}

void Animation::CrossFadeClip(std::string name) { CrossFade(name.empty() ? clip : name); }

void Animation::StopClip(std::string name) {
    if (name.empty()) Stop();
    else Stop(name);
}

void Animation::Update() {
    EnsureStates();
    const float dt = Time::deltaTime;
    // By index: an event may add clips.
    for (size_t i = 0; i < states_.size(); ++i) {
        // The state is allocated on its own, so this reference holds when an event adds clips and
        // states_ grows.
        AnimationState& s = *states_[i];
        if (!s.enabled) continue;
        Advance(s, dt);
        // Advance may have stopped the state, by reaching the end or through an event, and then
        // there is no fade left to move.
        if (s.fading_ && s.enabled) {
            s.weight = Mathf::MoveTowards(s.weight, s.fadeTarget_, s.fadeRate_ * dt);
            // Exact comparison works only because MoveTowards ends on the target itself instead of
            // passing it.
            if (s.weight == s.fadeTarget_) {
                s.fading_ = false;
                if (s.stopAtFadeEnd_ && s.fadeTarget_ <= 0) StopState(s);
            }
        }
    }
}

void Animation::Advance(AnimationState& s, float dt) {
    const float len = s.length;
    if (len <= 0) {
        // Nothing to play: a Once clip ends on its first step, with its events.
        if (s.wrapMode != WrapMode::Once) return;
        s.time = 0;
        if (FireEvents(s, 0, 0, true, true)) StopState(s);
        return;
    }
    float m = std::abs(s.speed * dt);
    if (m == 0) return;
    // `m` is the distance left to travel and `d` the direction. Only PingPong uses bounce_, which
    // carries the direction of the current leg from frame to frame.
    float d = (s.speed < 0 ? -1.0f : 1.0f) * (s.wrapMode == WrapMode::PingPong ? s.bounce_ : 1.0f);
    float t = Mathf::Clamp(s.time, 0.0f, len);
    // A step longer than a few cycles keeps one cycle of events and drops the rest.
    const float cycle = s.wrapMode == WrapMode::PingPong ? 2 * len : len;
    // In a 1 s loop a step of 10.25 becomes 0.25 + 1 = 1.25. Up to three cycles pass unchanged,
    // which is at most a few edges and well under the loop's limit of 16 rounds.
    if (m > 3 * cycle) m = std::fmod(m, cycle) + cycle;
    bool fromBounce = false;  // the edge we start from has had its events
    for (int guard = 0; guard < 16 && m > 0; ++guard) {
        const float room = d > 0 ? len - t : t;
        // A step that lands exactly on the edge is handled below as reaching it, so a Once clip
        // ends in that frame. Here the end is left out and the next step includes it as its start.
        if (m < room) {
            const float nt = t + d * m;
            s.time = nt;
            FireEvents(s, t, nt, !fromBounce, false);
            return;
        }
        m -= room;
        const float edge = d > 0 ? len : 0.0f;
        switch (s.wrapMode) {
        case WrapMode::Once:
        case WrapMode::ClampForever:
            s.time = edge;
            if (t == edge) {
                // Already resting at the end (time set there by code): nothing to cross.
                if (s.wrapMode == WrapMode::Once) StopState(s);
                return;
            }
            // When a handler has stopped or moved the state, its choice stands and the clip is not
            // stopped here. ClampForever stays enabled at the edge.
            if (FireEvents(s, t, edge, true, true) && s.wrapMode == WrapMode::Once) StopState(s);
            return;
        case WrapMode::Loop:
            // In a 1 s loop at 0.9, a step of 0.3 first fires the events from 0.9 to 1, wraps to 0
            // and then fires those from 0 up to, but not including, 0.2.
            s.time = d > 0 ? 0.0f : len;
            if (!FireEvents(s, t, edge, true, true)) return;
            t = s.time;
            fromBounce = false;
            break;
        case WrapMode::PingPong:
            s.time = edge;
            if (!FireEvents(s, t, edge, !fromBounce, true)) return;
            // Turned only after the events: if a handler stopped the state, StopState has reset
            // the direction and the return above keeps it so. The way back then skips events at
            // the edge, which have just fired.
            s.bounce_ = -s.bounce_;
            d = -d;
            t = edge;
            fromBounce = true;
            break;
        }
    }
}

// Fires the events between a and b in the direction of travel, with the two flags deciding about
// events exactly at the ends. A step from 0.2 to 0.5 without its end fires an event at 0.2 and
// leaves one at 0.5 for the next step. Returns false once a handler has stopped the state or
// changed its time.
bool Animation::FireEvents(AnimationState& s, float a, float b, bool includeStart, bool includeEnd) {
    // Re-fetched by index every time: a handler may add clips (and so move them).
    const size_t ci = s.clipIndex_;
    if (ci >= clips.size() || clips[ci].events.empty()) return true;
    const float expect = s.time;
    // The count is taken once, so events a handler appends are not reached in this pass; the size
    // checks in the loops cover a list that became shorter.
    const size_t n = clips[ci].events.size();
    auto fire = [&](size_t k) {
        clips[ci].events[k].event.Invoke();
        return s.enabled && s.time == expect;
    };
    if (b >= a) {
        for (size_t k = 0; k < n; ++k) {
            if (ci >= clips.size() || k >= clips[ci].events.size()) break;
            const float et = clips[ci].events[k].time;
            if (et < a || (et == a && !includeStart)) continue;
            // Leaving early relies on the events being in time order, as ParseClip stores them.
            if (et > b || (et == b && !includeEnd)) break;
            if (!fire(k)) return false;
        }
    } else {
        for (size_t k = n; k-- > 0;) {
            // Counting down, a lower index may still be valid after the list shrank, so this goes
            // on where the forward loop breaks off.
            if (ci >= clips.size() || k >= clips[ci].events.size()) continue;
            const float et = clips[ci].events[k].time;
            if (et > a || (et == a && !includeStart)) continue;
            if (et < b || (et == b && !includeEnd)) break;
            if (!fire(k)) return false;
        }
    }
    return true;
}

} // namespace engine
