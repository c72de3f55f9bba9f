#pragma once
// Moves its object along a smooth path through waypoints at a constant speed (path-walking
// enemies, freed prisoners). The curve is a centripetal Catmull-Rom spline (Spline.h), measured
// when the move starts: waypoints that move afterwards are not followed.
//
// Waypoints are the `waypoints` list, or else the children of `pathContainer` in order. Each
// waypoint may carry an event, raised every time the mover reaches it (once per lap when looping;
// several reached in one frame are raised in path order). Movement runs on scaled game time in
// Update and depends only on elapsed time, not on the frame rate.
//
// Scene data:
//   {"type": "PathMover", "pathContainer": "Paths/Yard", "speed": 3, "loopType": "Loop",
//    "events": [{"waypoint": 2, "event": [{"target": "Guard", "component": "EnemyAi", "operation": "Attack"}]}]}
#include <span>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Math.h"
#include "platform/packages/Spline.h"

namespace packages {

/// Once: stop at the last waypoint. Loop: the path closes back to the first waypoint and repeats.
/// PingPong: turn round at either end.
enum class LoopType { Once, Loop, PingPong };
std::span<const char* const> EnumNames(LoopType*);

/// Raised when the mover reaches waypoint `waypoint` (0-based).
struct WaypointEvent {
    int waypoint = 0;
    engine::Event event;
};

class PathMover : public engine::Behaviour {
    ENGINE_COMPONENT(PathMover, engine::Behaviour)
public:
    std::vector<engine::Ref<engine::GameObject>> waypoints;
    engine::Ref<engine::GameObject> pathContainer;  // used when `waypoints` is empty
    float speed = 5.0f;                             // units per second along the path
    LoopType loopType = LoopType::Once;  // read by StartMove
    bool moveToPath = false;   // first walk straight to waypoint 0 instead of jumping there
    bool orientToPath = true;  // face the direction of travel
    bool orientYawOnly = true; // turn about the vertical only, staying upright
    bool startOnStart = true;  // StartMove when the scene starts
    std::vector<WaypointEvent> events;
    engine::Event onPathComplete;  // a Once path reached its end

    void Awake() override;
    void Start() override;
    void Update() override;

    /// Starts from the beginning of the path (restarting if already moving).
    void StartMove();
    /// Holds in place; 0 means until Resume, a positive value resumes on its own after that many
    /// seconds of scaled game time. Ignored when not moving.
    void Pause(float seconds);
    void Resume();
    /// Ends the move where the object stands.
    void Stop();
    /// Units per second; negative values count as 0.
    void ChangeSpeed(float newSpeed);

    /// Last waypoint reached; -1 before the first.
    int currentWaypoint() const { return currentWaypoint_; }
    /// Started and not yet stopped or finished (true while paused).
    bool isMoving() const { return moving_; }
    bool isPaused() const { return moving_ && paused_; }
    /// Distance moved since StartMove, including the walk to the path and every lap.
    float distanceTravelled() const { return travelled_; }
    /// Distance from the start of the path to the mover's place on it.
    float distanceAlongPath() const { return along_; }
    const SplinePath& path() const { return path_; }

private:
    bool BuildPath();
    /// Moves from game time `from` toward `to`; returns the time it stopped at (`to`, or earlier
    /// when a waypoint event paused or stopped it).
    double Advance(double from, double to);
    void Arrive(int waypoint);
    void Place();
    void Face(engine::Vector3 direction);
    /// Game time at the mover's current place: inside Advance, the moment of the arrival being handled.
    double Now() const;
    int WaypointCount() const { return static_cast<int>(points_.size()); }
    std::string Where() const;

    SplinePath path_;
    std::vector<engine::Vector3> points_;
    LoopType activeLoop_ = LoopType::Once;  // the path was built for this one

    bool moving_ = false;
    bool paused_ = false;
    bool approaching_ = false;  // walking to waypoint 0 before the path
    double resumeAt_ = 0.0;     // game time; infinity for a pause until Resume
    float along_ = 0.0f;
    float travelled_ = 0.0f;
    int direction_ = 1;         // +1 toward the end, -1 back (ping-pong)
    int nextWaypoint_ = 0;      // the next waypoint to reach in the direction of travel
    int currentWaypoint_ = -1;
    unsigned moveSerial_ = 0;   // bumped by StartMove and Stop, so an event handler's restart is noticed
    bool advancing_ = false;
    double clock_ = 0.0;
};

} // namespace packages

namespace engine {
/// {"waypoint": 2, "event": [bindings]}
template <>
struct Codec<packages::WaypointEvent> {
    static std::string TypeName() { return "waypoint event"; }
    static bool FromJson(packages::WaypointEvent& v, const json& j, LoadContext& ctx, std::string& err);
    static std::string ToText(const packages::WaypointEvent& v);
    static bool FromText(packages::WaypointEvent&, std::string_view, std::string& err) {
        err = "waypoint events cannot be set from text";
        return false;
    }
    static void Copy(packages::WaypointEvent& d, const packages::WaypointEvent& s, const CloneMap& map);
};
} // namespace engine
