// The spline path and the mover that walks it: constant speed, waypoint events, pauses, loops.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include "EngineTestSupport.h"
#include "TestDataDir.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Codecs.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Transform.h"
#include "platform/packages/PathMover.h"
#include "platform/packages/Spline.h"

using engine::Binding;
using engine::GameObject;
using engine::Vector3;
using enginetest::EngineTest;
using packages::LoopType;
using packages::SplinePath;
using Mover = packages::PathMover;

namespace {

const std::filesystem::path kFixtures = std::filesystem::path(LONGSHOT_SOURCE_DIR) / "tests/fixtures/packages";

// The list is a function static because probes are created by the engine, from scene data too, and
// a test has no chance to hand them a place to write. It outlives the world, so a test that runs
// several cases has to clear it between them.
std::vector<int>& Hits() {
    static std::vector<int> hits;
    return hits;
}

/// Records which waypoint events reached it, in order.
class PathProbe : public engine::Behaviour {
    ENGINE_COMPONENT(PathProbe, engine::Behaviour)
public:
    void Hit(int n) { Hits().push_back(n); }
};
// Bindings name their operation as text, so "Hit" must be registered here under the same spelling
// that the tests and the scene data use.
ENGINE_REGISTER(PathProbe) { c.op("Hit", &PathProbe::Hit); }

// A zigzag with uneven spacing and one sharp turn: a curve where a uniform parameter would
// visibly speed up and slow down.
const std::vector<Vector3> kZigzag = {{0, 0, 0}, {4, 0, 3}, {5, 0, 9}, {12, 0, 10}, {13, 0, 2}};

// Sums the straight lines between neighbours, a lower bound for the length of a curve through the
// same points. Fewer than two points give 0. For kZigzag it is 5 + 6.08 + 7.07 + 8.06, about 26.2.
float ChordLength(const std::vector<Vector3>& pts) {
    float total = 0;
    for (size_t i = 1; i < pts.size(); ++i) total += Vector3::Distance(pts[i - 1], pts[i]);
    return total;
}

// Fixture that builds a path and a walker, and records the engine's log and the waypoint hits. It
// shares its name with the component under test, which is why the tests refer to the component as
// Mover.
class PathMover : public EngineTest {
public:
    void SetUp() override {
        EngineTest::SetUp();
        Hits().clear();
        // The sink captures this fixture, so it must be removed before the fixture goes away;
        // TearDown does that with the returned handle.
        sink_ = engine::Debug::AddSink([this](engine::LogLevel, const std::string& l) { log_.push_back(l); });
    }
    void TearDown() override {
        engine::Debug::RemoveSink(sink_);
        // Scene folders are engine-wide, so one added by a test would otherwise still be searched
        // in the next.
        engine::Assets::ClearSceneFolders();
        EngineTest::TearDown();
    }

    /// A walker following a "Path" object whose children stand at the points.
    Mover* Make(const std::vector<Vector3>& points, LoopType loop = LoopType::Once, float speed = 5) {
        GameObject* path = engine::CreateGameObject("Path");
        for (size_t i = 0; i < points.size(); ++i) {
            GameObject* w = engine::CreateGameObject("W" + std::to_string(i));
            w->transform().SetParent(&path->transform(), false);
            // The position is set after parenting and in world space, so the points passed in are
            // the world positions of the waypoints. Creation order gives the waypoint order.
            w->transform().SetPosition(points[i]);
        }
        GameObject* walker = engine::CreateGameObject("Walker");
        Mover* m = walker->AddComponent<Mover>();
        // The fields are filled in after the component is added but before any frame has run.
        // Tests that need path() run a frame first, since the path is built from these fields.
        m->pathContainer = path;
        m->loopType = loop;
        m->speed = speed;
        return m;
    }

    static GameObject* ProbeObject() {
        GameObject* g = engine::CreateGameObject("Probe");
        g->AddComponent<PathProbe>();
        return g;
    }

    static Binding Bind(GameObject* target, const char* component, const char* op, engine::Value arg) {
        Binding b;
        b.target = target;
        b.component = component;
        b.operation = op;
        b.arg = std::move(arg);
        // Marks the argument as given, so that an argument such as waypoint 0 is still passed on
        // as one.
        b.hasArg = true;
        return b;
    }

    /// Every waypoint tells the probe its index.
    static void ReportEveryWaypoint(Mover* m, int count) {
        // A single probe serves all the events, which puts their hits into one ordered list. Its
        // object is named "Probe", so a test can find it again and bind more to it.
        GameObject* probe = ProbeObject();
        for (int i = 0; i < count; ++i) {
            packages::WaypointEvent e;
            e.waypoint = i;
            e.event.bindings.push_back(Bind(probe, "PathProbe", "Hit", i));
            m->events.push_back(e);
        }
    }

    static Vector3 Pos(const Mover* m) { return m->transform().position(); }

    bool Logged(const std::string& text) const {
        for (auto& l : log_)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }

    // Every line logged since SetUp, at any level; Logged() searches it for a piece of text.
    std::vector<std::string> log_;
    int sink_ = 0;
};

} // namespace

// ---- the spline ----------------------------------------------------------------------------------

TEST(PathSpline, PassesThroughEveryWaypointInOrder) {
    struct Case {
        const char* what;
        std::vector<Vector3> points;
        bool closed;
    };
    const std::vector<Case> cases = {
        {"two points", {{0, 0, 0}, {3, 4, 0}}, false},
        {"uneven straight line", {{0, 0, 0}, {1, 0, 0}, {10, 0, 0}}, false},
        {"zigzag", kZigzag, false},
        {"climbing in 3D", {{0, 0, 0}, {2, 1, 2}, {0, 3, 4}, {-2, 6, 2}}, false},
        {"a doubled waypoint", {{0, 0, 0}, {5, 0, 0}, {5, 0, 0}, {5, 0, 5}}, false},
        {"closed square", {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}, true},
    };
    for (const Case& c : cases) {
        SplinePath path;
        packages::BuildSpline(path, c.points, c.closed);
        const int n = static_cast<int>(c.points.size());
        // A closed path has one more segment, from the last waypoint back to the first: the square
        // has 4, while an open path through 4 points has 3.
        ASSERT_EQ(path.segments.size(), static_cast<size_t>(c.closed ? n : n - 1)) << c.what;
        for (int i = 0; i < n; ++i) {
            Vector3 at = packages::PointAtDistance(path, path.KnotDistance(i));
            EXPECT_LT(Vector3::Distance(at, c.points[static_cast<size_t>(i)]), 1e-4f) << c.what << ", waypoint " << i;
            if (i > 0) {
                // Equal distances are allowed because the doubled waypoint puts two knots at the
                // same place, with no length between them.
                EXPECT_GE(path.KnotDistance(i), path.KnotDistance(i - 1)) << c.what;
            }
        }
        // An open path ends on its last waypoint, a closed one back on its first.
        Vector3 end = packages::PointAtDistance(path, path.length() + 5);
        // The distance asked for is 5 units past the end. It is clamped there and does not wrap,
        // so a closed path answers with its first waypoint and not with a point 5 units into the
        // next lap.
        EXPECT_LT(Vector3::Distance(end, c.closed ? c.points.front() : c.points.back()), 1e-4f) << c.what;
        // A curve is never shorter than the straight lines between its waypoints.
        std::vector<Vector3> round = c.points;
        // The closing side counts as well: for the square the lower bound is 40, not 30.
        if (c.closed) round.push_back(c.points.front());
        EXPECT_GE(path.length(), ChordLength(round) - 1e-3f) << c.what;
    }
}

TEST(PathSpline, DistanceAlongThePathIsArcLength) {
    // On a straight line, distance from the start is exactly how far along the line the point is,
    // however unevenly the waypoints are spaced.
    SplinePath line;
    packages::BuildSpline(line, std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}, {10, 0, 0}, {11, 0, 0}}, false);
    EXPECT_NEAR(line.length(), 11.0f, 1e-3f);
    // The samples include both ends and fall in each of the three spans, of lengths 1, 9 and 1, so
    // a parameter spread evenly over the spans would miss the expected x.
    for (float s : {0.0f, 0.5f, 1.0f, 2.5f, 5.0f, 9.9f, 10.5f, 11.0f}) {
        Vector3 p = packages::PointAtDistance(line, s);
        EXPECT_NEAR(p.x, s, 2e-3f) << "s = " << s;
        EXPECT_NEAR(p.y, 0.0f, 1e-5f);
    }
    // On a curve, equal steps of distance cover equal stretches of the curve.
    SplinePath curve;
    packages::BuildSpline(curve, kZigzag, false);
    const int steps = 400;
    const float step = curve.length() / steps;
    for (int k = 0; k < steps; ++k) {
        float chord = Vector3::Distance(packages::PointAtDistance(curve, step * static_cast<float>(k)),
                                        packages::PointAtDistance(curve, step * static_cast<float>(k + 1)));
        // The straight line between two samples is a little shorter than the curve between them,
        // most of all in the sharp turn. With 400 steps that difference stays within the 1 percent
        // allowed.
        EXPECT_NEAR(chord, step, step * 0.01f) << "step " << k;
    }
}

TEST(PathSpline, DirectionFollowsTheCurveEvenOverADoubledWaypoint) {
    SplinePath path;
    packages::BuildSpline(path, std::vector<Vector3>{{0, 0, 0}, {5, 0, 0}, {5, 0, 0}, {5, 0, 5}}, false);
    EXPECT_GT(packages::DirectionAtDistance(path, 1.0f).x, 0.9f);
    // Knots 1 and 2 coincide, so a direction taken from the difference of the two points would be
    // zero. The result must still have unit length, since a mover turns to face it.
    Vector3 atDouble = packages::DirectionAtDistance(path, path.KnotDistance(2));
    EXPECT_NEAR(atDouble.magnitude(), 1.0f, 1e-4f);
    EXPECT_GT(packages::DirectionAtDistance(path, path.length() - 0.5f).z, 0.9f);
}

// ---- moving --------------------------------------------------------------------------------------

TEST_F(PathMover, MovesTheSameDistanceEveryFrameAlongACurve) {
    Mover* m = Make(kZigzag, LoopType::Once, 6);
    Frames(1);
    // Speed 6 at 60 frames a second is 0.1 units per frame.
    const float perFrame = 6.0f / 60.0f;
    Vector3 last = Pos(m);
    int frames = 0;
    // The frame limit ends the loop if the mover never finishes. The path is at least 26.2 units
    // long, some 262 frames, so 1000 is ample.
    while (m->isMoving() && frames < 1000) {
        Frames(1);
        ++frames;
        if (!m->isMoving()) break;  // the last frame stops short at the end
        EXPECT_NEAR(Vector3::Distance(last, Pos(m)), perFrame, perFrame * 0.01f) << "frame " << frames;
        last = Pos(m);
    }
    // Shows that the loop really compared frames; a mover that stopped at once would otherwise
    // pass without a single check.
    EXPECT_GT(frames, 100);
    // The last frame adds only the distance left to the end, not a full 0.1.
    EXPECT_NEAR(m->distanceTravelled(), m->path().length(), 1e-3f);
}

TEST_F(PathMover, EndsInTheSamePlaceWhateverTheFrameRate) {
    // A short pause on the way must not shift the result either: its end falls inside a frame.
    auto run = [&](int fps) {
        // Each run needs a fresh world, or the walkers and paths of earlier runs would still be
        // there.
        EngineTest::ResetAll();
        Mover* m = Make(kZigzag, LoopType::PingPong, 7);
        packages::WaypointEvent pause;
        pause.waypoint = 1;
        // The mover is bound to its own Pause, so the pause begins exactly at the waypoint, part
        // way through a frame. At 60 fps, 0.37 s is 22.2 frames, and at 24 fps 8.88, so the unused
        // part of a frame has to be spent moving for the runs to agree.
        pause.event.bindings.push_back(Bind(&m->gameObject(), "PathMover", "Pause", 0.37f));
        m->events.push_back(pause);
        // The frame count and the step scale together, so each run covers 3 s: 21 units at speed
        // 7, less 2.59 for the pause, makes 18.41.
        Frames(fps * 3, 1.0 / fps);
        return Pos(m);
    };
    const Vector3 reference = run(60);
    for (int fps : {24, 30, 47, 120, 144}) {
        EXPECT_LT(Vector3::Distance(run(fps), reference), 2e-3f) << fps << " fps";
    }
}

TEST_F(PathMover, OnceStopsOnTheLastWaypointAndReportsCompletion) {
    Mover* m = Make(kZigzag);
    ReportEveryWaypoint(m, 5);
    // The probe is looked up by name, so ReportEveryWaypoint has to run first. The value 99 is no
    // waypoint index, which lets the final check show that completion comes after the last
    // waypoint.
    m->onPathComplete.bindings.push_back(Bind(GameObject::Find("Probe"), "PathProbe", "Hit", 99));
    // 20 s at speed 5 is enough for 100 units, so the mover reaches the end with time to spare and
    // must then stay there.
    Frames(60 * 20);
    EXPECT_FALSE(m->isMoving());
    EXPECT_EQ(m->currentWaypoint(), 4);
    EXPECT_LT(Vector3::Distance(Pos(m), kZigzag.back()), 1e-4f);
    EXPECT_EQ(Hits(), (std::vector<int>{0, 1, 2, 3, 4, 99}));
}

TEST_F(PathMover, LoopClosesThePathAndRaisesEveryWaypointAgainEachLap) {
    const std::vector<Vector3> square = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
    Mover* m = Make(square, LoopType::Loop, 10);
    ReportEveryWaypoint(m, 4);
    // One frame has to run before the path can be measured.
    Frames(1);
    const float lap = m->path().length();
    EXPECT_GT(lap, 40.0f);  // includes the way back to the first waypoint
    // Most of the way round a third time: past waypoint 1 (a quarter lap), short of waypoint 2.
    Frames(static_cast<int>(std::ceil(2.4f * lap / 10.0f * 60.0f)));
    EXPECT_TRUE(m->isMoving());
    // Waypoint 0 appears once per lap: the end of one lap and the start of the next are the same
    // arrival.
    EXPECT_EQ(Hits(), (std::vector<int>{0, 1, 2, 3, 0, 1, 2, 3, 0, 1}));
    // The distance travelled adds up over all laps, while the distance along the path starts again
    // with each one. The time includes the first frame, so the mover already moves during it.
    EXPECT_NEAR(m->distanceTravelled(), 10.0f * engine::Time::time, 1e-2f);
    EXPECT_LT(m->distanceAlongPath(), lap);
}

TEST_F(PathMover, PingPongTurnsRoundAtEitherEnd) {
    Mover* m = Make({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}}, LoopType::PingPong, 5);
    ReportEveryWaypoint(m, 3);
    // 330 frames are 5.5 s, or 27.5 units at speed 5: 10 out, 10 back and 7.5 out again, which is
    // just past waypoint 1 for the third time.
    Frames(60 * 5 + 30);  // 25 units: out, back, and half way out again
    // Each turning point is raised once, not once for arriving and again for leaving.
    EXPECT_EQ(Hits(), (std::vector<int>{0, 1, 2, 1, 0, 1}));
    EXPECT_NEAR(Pos(m).x, 5.0f + 2.5f, 1e-2f);
}

TEST_F(PathMover, WaypointsPassedInOneFrameAreRaisedInPathOrder) {
    const std::vector<Vector3> line = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
    struct Case {
        LoopType loop;
        std::vector<int> firstFrame;
    };
    // Waypoints are 1 unit apart, so the tenth unit ends exactly on waypoint 2 for both Loop and
    // PingPong. Landing on a waypoint at the very end of a frame counts as reaching it in that
    // frame.
    const std::vector<Case> cases = {
        // 10 units in the first frame: the whole path at once.
        {LoopType::Once, {0, 1, 2, 3, 4}},
        // A lap is 8 units (out along the line and back round to the start).
        {LoopType::Loop, {0, 1, 2, 3, 4, 0, 1, 2}},
        {LoopType::PingPong, {0, 1, 2, 3, 4, 3, 2, 1, 0, 1, 2}},
    };
    for (const Case& c : cases) {
        EngineTest::ResetAll();
        // Hits from the previous case would otherwise be compared with this one.
        Hits().clear();
        Mover* m = Make(line, c.loop, 600);
        ReportEveryWaypoint(m, 5);
        Frames(1);
        EXPECT_EQ(Hits(), c.firstFrame) << packages::EnumNames(nullptr)[static_cast<int>(c.loop)];
    }
}

TEST_F(PathMover, PauseZeroHoldsUntilResumed) {
    Mover* m = Make(kZigzag);
    Frames(10);
    m->Pause(0);
    const Vector3 held = Pos(m);
    Frames(600);
    EXPECT_EQ(Pos(m), held);
    EXPECT_TRUE(m->isPaused());
    // A paused move is still under way; isMoving() turns false only when the move has ended or
    // been stopped.
    EXPECT_TRUE(m->isMoving());
    m->Resume();
    Frames(1);
    EXPECT_FALSE(m->isPaused());
    // The first frame after resuming covers one frame's distance and does not make up for the 10 s
    // spent waiting.
    EXPECT_NEAR(Vector3::Distance(Pos(m), held), 5.0f / 60.0f, 1e-3f);
}

TEST_F(PathMover, TimedPauseResumesAfterThatMuchGameTime) {
    Mover* m = Make(kZigzag);
    Frames(10);
    m->Pause(2);
    const Vector3 held = Pos(m);
    const float travelled = m->distanceTravelled();
    Frames(60);
    // Stopped time does not count toward the pause.
    engine::Time::timeScale = 0;
    Frames(600);
    EXPECT_EQ(Pos(m), held);
    EXPECT_TRUE(m->isPaused());
    engine::Time::timeScale = 1;
    // With the 60 frames before time stood still, this makes 119 of the 120 frames that 2 s take,
    // so the pause must still hold.
    Frames(59);
    EXPECT_EQ(Pos(m), held);
    Frames(2);  // 2 s of game time end in the first of these frames; the rest of the second moves
    EXPECT_FALSE(m->isPaused());
    EXPECT_NEAR(m->distanceTravelled() - travelled, 5.0f / 60.0f, 1e-3f);
}

TEST_F(PathMover, StopEndsTheMoveWhereItStands) {
    Mover* m = Make(kZigzag);
    Frames(20);
    m->Stop();
    const Vector3 stopped = Pos(m);
    // Resume lifts a pause only. After Stop there is no move to continue, so the mover stays where
    // it is for the next second.
    m->Resume();
    Frames(60);
    EXPECT_FALSE(m->isMoving());
    EXPECT_EQ(Pos(m), stopped);
    // Starting again starts from the beginning.
    m->StartMove();
    // StartMove puts the mover on the first waypoint at once, without waiting for a frame.
    EXPECT_EQ(Pos(m), kZigzag.front());
    EXPECT_TRUE(m->isMoving());
}

TEST_F(PathMover, ChangeSpeedTakesEffectOnTheNextFrame) {
    Mover* m = Make(kZigzag, LoopType::Loop, 2);
    Frames(60);
    const float before = m->distanceTravelled();
    m->ChangeSpeed(8);
    Frames(60);
    // One second at speed 2, then one second at speed 8. Each part is measured on its own, so the
    // new speed must not be applied to distance already covered.
    EXPECT_NEAR(before, 2.0f, 1e-3f);
    EXPECT_NEAR(m->distanceTravelled() - before, 8.0f, 1e-3f);
    // Bound in data, it can change speed on reaching a waypoint.
    EngineTest::ResetAll();
    m = Make({{0, 0, 0}, {1, 0, 0}, {20, 0, 0}}, LoopType::Once, 1);
    packages::WaypointEvent faster;
    faster.waypoint = 1;
    faster.event.bindings.push_back(Bind(&m->gameObject(), "PathMover", "ChangeSpeed", 4.0f));
    m->events.push_back(faster);
    Frames(120);  // 1 s to waypoint 1 at speed 1, then 1 s at speed 4
    // 1 unit at speed 1 plus 4 units at speed 4 puts it at x = 5 on the straight line.
    EXPECT_NEAR(Pos(m).x, 5.0f, 1e-2f);
}

TEST_F(PathMover, DisabledMoverStaysPut) {
    Mover* m = Make(kZigzag);
    Frames(10);
    m->SetEnabled(false);
    const Vector3 held = Pos(m);
    Frames(120);
    EXPECT_EQ(Pos(m), held);
    m->SetEnabled(true);
    Frames(1);
    // Time spent disabled is not caught up: the next frame moves the usual 5/60 units.
    EXPECT_NEAR(Vector3::Distance(Pos(m), held), 5.0f / 60.0f, 1e-3f);
}

TEST_F(PathMover, MoveToPathWalksStraightToTheFirstWaypoint) {
    Mover* m = Make({{0, 0, 0}, {0, 0, 10}}, LoopType::Once, 5);
    ReportEveryWaypoint(m, 2);
    m->moveToPath = true;
    m->transform().SetPosition({0, 0, -10});
    Frames(60);
    EXPECT_LT(Vector3::Distance(Pos(m), {0, 0, -5}), 1e-3f);
    // Until the path itself is reached there is no current waypoint, shown as -1, and no event is
    // raised, not even for waypoint 0.
    EXPECT_EQ(m->currentWaypoint(), -1);
    EXPECT_TRUE(Hits().empty());
    Frames(120);  // reaches the path after 2 s, then 1 s along it
    EXPECT_EQ(Hits(), std::vector<int>{0});
    EXPECT_LT(Vector3::Distance(Pos(m), {0, 0, 5}), 1e-3f);
    // The approach counts toward the distance: 10 units to the path and 5 along it, 3 s at speed
    // 5.
    EXPECT_NEAR(m->distanceTravelled(), 15.0f, 1e-3f);
}

TEST_F(PathMover, FacesTheWayItIsGoing) {
    struct Case {
        bool yawOnly;
        Vector3 forward;
    };
    const Case cases[] = {
        {true, Vector3(1, 0, 0)},  // upright even on a slope
        {false, Vector3(10, 5, 0).normalized()},
    };
    for (const Case& c : cases) {
        EngineTest::ResetAll();
        Mover* m = Make({{0, 0, 0}, {10, 5, 0}});
        m->orientYawOnly = c.yawOnly;
        Frames(30);
        // The path has two points and is straight, so its direction is the same throughout. With
        // yaw only, the climb is dropped and the forward vector becomes level.
        EXPECT_LT(Vector3::Distance(m->transform().forward(), c.forward), 1e-3f) << "yaw only: " << c.yawOnly;
    }
    // Coming back along a ping-pong path it turns round.
    EngineTest::ResetAll();
    Mover* m = Make({{0, 0, 0}, {10, 0, 0}}, LoopType::PingPong, 10);
    // 1.5 s at speed 10 is 15 units: 10 out and 5 back, so the walker is on its way home.
    Frames(90);
    EXPECT_LT(Vector3::Distance(m->transform().forward(), Vector3(-1, 0, 0)), 1e-3f);
}

TEST_F(PathMover, WaypointListTakesItsObjectsWorldPositions) {
    GameObject* parent = engine::CreateGameObject("Markers");
    parent->transform().SetPosition({100, 0, 0});
    std::vector<engine::Ref<GameObject>> list;
    for (float z : {0.0f, 10.0f}) {
        GameObject* w = engine::CreateGameObject("M");
        w->transform().SetParent(&parent->transform(), false);
        w->transform().SetLocalPosition({0, 0, z});
        list.emplace_back(w);
    }
    Mover* m = engine::CreateGameObject("Walker")->AddComponent<Mover>();
    m->waypoints = list;
    Frames(60);
    // The markers have x = 0 locally and get 100 from their parent, so local positions would give
    // the wrong line. No speed is set here: z = 5 after one second rests on the default of 5
    // units/s.
    EXPECT_LT(Vector3::Distance(Pos(m), {100, 0, 5}), 1e-3f);
}

// ---- scene data ----------------------------------------------------------------------------------

TEST_F(PathMover, WaypointEventsLoadFromDataAndCallOperationsByName) {
    engine::Assets::AddSceneFolder(kFixtures / "scenes");
    std::string err;
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("PathEvents", err)) << err;
    Mover* m = GameObject::Find("Guard")->GetComponent<Mover>();
    ASSERT_NE(m, nullptr);
    // 10 units apart at 10 units/s; waypoint 2 also pauses the guard for a second.
    Frames(60 * 3 + 30);
    EXPECT_EQ(Hits(), (std::vector<int>{1, 2}));
    EXPECT_NEAR(Pos(m).x, 25.0f, 1e-2f);
    Frames(60);  // on to the far end and half way back
    EXPECT_EQ(Hits(), (std::vector<int>{1, 2, 3}));
    // The same x as before, now on the way back: 5 units to the end at 30 and 5 in return. The hit
    // on waypoint 3 is what tells the two apart.
    EXPECT_NEAR(Pos(m).x, 25.0f, 1e-2f);
    EXPECT_EQ(m->currentWaypoint(), 3);
}

TEST_F(PathMover, BrokenPathsAreReportedAndNotFollowed) {
    struct Case {
        const char* what;
        // The fixture is passed in as an argument, so the lambdas can call Make without capturing
        // anything.
        std::function<Mover*(PathMover&)> make;
        const char* mentions;
        // Whether the mover still walks. A path that cannot be followed stops it, but an event on
        // a waypoint that does not exist is only reported and the path is walked as usual.
        bool moves;
    };
    const std::vector<Case> cases = {
        {"one waypoint", [](PathMover& t) { return t.Make({{1, 0, 0}}); }, "at least 2 waypoints, 'Path' has 1", false},
        {"no waypoints at all",
         [](PathMover&) { return engine::CreateGameObject("Walker")->AddComponent<Mover>(); },
         "no waypoints (set `waypoints` or `pathContainer`)", false},
        {"a destroyed waypoint",
         [](PathMover&) {
             Mover* m = engine::CreateGameObject("Walker")->AddComponent<Mover>();
             // A null entry stands for the destroyed object; the message gives its index in the
             // list, here 1.
             m->waypoints = {engine::CreateGameObject("A"), nullptr};
             return m;
         },
         "waypoint 1 is missing", false},
        {"waypoints on one spot", [](PathMover& t) { return t.Make({{2, 0, 2}, {2, 0, 2}, {2, 0, 2}}); },
         "every waypoint is at the same place", false},
        {"an event past the last waypoint",
         [](PathMover& t) {
             Mover* m = t.Make({{0, 0, 0}, {10, 0, 0}});
             packages::WaypointEvent e;
             e.waypoint = 5;
             m->events.push_back(e);
             return m;
         },
         "event is bound to waypoint 5 but the path has 2 (0..1)", true},
    };
    for (const Case& c : cases) {
        EngineTest::ResetAll();
        // Without this, a message from an earlier case could satisfy the search for this one.
        log_.clear();
        Mover* m = c.make(*this);
        const Vector3 start = Pos(m);
        Frames(30);
        EXPECT_TRUE(Logged("PathMover on 'Walker'")) << c.what;
        EXPECT_TRUE(Logged(c.mentions)) << c.what << "; got: " << (log_.empty() ? "nothing" : log_.back());
        EXPECT_EQ(m->isMoving(), c.moves) << c.what;
        if (!c.moves) {
            // A refused path must not even place the walker on its first waypoint.
            EXPECT_EQ(Pos(m), start) << c.what;
        }
    }
}

TEST_F(PathMover, BadWaypointEventDataFailsTheLoadSayingWhere) {
    struct Case {
        const char* events;
        const char* mentions;
    };
    // Each entry breaks one rule: the range, the number type, a required key, an unknown key, the
    // operation name and the argument's kind. Whoever adds a check to the reader can add its
    // message here.
    const Case cases[] = {
        {R"([{"waypoint": -1, "event": []}])", "item 0: waypoint -1 is out of range"},
        {R"([{"waypoint": 1.5, "event": []}])", "\"waypoint\" must be a whole number, got 1.5"},
        {R"([{"waypoint": 1}])", "waypoint 1 needs \"event\""},
        {R"([{"waypoint": 1, "event": [], "when": "now"}])", "unknown key 'when'"},
        {R"([{"waypoint": 0, "event": [{"target": "Guard", "component": "PathMover", "operation": "Jump"}]}])",
         "waypoint 0: binding 0: PathMover has no operation 'Jump'"},
        {R"([{"waypoint": 0, "event": [{"target": "Guard", "component": "PathMover", "operation": "Pause", "arg": "x"}]}])",
         "PathMover.Pause: expected an argument of kind float"},
    };
    const testdata::TestDataDir dir("path-events");
    engine::Assets::AddSceneFolder(dir);
    for (const Case& c : cases) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the scene is loaded. Truncating matters because the same file is rewritten for
        // each case.
        std::ofstream(dir / "BadPath.json", std::ios::trunc)
            << R"({"objects": [{"name": "Guard", "components": [{"type": "PathMover", "events": )" << c.events << "}]}]}";
        std::string err;
        EXPECT_FALSE(engine::SceneManager::LoadSceneNow("BadPath", err)) << c.events;
        // The error must lead to the spot in the data, naming the file, the object and the field;
        // the next check looks for the detail within that field.
        EXPECT_NE(err.find("BadPath.json: object 'Guard': field 'PathMover.events'"), std::string::npos) << err;
        EXPECT_NE(err.find(c.mentions), std::string::npos) << "got: " << err;
    }
}
