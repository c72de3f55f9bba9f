#pragma once
// Legacy clip animation: an Animation component holds named clips, one playback state per clip,
// and advances the playing states by game time. The rules read clip times, ends and events; the
// Animation component poses nothing. A clip may also carry transform curves (local position and
// rotation keys of the object or its children), which the Animator plays for its states: doors and
// gates that swing or slide, their colliders with them.
//
// A clip in data:  {"name": "walk", "length": 1.0, "wrap": "Loop",
//                   "events": [{"time": 0.5, "event": [{"target": "", "component": "EnemyAi", "operation": "Attack"}]}]}
// or an asset path ("animations/walk.json", the same object without events).
// Curves:          "curves": [{"path": "Leaf", "position": [[0, 0, 0, 0], [1.5, 0, 0, 3]],
//                              "rotation": [[0, 0, 0, 0], [1.5, 0, -90, 0]]}]
// Each key is [time, x, y, z]: a local position, or local Euler angles in degrees; keys in time
// order within the clip. Between keys positions are interpolated linearly and rotations along the
// shorter arc, so a swing of more than 180 degrees needs a key between.
//
// Time rules (every wrap mode keeps `time` within [0, length]):
// - Once: playback stops at either end (IsPlaying false) and the time goes back to 0.
// - Loop: wraps round; playing backwards from 0 continues from the end.
// - PingPong: bounces at both ends; the state's speed keeps its sign, the bounce is internal.
// - ClampForever: holds at the end it reached and keeps playing.
// A negative speed plays backwards from the current time, so a Once clip played backwards from 0
// ends at once; set the time (or normalised time 1) first to play it backwards from its end.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Math.h"

namespace engine {

class Transform;

enum class WrapMode { Once, Loop, PingPong, ClampForever };
/// Which other clips a Play or CrossFade stops.
enum class PlayMode { StopSameLayer, StopAll };

struct AnimationEvent {
    float time = 0;  // seconds into the clip
    Event event;
};

/// One key of a transform curve: a local position, or local Euler angles (degrees).
struct TransformKey {
    float time = 0;
    Vector3 value;
};

/// Keys for one object of the animated tree.
struct TransformCurve {
    std::string path;                    // below the animated object ("Leaf", "Frame/Leaf"); "" is the object
    std::vector<TransformKey> position;  // local position; empty leaves it alone
    std::vector<TransformKey> rotation;  // local Euler angles; empty leaves it alone
};

struct AnimationClip {
    std::string name;
    float length = 1;  // seconds; 0 is allowed (ends at once)
    WrapMode wrapMode = WrapMode::Once;
    std::vector<AnimationEvent> events;  // in time order once loaded
    std::vector<TransformCurve> curves;  // poses the Animator applies; none for timing-only clips
    std::string assetPath;               // empty for clips described in scene data

    /// Poses the tree under root at `time` seconds (clamped to the clip). Curves whose path names
    /// no object are skipped; MissingCurveTarget finds them.
    void Sample(Transform& root, float time) const;
    /// The path of the first curve that names no object under root, or null when all resolve.
    const std::string* MissingCurveTarget(const Transform& root) const;

    /// A clip file under the assets folder ({"name", "length", "wrap"}), read once per path.
    /// On bad input logs an error naming the file, sets err and returns null.
    static std::shared_ptr<AnimationClip> LoadAsset(const std::string& assetPath, std::string& err);
    /// Forgets loaded clip files (tests).
    static void ClearCache();
    /// Forgets the loaded clips that nothing else holds (a low-memory warning); returns how many.
    static int ReleaseUnused();
};

/// Playback of one clip on one Animation. Pointers to states stay valid for the component's life.
class AnimationState {
public:
    std::string name;
    float length = 0;  // seconds, from the clip
    float speed = 1;   // 1 plays at game speed; negative plays backwards
    float time = 0;    // seconds, within [0, length]
    int layer = 0;
    float weight = 0;     // blend weight, 0..1
    bool enabled = false;  // playing
    WrapMode wrapMode = WrapMode::Once;

    /// time / length (0 for a clip of length 0).
    float normalizedTime() const { return length > 0 ? time / length : 0.0f; }
    void SetNormalizedTime(float t) { SetTime(t * length); }
    /// Moves the play head without firing events.
    void SetTime(float t);

private:
    friend class Animation;
    size_t clipIndex_ = 0;
    float fadeTarget_ = 0;
    float fadeRate_ = 0;  // weight per second; 0 when not fading
    bool fading_ = false;
    bool stopAtFadeEnd_ = false;
    float bounce_ = 1;  // PingPong: -1 while coming back
};

class Animation : public Behaviour {
    ENGINE_COMPONENT(Animation, Behaviour)
public:
    std::vector<AnimationClip> clips;
    std::string clip;              // default clip, played on enable when playAutomatically
    bool playAutomatically = true;

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    /// Plays the default clip.
    bool Play();
    /// Starts (or keeps playing, without rewinding) the named clip at full weight and stops the
    /// others of its layer, or all. False (with a console error, once per name) for an unknown clip.
    bool Play(std::string_view name, PlayMode mode = PlayMode::StopSameLayer);
    /// Fades the named clip in over fadeLength seconds and the others of its layer (or all) out;
    /// those stop when their weight reaches 0.
    bool CrossFade(std::string_view name, float fadeLength = 0.3f, PlayMode mode = PlayMode::StopSameLayer);
    /// Stops every clip and rewinds it.
    void Stop();
    void Stop(std::string_view name);
    void Rewind();
    void Rewind(std::string_view name);
    bool IsPlaying(std::string_view name) const;
    /// Any clip playing.
    bool isPlaying() const;

    /// Null for an unknown clip (no message: callers test for optional clips this way).
    AnimationState* operator[](std::string_view name) { return GetState(name); }
    AnimationState* GetState(std::string_view name);
    const AnimationState* GetState(std::string_view name) const;
    const AnimationClip* GetClip(std::string_view name) const;
    int GetClipCount() const { return static_cast<int>(clips.size()); }
    /// Adds a clip (a copy under newName if given); replaces a clip of the same name.
    void AddClip(const AnimationClip& c, std::string_view newName = {});

    // One-argument forms for bindings (data events, buttons): empty name means the default / all.
    void PlayClip(std::string name);
    void CrossFadeClip(std::string name);
    void StopClip(std::string name);

private:
    void EnsureStates() const;
    AnimationState* Lookup(std::string_view name, bool report);
    void StopState(AnimationState& s);
    void Advance(AnimationState& s, float dt);
    /// Fires the clip's events met going from a to b (a > b: backwards), in play order; false when
    /// a handler stopped the state or moved its play head, which ends the step.
    bool FireEvents(AnimationState& s, float a, float b, bool includeStart, bool includeEnd);

    mutable std::vector<std::unique_ptr<AnimationState>> states_;
    mutable size_t builtFrom_ = static_cast<size_t>(-1);  // clip count the states were built from
    std::vector<std::string> reported_;                   // unknown names already logged
};

/// Clips in data: an inline object or an asset path.
template <>
struct Codec<AnimationClip> {
    static std::string TypeName() { return "AnimationClip"; }
    static bool FromJson(AnimationClip& v, const json& j, LoadContext& ctx, std::string& err);
    static std::string ToText(const AnimationClip& v);
    static bool FromText(AnimationClip&, std::string_view, std::string& err) {
        err = "clips cannot be set from text";
        return false;
    }
    static void Copy(AnimationClip& d, const AnimationClip& s, const CloneMap& map);
};

} // namespace engine
