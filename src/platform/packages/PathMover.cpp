/*
 * Moves its object along a spline through waypoints at a set speed, raising events at each
 * waypoint reached. StartMove takes a snapshot of the path through BuildPath, then Update hands
 * each frame's time span to Advance, which spends it as distance and may pass several waypoints.
 * Event handlers run in the middle of that work and may pause, stop or restart the mover, so
 * moveSerial_ marks each run and is compared after they return. Times are kept per arrival, not
 * per frame, so short pauses do not lose motion.
 */
#include "platform/packages/PathMover.h"

#include <algorithm>
#include <limits>

#include "platform/engine/Codecs.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

namespace packages {

using engine::Concat;
using engine::Debug;
using engine::Vector3;

// The array is static, so the returned span stays valid after the call.
std::span<const char* const> EnumNames(LoopType*) {
    static const char* const names[] = {"Once", "Loop", "PingPong"};
    return names;
}

ENGINE_REGISTER(PathMover) {
    c.field("waypoints", &PathMover::waypoints, "[]; objects the path passes through, in order (world positions)")
        .field("pathContainer", &PathMover::pathContainer, "null; its children in order are the waypoints when `waypoints` is empty")
        .field("speed", &PathMover::speed, "5; units per second along the path")
        .field("loopType", &PathMover::loopType, "Once; Once, Loop (closes back to waypoint 0) or PingPong")
        .field("moveToPath", &PathMover::moveToPath, "false; walk straight to waypoint 0 first instead of jumping there")
        .field("orientToPath", &PathMover::orientToPath, "true; face the direction of travel")
        .field("orientYawOnly", &PathMover::orientYawOnly, "true; turn about the vertical only")
        .field("startOnStart", &PathMover::startOnStart, "true; StartMove when the scene starts")
        .field("events", &PathMover::events, "[]; {waypoint, event}: raised each time that waypoint is reached")
        .field("onPathComplete", &PathMover::onPathComplete, "[]; raised when a Once path reaches its end")
        .property<int>("currentWaypoint", [](const PathMover& m) { return m.currentWaypoint(); },
                       [](PathMover&, const int&) {}, "read-only; last waypoint reached, -1 before the first")
        .property<bool>("moving", [](const PathMover& m) { return m.isMoving(); }, [](PathMover&, const bool&) {},
                        "read-only; started and not stopped or finished")
        .property<bool>("paused", [](const PathMover& m) { return m.isPaused(); }, [](PathMover&, const bool&) {},
                        "read-only")
        .property<float>("distanceTravelled", [](const PathMover& m) { return m.distanceTravelled(); },
                         [](PathMover&, const float&) {}, "read-only; units since StartMove")
        .op("StartMove", &PathMover::StartMove)
        .op("Pause", &PathMover::Pause)
        .op("Resume", &PathMover::Resume)
        .op("Stop", &PathMover::Stop)
        .op("ChangeSpeed", &PathMover::ChangeSpeed);
}

namespace {
// Waypoints reached in one frame before the rest of the frame's distance is dropped: only a
// speed far beyond any path's length gets there, and it must not hang the frame.
constexpr int kMaxArrivalsPerFrame = 1024;
} // namespace

std::string PathMover::Where() const { return "PathMover on '" + gameObject().path() + "'"; }

void PathMover::Awake() {
    // Room for the path, made with the mover, so starting it allocates nothing.
    const int count = !waypoints.empty() ? static_cast<int>(waypoints.size())
                      : pathContainer    ? pathContainer->transform().childCount()
                                         : 0;
    points_.reserve(static_cast<size_t>(count));
    path_.Reserve(count, true);
}

void PathMover::Start() {
    if (startOnStart) StartMove();
}

// Copies world positions, so waypoints moved later do not change the path until the next
// StartMove. A non-empty waypoints list wins over pathContainer. False means the reason was logged
// and the mover must stay stopped.
bool PathMover::BuildPath() {
    points_.clear();
    if (!waypoints.empty()) {
        for (size_t i = 0; i < waypoints.size(); ++i) {
            if (!waypoints[i]) {
                Debug::LogError(Concat(Where(), ": waypoint ", static_cast<int>(i), " is missing (null or destroyed); not moving"));
                return false;
            }
            points_.push_back(waypoints[i]->transform().position());
        }
    } else if (pathContainer) {
        const engine::Transform& t = pathContainer->transform();
        for (int i = 0; i < t.childCount(); ++i) points_.push_back(t.GetChild(i)->position());
    } else {
        Debug::LogError(Where() + ": no waypoints (set `waypoints` or `pathContainer`); not moving");
        return false;
    }
    if (points_.size() < 2) {
        Debug::LogError(Concat(Where(), ": a path needs at least 2 waypoints, ",
                               waypoints.empty() ? "'" + pathContainer->path() + "' has " : std::string("the list has "),
                               static_cast<int>(points_.size()), "; not moving"));
        return false;
    }
    // The loop type is fixed for the whole run, because the spline is built closed or open to suit
    // it; a later change of loopType waits for the next StartMove.
    activeLoop_ = loopType;
    BuildSpline(path_, points_, activeLoop_ == LoopType::Loop);
    if (path_.length() < 1e-4f) {
        Debug::LogError(Where() + ": every waypoint is at the same place; not moving");
        return false;
    }
    // An event beyond the path or a negative speed is only logged and does not stop the move from
    // starting.
    for (const WaypointEvent& e : events)
        if (e.waypoint >= WaypointCount())
            Debug::LogError(Concat(Where(), ": an event is bound to waypoint ", e.waypoint, " but the path has ",
                                   WaypointCount(), " (0..", WaypointCount() - 1, "); it will never be raised"));
    if (speed < 0.0f) Debug::LogWarning(Concat(Where(), ": speed ", speed, " is below 0; it will not move"));
    return true;
}

void PathMover::StartMove() {
    // The new serial and cleared flags come before BuildPath, so a failed build still ends the old
    // run, including one whose handler made this call.
    ++moveSerial_;
    moving_ = paused_ = approaching_ = false;
    if (!BuildPath()) return;
    moving_ = true;
    along_ = 0.0f;
    travelled_ = 0.0f;
    direction_ = 1;
    currentWaypoint_ = -1;
    nextWaypoint_ = 1;
    // The approach is a straight line off the spline; waypoint 0 then counts as reached only when
    // the mover gets there.
    if (moveToPath && Vector3::Distance(transform().position(), points_[0]) > 1e-4f) {
        approaching_ = true;
        nextWaypoint_ = 0;
        Face(points_[0] - transform().position());
        return;
    }
    Place();
    // Comes last, since a handler may call Stop or StartMove and nothing here must overwrite what
    // that set.
    Arrive(0);
}

void PathMover::Pause(float seconds) {
    if (!moving_) return;
    if (seconds < 0.0f) {
        Debug::LogWarning(Concat(Where(), ": Pause(", seconds, ") is below 0; paused until Resume"));
        seconds = 0.0f;
    }
    paused_ = true;
    // Infinity stands for no time limit, so Pause(0) lasts until Resume. Counting from Now() makes
    // a pause set by a waypoint event begin at the arrival itself.
    resumeAt_ = seconds > 0.0f ? Now() + seconds : std::numeric_limits<double>::infinity();
}

void PathMover::Resume() { paused_ = false; }

// Leaves the object where it stands. Resume cannot continue from here, because moving_ is false;
// StartMove begins the path again.
void PathMover::Stop() {
    ++moveSerial_;
    moving_ = paused_ = approaching_ = false;
}

void PathMover::ChangeSpeed(float newSpeed) {
    if (newSpeed < 0.0f) {
        Debug::LogWarning(Concat(Where(), ": ChangeSpeed(", newSpeed, ") is below 0; using 0"));
        newSpeed = 0.0f;
    }
    speed = newSpeed;
}

double PathMover::Now() const { return advancing_ ? clock_ : engine::Time::timeAsDouble; }

void PathMover::Update() {
    if (!moving_) return;
    const double end = engine::Time::timeAsDouble;
    // The frame is treated as the span from t to end, and t moves forward as it is used up.
    double t = end - engine::Time::deltaTime;
    // Each pass runs until the frame's end or until a waypoint event pauses the mover; a short
    // pause can end inside the frame, and the time left after it still counts.
    for (int pass = 0; pass < kMaxArrivalsPerFrame && moving_; ++pass) {
        if (paused_) {
            if (resumeAt_ > end) return;
            // Never steps back: a pause that ended before t does not hand out time that is already
            // past.
            t = std::max(t, resumeAt_);
            paused_ = false;
        }
        if (t >= end) return;
        const unsigned serial = moveSerial_;
        t = Advance(t, end);
        // A handler that stopped or restarted the mover ends this frame's work, so a new run first
        // moves in the next Update.
        if (moveSerial_ != serial || !isActiveAndEnabled()) return;
    }
}

// Spends the time between the two moments as motion and returns the moment it got to. That is
// earlier than the end when a handler pauses the mover, which lets Update go on from there.
double PathMover::Advance(double from, double to) {
    const unsigned serial = moveSerial_;
    const int n = WaypointCount();
    double t = from;
    advancing_ = true;
    int arrivals = 0;
    while (t < to) {
        if (speed <= 0.0f) {
            t = to;
            break;
        }
        // Worked out again on each pass, so a ChangeSpeed made by a handler applies to the rest of
        // the frame.
        const float budget = static_cast<float>((to - t) * speed);
        if (approaching_) {
            Vector3 here = transform().position();
            const float gap = Vector3::Distance(here, points_[0]);
            if (gap > budget) {
                transform().SetPosition(Vector3::MoveTowards(here, points_[0], budget));
                if (orientToPath) Face(points_[0] - here);
                travelled_ += budget;
                t = to;
                break;
            }
            // Only the time needed to arrive is used: a gap of 0.2 at speed 5 takes 0.04 s, so 0.1
            // s leaves 0.06 s, or 0.3 units, for the spline.
            t += gap / speed;
            travelled_ += gap;
            approaching_ = false;
            along_ = 0.0f;
            nextWaypoint_ = 1;
            Place();
            clock_ = t;
            Arrive(0);
        } else {
            const float target = path_.KnotDistance(nextWaypoint_);
            const float gap = std::max(0.0f, direction_ > 0 ? target - along_ : along_ - target);
            if (gap > budget) {
                along_ += static_cast<float>(direction_) * budget;
                travelled_ += budget;
                t = to;
                Place();
                break;
            }
            t += gap / speed;
            travelled_ += gap;
            // Set to the knot's exact distance, so rounding errors do not build up from one
            // waypoint to the next.
            along_ = target;
            // On a closed path of 4 waypoints, knot 4 is reported as waypoint 0.
            const int reached = nextWaypoint_ % n;
            bool finished = false;
            switch (activeLoop_) {
            case LoopType::Once:
                if (nextWaypoint_ >= n - 1) finished = true;
                else ++nextWaypoint_;
                break;
            case LoopType::Loop:
                // The closed path's last knot is waypoint 0 again: go round from the start.
                if (nextWaypoint_ >= n) {
                    // The end and the start of the closed path are the same place, so this reset
                    // does not make the object jump.
                    along_ = 0.0f;
                    nextWaypoint_ = 1;
                } else {
                    ++nextWaypoint_;
                }
                break;
            case LoopType::PingPong:
                // Turns round at either end before the next waypoint is chosen: 3 waypoints give
                // 0, 1, 2, 1, 0, 1. Place then already faces the new way.
                if (direction_ > 0 && nextWaypoint_ >= n - 1) direction_ = -1;
                else if (direction_ < 0 && nextWaypoint_ <= 0) direction_ = 1;
                nextWaypoint_ += direction_;
                break;
            }
            Place();
            // Position, flags and clock_ are all final before the handlers run, so they see the
            // mover at the waypoint, and a StartMove from one of them is not undone.
            if (finished) moving_ = false;
            clock_ = t;
            Arrive(reached);
            // Raised after the last waypoint's own events, and skipped if one of them stopped or
            // restarted the mover.
            if (finished && moveSerial_ == serial) onPathComplete.Invoke();
        }
        if (moveSerial_ != serial || !moving_ || paused_ || !isActiveAndEnabled()) break;
        if (++arrivals >= kMaxArrivalsPerFrame) {
            t = to;
            break;
        }
    }
    advancing_ = false;
    // Adding gap / speed can round to just past the end of the frame.
    return std::min(t, to);
}

// The waypoint is recorded first, so handlers read the new value. Entries bound to the same
// waypoint run in list order.
void PathMover::Arrive(int waypoint) {
    currentWaypoint_ = waypoint;
    // By index: a handler may edit the list.
    for (size_t i = 0; i < events.size(); ++i)
        if (events[i].waypoint == waypoint) events[i].event.Invoke();
}

void PathMover::Place() {
    transform().SetPosition(PointAtDistance(path_, along_));
    // The path's direction points toward higher distances, so it is reversed on the way back of a
    // PingPong.
    if (orientToPath) Face(DirectionAtDistance(path_, along_) * static_cast<float>(direction_));
}

void PathMover::Face(Vector3 direction) {
    if (orientYawOnly) direction.y = 0.0f;
    // Too short a direction has no heading, as when a yaw-only mover goes straight up; the old
    // rotation is kept.
    if (direction.sqrMagnitude() < 1e-8f) return;
    transform().SetRotation(engine::Quaternion::LookRotation(direction.normalized()));
}

} // namespace packages

namespace engine {

// Unknown keys are errors, so a misspelt one is reported and not silently ignored. The waypoint is
// stored before the event is read, so after false v may be partly filled.
bool Codec<packages::WaypointEvent>::FromJson(packages::WaypointEvent& v, const json& j, LoadContext& ctx,
                                             std::string& err) {
    if (!j.is_object()) {
        err = "expected {\"waypoint\": N, \"event\": [bindings]}, got " + j.dump();
        return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "waypoint" && it.key() != "event") {
            err = "unknown key '" + it.key() + "' (a waypoint event has \"waypoint\" and \"event\")";
            return false;
        }
    if (!j.contains("waypoint") || !j["waypoint"].is_number_integer()) {
        err = "\"waypoint\" must be a whole number, got " + (j.contains("waypoint") ? j["waypoint"].dump() : "nothing");
        return false;
    }
    // Read wider than int so that a value such as 3000000000 reaches the range check before it is
    // narrowed.
    const long long w = j["waypoint"].get<long long>();
    if (w < 0 || w > std::numeric_limits<int>::max()) {
        err = "waypoint " + std::to_string(w) + " is out of range (waypoints count from 0)";
        return false;
    }
    v.waypoint = static_cast<int>(w);
    if (!j.contains("event")) {
        err = "waypoint " + std::to_string(w) + " needs \"event\": a list of bindings";
        return false;
    }
    if (!Codec<Event>::FromJson(v.event, j["event"], ctx, err)) {
        err = "waypoint " + std::to_string(w) + ": " + err;
        return false;
    }
    return true;
}

std::string Codec<packages::WaypointEvent>::ToText(const packages::WaypointEvent& v) {
    return std::to_string(v.waypoint) + ":" + Codec<Event>::ToText(v.event);
}

void Codec<packages::WaypointEvent>::Copy(packages::WaypointEvent& d, const packages::WaypointEvent& s,
                                         const CloneMap& map) {
    d.waypoint = s.waypoint;
    Codec<Event>::Copy(d.event, s.event, map);
}

} // namespace engine
