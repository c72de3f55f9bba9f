/*
 * Checks vectors, quaternions, matrices, scalar helpers, ray and bounds tests and colours against
 * hand-worked values and algebraic identities. Each test builds its own inputs and shares no state
 * with the others, so they can run in any order. Tables of cases are walked in a loop and most
 * stream the failing input, since the line number alone would not tell which row broke. Two
 * comparison helpers carry the tolerances: one measures the distance between vectors, the other
 * the angle left between two rotations. A third helper composes Euler angles from single-axis
 * turns and serves as an independent reference.
 */
#include "platform/engine/Math.h"

#include <gtest/gtest.h>

#include <vector>

using namespace engine;

namespace {

// The tolerance bounds the length of the difference, not each component. A NaN in either vector
// makes the comparison false and so fails. Returning an AssertionResult lets a failure print both
// vectors, and lets callers stream further context.
testing::AssertionResult Near(Vector3 a, Vector3 b, float tol = 1e-4f) {
    if ((a - b).magnitude() <= tol) return testing::AssertionSuccess();
    return testing::AssertionFailure() << a << " != " << b;
}

testing::AssertionResult SameRotation(Quaternion a, Quaternion b, float tolDegrees = 0.01f) {
    // Compare as rotations (q and -q are the same); atan2 of the relative rotation stays precise at
    // small angles, where Quaternion::Angle reads 0.
    Quaternion r = Quaternion::Inverse(a) * b;
    // The vector part of a unit quaternion has length sin(half angle) and w is cos(half angle),
    // hence the doubling. For a 90 degree difference both are 0.7071, atan2 gives 45 and the
    // result is 90. Taking the absolute value of w keeps the result within 0 to 180.
    float deg = 2.0f * std::atan2(std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z), Mathf::Abs(r.w)) * Mathf::Rad2Deg;
    if (deg <= tolDegrees) return testing::AssertionSuccess();
    return testing::AssertionFailure() << a << " and " << b << " differ by " << deg << " degrees";
}

// The rightmost factor acts on a vector first, so this rolls about z, then pitches about x, then
// yaws about y, all about fixed world axes. Swapping factors would change the convention that
// Quaternion::Euler is held to.
Quaternion EulerFromAxes(float x, float y, float z) {
    return Quaternion::AngleAxis(y, Vector3::up()) * Quaternion::AngleAxis(x, Vector3::right()) *
           Quaternion::AngleAxis(z, Vector3::forward());
}

} // namespace

TEST(Math, EulerFollowsAxisConventions) {
    struct Case {
        Vector3 euler, input, expected;
    };
    const std::vector<Case> cases = {
        {{0, 90, 0}, Vector3::forward(), Vector3::right()},  // positive yaw turns right
        {{0, -90, 0}, Vector3::forward(), Vector3::left()},
        {{0, 180, 0}, Vector3::forward(), Vector3::back()},
        {{90, 0, 0}, Vector3::forward(), Vector3::down()},   // positive pitch looks down
        {{-90, 0, 0}, Vector3::forward(), Vector3::up()},
        {{0, 0, 90}, Vector3::right(), Vector3::up()},       // positive roll about forward
        {{0, 90, 0}, Vector3::up(), Vector3::up()},
    };
    for (const Case& c : cases) EXPECT_TRUE(Near(Quaternion::Euler(c.euler) * c.input, c.expected)) << c.euler;
}

TEST(Math, EulerAppliesZThenXThenYInWorldAxes) {
    // Order-sensitive cases: another order would give a different answer.
    EXPECT_TRUE(Near(Quaternion::Euler(0, 90, 90) * Vector3::up(), Vector3::forward()));
    // Pitch leaves right alone because it lies on the x axis, then yaw carries it to back. With
    // yaw first, right would become back and pitch would then lift it to up.
    EXPECT_TRUE(Near(Quaternion::Euler(90, 90, 0) * Vector3::right(), Vector3::back()));
    // Roll takes right to up, then pitch takes up to forward. Pitch first would leave right
    // unchanged, and the result would be up.
    EXPECT_TRUE(Near(Quaternion::Euler(90, 0, 90) * Vector3::right(), Vector3::forward()));

    const std::vector<Vector3> triples = {{30, 45, 60}, {-20, 170, 5}, {80, -100, 250}, {135, 20, -45}};
    for (Vector3 e : triples) {
        EXPECT_TRUE(SameRotation(Quaternion::Euler(e), EulerFromAxes(e.x, e.y, e.z), 1e-3f)) << e;
        Vector3 v{0.3f, -0.5f, 0.8f};
        // The brackets turn the vector one axis at a time, so no two quaternions are multiplied
        // together on this side. That separates an error in quaternion composition from one in
        // rotating a vector.
        EXPECT_TRUE(Near(Quaternion::Euler(e) * v, Quaternion::AngleAxis(e.y, Vector3::up()) *
                                                        (Quaternion::AngleAxis(e.x, Vector3::right()) *
                                                         (Quaternion::AngleAxis(e.z, Vector3::forward()) * v))));
    }
}

TEST(Math, EulerAnglesInvertsEulerWithin0To360) {
    struct Case {
        Vector3 in, expected;
    };
    // Each pitch here lies strictly between -90 and 90, where a rotation has one Euler triple up
    // to whole turns. The result can therefore be compared angle by angle: -10 must come back as
    // 350, and 370 as 10.
    const std::vector<Case> cases = {
        {{0, 0, 0}, {0, 0, 0}},          {{10, 20, 30}, {10, 20, 30}},  {{-10, -20, -30}, {350, 340, 330}},
        {{45, 370, 0}, {45, 10, 0}},     {{0, 180, 0}, {0, 180, 0}},    {{-89, 90, 179}, {271, 90, 179}},
        {{89, 200, 300}, {89, 200, 300}}, {{0, 0, 180}, {0, 0, 180}},    {{5, -5, 355}, {5, 355, 355}},
    };
    for (const Case& c : cases) {
        Vector3 e = Quaternion::Euler(c.in).eulerAngles();
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(e[i], 0.0f) << c.in;
            // The range is half open, so a full turn has to come back as 0 and never as 360.
            EXPECT_LT(e[i], 360.0f) << c.in;
            // DeltaAngle measures around the circle, so 359.999 against an expected 0 counts as
            // 0.001 off, not as nearly 360.
            EXPECT_NEAR(Mathf::DeltaAngle(e[i], c.expected[i]), 0.0f, 2e-3f) << c.in << " gave " << e;
        }
    }
    // Pitch beyond 90 and gimbal lock come back as another triple of the same rotation.
    const std::vector<Vector3> others = {{120, 30, 40}, {90, 30, 0}, {-90, 45, 0}, {200, 10, 10}, {90, 30, 20}};
    // Comparing angles would fail here. {120, 30, 40} is the same rotation as {60, 210, 220}, and
    // at pitch 90 only yaw minus roll matters, so {90, 30, 20} equals {90, 10, 0}. Only the
    // rebuilt rotation is compared.
    for (Vector3 in : others) {
        Quaternion q = Quaternion::Euler(in);
        Vector3 e = q.eulerAngles();
        EXPECT_TRUE(SameRotation(Quaternion::Euler(e), q, 0.05f)) << in << " gave " << e;
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(e[i] >= 0.0f && e[i] < 360.0f) << e;
    }
}

TEST(Math, LookRotation) {
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::forward()), Quaternion::identity()));
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::right()), Quaternion::Euler(0, 90, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::down()), Quaternion::Euler(90, 0, 0)));
    // A zero vector has no heading, so the expected answer is the identity and not NaN.
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::zero()), Quaternion::identity()));
    // The up argument sets the roll.
    EXPECT_TRUE(Near(Quaternion::LookRotation(Vector3::forward(), Vector3::right()) * Vector3::up(),
                     Vector3::right()));

    Vector3 dir{1, 1, 1};
    Quaternion q = Quaternion::LookRotation(dir);
    EXPECT_TRUE(Near(q * Vector3::forward(), dir.normalized()));
    EXPECT_NEAR((q * Vector3::right()).y, 0.0f, 1e-5f); // no roll: right stays horizontal
    // A horizontal right axis is also possible upside down; this rules that out.
    EXPECT_GT((q * Vector3::up()).y, 0.0f);
    // Yaw depends only on x and z, and both are 1, which gives 45 degrees whatever the height of
    // the direction.
    EXPECT_NEAR(q.eulerAngles().y, 45.0f, 1e-3f);
}

TEST(Math, AnglesBetweenRotationsAndVectors) {
    struct Case {
        Quaternion a, b;
        float degrees;
    };
    Quaternion q = Quaternion::Euler(10, 20, 30);
    const std::vector<Case> cases = {
        {Quaternion::identity(), Quaternion::Euler(0, 90, 0), 90},
        {Quaternion::identity(), Quaternion::Euler(0, 180, 0), 180},
        {Quaternion::identity(), Quaternion::Euler(0, 270, 0), 90}, // the short way
        {q, {-q.x, -q.y, -q.z, -q.w}, 0},
        {Quaternion::Euler(30, 0, 0), Quaternion::Euler(-30, 0, 0), 60},
    };
    for (const Case& c : cases) EXPECT_NEAR(Quaternion::Angle(c.a, c.b), c.degrees, 1e-2f);

    EXPECT_NEAR(Vector3::Angle(Vector3::forward(), Vector3::right()), 90.0f, 1e-4f);
    EXPECT_NEAR(Vector3::Angle(Vector3::forward(), Vector3::back()), 180.0f, 1e-4f);
    // The angle to a zero vector is undefined mathematically; the rule kept here is that it reads
    // exactly 0.
    EXPECT_EQ(Vector3::Angle(Vector3::zero(), Vector3::right()), 0.0f);
    // The sign follows the axis: turning from forward to right is positive about up, matching
    // positive yaw.
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), Vector3::right(), Vector3::up()), 90.0f, 1e-4f);
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), Vector3::left(), Vector3::up()), -90.0f, 1e-4f);
}

TEST(Math, SlerpTakesShortestPathAndClamps) {
    Quaternion a = Quaternion::identity();
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, Quaternion::Euler(0, 90, 0), 0.5f), Quaternion::Euler(0, 45, 0)));
    // A yaw of 270 is the same rotation as -90, so halfway along the short arc is -45. The long
    // way round would give 135.
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, Quaternion::Euler(0, 270, 0), 0.5f), Quaternion::Euler(0, -45, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(Quaternion::Euler(80, 0, 0), Quaternion::Euler(0, 0, 0), 0.25f),
                             Quaternion::Euler(60, 0, 0)));
    // The factor 2 is clamped to 1 and stops at the end rotation, while SlerpUnclamped below
    // carries on at the same rate to 180.
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, Quaternion::Euler(0, 90, 0), 2.0f), Quaternion::Euler(0, 90, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::SlerpUnclamped(a, Quaternion::Euler(0, 90, 0), 2.0f),
                             Quaternion::Euler(0, 180, 0)));
    // At the midpoint a normalised linear blend agrees with the spherical one by symmetry, so the
    // exact 45 can be expected. Other factors would not allow that in general.
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, Quaternion::Euler(0, 90, 0), 0.5f), Quaternion::Euler(0, 45, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(a, Quaternion::Euler(0, 90, 0), 30.0f),
                             Quaternion::Euler(0, 30, 0)));
    // A step larger than the remaining 90 degrees lands on the target and does not pass it.
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(a, Quaternion::Euler(0, 90, 0), 120.0f),
                             Quaternion::Euler(0, 90, 0)));
}

TEST(Math, QuaternionOperations) {
    Quaternion q = Quaternion::Euler(20, 40, 60);
    EXPECT_TRUE(SameRotation(q * Quaternion::Inverse(q), Quaternion::identity()));
    EXPECT_TRUE(Quaternion::identity() == Quaternion::Euler(0, 0, 0));
    EXPECT_TRUE(q != Quaternion::Euler(20, 41, 60));

    float angle;
    Vector3 axis;
    // The axis is given with length 2 on purpose: it must be normalised, or both the angle and the
    // axis read back would be wrong.
    Quaternion::AngleAxis(70, Vector3{0, 2, 0}).ToAngleAxis(angle, axis);
    EXPECT_NEAR(angle, 70.0f, 1e-3f);
    EXPECT_TRUE(Near(axis, Vector3::up()));

    struct Case {
        Vector3 from, to;
    };
    // Opposite directions have no unique turning axis, since any perpendicular one will do. The
    // check therefore looks only at where the start direction ends up, not at the quaternion
    // itself.
    const std::vector<Case> cases = {
        {Vector3::forward(), Vector3::right()}, {{1, 2, 3}, {-3, 0.5f, 2}}, {Vector3::up(), Vector3::down()},
        {Vector3::right(), Vector3::left()},    {Vector3::up(), Vector3::up()},
    };
    // A rotation keeps length, so both sides are normalised; {1, 2, 3} and {-3, 0.5, 2} differ in
    // length and could not match otherwise.
    for (const Case& c : cases)
        EXPECT_TRUE(Near(Quaternion::FromToRotation(c.from, c.to) * c.from.normalized(), c.to.normalized()))
            << c.from << " -> " << c.to;
}

TEST(Math, DeltaAngleRepeatAndMoveTowards) {
    struct Case {
        float a, b, expected;
    };
    // Results lie above -180 and up to 180 inclusive, so a half turn reads +180 in either
    // direction, and 0 to 190 becomes -170.
    for (const Case& c : std::vector<Case>{{1080, 90, 90}, {350, 10, 20}, {10, 350, -20}, {0, 180, 180},
                                           {0, -180, 180}, {0, 190, -170}, {-720, 45, 45}})
        EXPECT_FLOAT_EQ(Mathf::DeltaAngle(c.a, c.b), c.expected) << c.a << " -> " << c.b;

    // Unlike fmod, the result is never negative and stays below the length: -1 over 3 gives 2, and
    // 720 over 360 gives 0, not 360.
    for (const Case& c : std::vector<Case>{{3, 2.5f, 0.5f}, {-1, 3, 2}, {720, 360, 0}, {5.5f, 5.5f, 0}, {-370, 360, 350}})
        EXPECT_FLOAT_EQ(Mathf::Repeat(c.a, c.b), c.expected) << c.a << " mod " << c.b;

    struct Move {
        float current, target, maxDelta, expected;
    };
    for (const Move& m : std::vector<Move>{{0, 10, 3, 3}, {0, 10, 20, 10}, {10, 0, 3, 7}, {5, 5, 1, 5}})
        EXPECT_FLOAT_EQ(Mathf::MoveTowards(m.current, m.target, m.maxDelta), m.expected);
    // The result is not wrapped while moving, but a target within reach is returned as given: 350
    // to 10 with a step of 30 gives 10, not 370.
    for (const Move& m : std::vector<Move>{{350, 10, 5, 355}, {350, 10, 30, 10}, {10, 350, 5, 5}})
        EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(m.current, m.target, m.maxDelta), m.expected);

    EXPECT_TRUE(Near(Vector3::MoveTowards(Vector3::zero(), {0, 0, 10}, 4), {0, 0, 4}));
    EXPECT_TRUE(Near(Vector3::MoveTowards(Vector3::zero(), {0, 0, 10}, 40), {0, 0, 10}));
    // The difference is the short 20 degrees, and half of it is added to 350. The result stays 360
    // and is not wrapped to 0, so callers that need a range must apply Repeat.
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(350, 10, 0.5f), 360.0f);
    EXPECT_FLOAT_EQ(Mathf::PingPong(3, 2), 1.0f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(10, 20, 15), 0.5f);
    // An empty range would divide by zero; 0 is expected instead.
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(10, 10, 15), 0.0f);
    EXPECT_FLOAT_EQ(Mathf::Lerp(0, 10, 2), 10.0f);
    EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(0, 10, 2), 20.0f);
}

TEST(Math, RoundingSignAndMinMax) {
    struct Case {
        float in;
        int expected;
    };
    // Halves go to the even neighbour, so 0.5 gives 0 while 1.5 and 2.5 both give 2. Rounding
    // halves away from zero would break several rows.
    for (const Case& c : std::vector<Case>{{0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {3.5f, 4}, {-0.5f, 0}, {-1.5f, -2},
                                           {-2.5f, -2}, {2.6f, 3}, {-2.6f, -3}, {2.4f, 2}})
        EXPECT_EQ(Mathf::RoundToInt(c.in), c.expected) << c.in;
    EXPECT_EQ(Mathf::FloorToInt(-0.5f), -1);
    EXPECT_EQ(Mathf::CeilToInt(0.1f), 1);
    // Zero counts as positive, so Sign never yields 0 here and can be used as a direction factor.
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-3.0f), -1.0f);
    EXPECT_EQ(Mathf::Max({1.0f, 5.0f, 3.0f}), 5.0f);
    EXPECT_EQ(Mathf::Min({4, -2, 3}), -2);
    EXPECT_EQ(Mathf::Clamp(7, 0, 5), 5);
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.001f));
}

TEST(Math, SmoothDampMatchesModelFormula) {
    // omega 2, x 0.2: exp = 1 / 1.22108, so v = 4 * exp and output = 10 - 12 * exp.
    float v = 0.0f;
    // The velocity is passed by reference and updated for the next call. Starting 10 below the
    // target at rest, the expected values come to about 0.173 for the position and 3.276 for the
    // velocity.
    float out = Mathf::SmoothDamp(0.0f, 10.0f, v, 1.0f, Mathf::Infinity, 0.1f);
    float exp = 1.0f / 1.22108f;
    EXPECT_NEAR(out, 10.0f - 12.0f * exp, 1e-4f);
    EXPECT_NEAR(v, 4.0f * exp, 1e-4f);
}

TEST(Math, SmoothDampApproachesMonotonicallyWithoutOvershoot) {
    struct Case {
        float from, to, smoothTime, maxSpeed;
    };
    for (const Case& c : std::vector<Case>{{0, 10, 0.3f, Mathf::Infinity}, {5, -5, 0.1f, Mathf::Infinity},
                                           {0, 100, 0.5f, 20.0f}, {0, 1, 0.0f, Mathf::Infinity}}) {
        float x = c.from, v = 0.0f;
        // Multiplying by the direction lets one pair of inequalities serve rising and falling
        // cases. From 5 to -5 each step is negative, and times -1 it becomes positive.
        float dir = c.to > c.from ? 1.0f : -1.0f;
        for (int i = 0; i < 600; ++i) {
            float next = Mathf::SmoothDamp(x, c.to, v, c.smoothTime, c.maxSpeed, 1.0f / 60.0f);
            // ASSERT leaves the test at the first bad step, where EXPECT could report the same
            // fault for hundreds of frames.
            ASSERT_GE((next - x) * dir, 0.0f) << "moved away at step " << i;
            ASSERT_LE((next - c.to) * dir, 0.0f) << "overshot at step " << i;
            x = next;
        }
        EXPECT_NEAR(x, c.to, 1e-3f);
    }
    // A velocity that would carry past the target is stopped at the target.
    float v = 1000.0f;
    EXPECT_FLOAT_EQ(Mathf::SmoothDamp(9.0f, 10.0f, v, 0.3f, Mathf::Infinity, 0.1f), 10.0f);
    // The velocity must be cleared along with the position, or the next frame would start with the
    // old 1000 and push past the target again.
    EXPECT_EQ(v, 0.0f);
    // A paused frame leaves the value where it is and the velocity finite.
    v = 0.0f;
    // With a frame time of 0, a velocity derived by dividing distance by time would be 0/0. That
    // NaN would then spread into every later frame through the reference argument.
    EXPECT_FLOAT_EQ(Mathf::SmoothDamp(10.0f, 10.0f, v, 0.3f, Mathf::Infinity, 0.0f), 10.0f);
    EXPECT_FALSE(std::isnan(v));
}

TEST(Math, SmoothDampAngleCrossesTheWrap) {
    float a = 350.0f, v = 0.0f;
    for (int i = 0; i < 300; ++i) {
        float next = Mathf::SmoothDampAngle(a, 10.0f, v, 0.2f, Mathf::Infinity, 1.0f / 60.0f);
        ASSERT_GE(next, a) << "turned the long way at step " << i;
        // The angle is left unwrapped, so it climbs from 350 to 370, which is 10 one turn on.
        // Wrapping inside the loop would make the check for a growing angle fail at 360.
        ASSERT_LE(next, 370.0f);
        a = next;
    }
    EXPECT_NEAR(Mathf::Repeat(a, 360.0f), 10.0f, 1e-2f);
}

TEST(Math, Vector3SmoothDampApproachesWithoutOvershoot) {
    Vector3 x{0, 0, 0}, v, target{3, -4, 12};
    float prev = Vector3::Distance(x, target);
    for (int i = 0; i < 600; ++i) {
        x = Vector3::SmoothDamp(x, target, v, 0.25f, Mathf::Infinity, 1.0f / 60.0f);
        float d = Vector3::Distance(x, target);
        // The small allowance covers rounding once the point has settled and the distance hardly
        // changes.
        ASSERT_LE(d, prev + 1e-5f) << "step " << i;
        // The start is the origin, so the target vector is also the direction of travel. A
        // positive dot product would mean the point lies beyond the plane through the target at
        // right angles to that path.
        ASSERT_LE(Vector3::Dot(target - Vector3::zero(), x - target), 0.0f) << "overshot at step " << i;
        prev = d;
    }
    EXPECT_TRUE(Near(x, target, 1e-3f));
}

TEST(Math, Vector3Operations) {
    EXPECT_TRUE(Near(Vector3::Cross(Vector3::up(), Vector3::forward()), Vector3::right()));
    EXPECT_TRUE(Near(Vector3::Cross(Vector3::forward(), Vector3::right()), Vector3::up()));
    // The axis is not unit length, so the projection must divide by its squared length: 8 / 4
    // times {0, 2, 0} is {0, 4, 0}.
    EXPECT_TRUE(Near(Vector3::Project({3, 4, 5}, {0, 2, 0}), {0, 4, 0}));
    EXPECT_TRUE(Near(Vector3::ProjectOnPlane({3, 4, 5}, Vector3::up()), {3, 0, 5}));
    EXPECT_TRUE(Near(Vector3::Reflect({1, -1, 0}, Vector3::up()), {1, 1, 0}));
    EXPECT_TRUE(Near(Vector3::ClampMagnitude({0, 0, 10}, 2), {0, 0, 2}));
    EXPECT_TRUE(Near(Vector3::Lerp({0, 0, 0}, {10, 0, 0}, 1.5f), {10, 0, 0}));
    EXPECT_TRUE(Near(Vector3::Scale({1, 2, 3}, {2, 2, 2}), {2, 4, 6}));
    // A vector this short yields zero rather than being scaled up to a unit vector.
    EXPECT_EQ(Vector3(1e-6f, 0, 0).normalized(), Vector3::zero());
    EXPECT_FLOAT_EQ(Vector3(3, 4, 0).magnitude(), 5.0f);
    // == is approximate: squared distance below 1e-10.
    EXPECT_TRUE(Vector3(1, 2, 3) == Vector3(1, 2, 3.000001f));
    // A difference of 1e-4 squares to 1e-8, above the limit, while the 1e-6 in the line before
    // squares to 1e-12, below it.
    EXPECT_TRUE(Vector3(1, 2, 3) != Vector3(1, 2, 3.0001f));
    Vector3 v{1, 2, 3};
    v[1] = 7;
    v += Vector3::one();
    v *= 2;
    EXPECT_EQ(v, Vector3(4, 16, 8));
    EXPECT_EQ(-v / 2, Vector3(-2, -8, -4));
}

TEST(Math, MatrixTrsAndInverse) {
    Vector3 pos{1, 2, 3}, scale{2, 3, 0.5f};
    Quaternion rot = Quaternion::Euler(30, 60, 10);
    Matrix4x4 m = Matrix4x4::TRS(pos, rot, scale);
    Vector3 p{0.5f, -1, 2};
    // TRS scales first, then rotates, then translates. MultiplyVector further down leaves out the
    // translation, as suits directions.
    EXPECT_TRUE(Near(m.MultiplyPoint3x4(p), pos + rot * Vector3::Scale(scale, p)));
    EXPECT_TRUE(Near(m.MultiplyPoint(p), m.MultiplyPoint3x4(p)));
    EXPECT_TRUE(Near(m.MultiplyVector(p), rot * Vector3::Scale(scale, p)));
    EXPECT_TRUE(Near(m.GetPosition(), pos));

    Matrix4x4 inv = m.inverse();
    EXPECT_TRUE(Near(inv.MultiplyPoint3x4(m.MultiplyPoint3x4(p)), p));
    Matrix4x4 prod = m * inv;
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(prod.m[i], Matrix4x4::identity().m[i], 1e-5f);
    EXPECT_TRUE(Near((m * Matrix4x4::TRS(p, Quaternion::identity(), Vector3::one())).GetPosition(),
                     m.MultiplyPoint3x4(p)));
    EXPECT_EQ(m.transpose().transpose(), m);
    // A zero scale on one axis flattens space and cannot be undone; the inverse of such a matrix
    // is expected to be all zeros.
    EXPECT_EQ(Matrix4x4::Scale({1, 0, 1}).inverse(), Matrix4x4::zero());

    // Perspective: left-handed view (+z forward) into OpenGL clip space.
    Matrix4x4 proj = Matrix4x4::Perspective(60, 16.0f / 9.0f, 0.3f, 1000);
    EXPECT_NEAR(proj.MultiplyPoint({0, 0, 0.3f}).z, -1.0f, 1e-4f);
    EXPECT_NEAR(proj.MultiplyPoint({0, 0, 1000}).z, 1.0f, 1e-4f);
    // The 60 degrees are the full vertical angle, so the top edge lies 30 degrees up: at depth 10
    // that is a height of about 5.77, which must map to y = 1.
    float edge = std::tan(30.0f * Mathf::Deg2Rad) * 10.0f;
    EXPECT_NEAR(proj.MultiplyPoint({0, edge, 10}).y, 1.0f, 1e-4f);
    Vector3 clip = proj.MultiplyPoint({1, 2, 50});
    // The tolerance is looser because depth is squeezed towards 1 far from the near plane, so a
    // tiny rounding error in clip z grows when mapped back to depth 50.
    EXPECT_TRUE(Near(proj.inverse().MultiplyPoint(clip), {1, 2, 50}, 1e-2f));

    // LookAt is the object-to-world matrix of an eye looking at the target.
    Matrix4x4 look = Matrix4x4::LookAt({0, 0, 0}, {10, 0, 0});
    EXPECT_TRUE(Near(look.MultiplyVector(Vector3::forward()), Vector3::right()));
    EXPECT_TRUE(Near(look.inverse().MultiplyPoint3x4({10, 0, 0}), {0, 0, 10}));
}

TEST(Math, RayBoundsAndPlane) {
    Ray ray({0, 1, -5}, {0, 0, 2});
    EXPECT_TRUE(Near(ray.direction, Vector3::forward()));
    // The direction was normalised from length 2, so the parameter is a distance: 3 units from z =
    // -5 reaches -2. Without that it would reach 1.
    EXPECT_TRUE(Near(ray.GetPoint(3), {0, 1, -2}));

    Bounds b({0, 0, 0}, {2, 2, 2});
    EXPECT_TRUE(Near(b.min(), {-1, -1, -1}));
    // The corner itself counts as inside.
    EXPECT_TRUE(b.Contains({1, 1, 1}));
    EXPECT_FALSE(b.Contains({1.1f, 0, 0}));
    b.Encapsulate(Vector3{3, 0, 0});
    EXPECT_TRUE(Near(b.max(), {3, 1, 1}));
    EXPECT_TRUE(Near(b.size(), {4, 2, 2}));
    // This box spans 3 to 5 in x and only touches the grown box at 3; touching counts as
    // intersecting. The next one begins at 4.5.
    EXPECT_TRUE(b.Intersects(Bounds({4, 0, 0}, {2, 2, 2})));
    EXPECT_FALSE(b.Intersects(Bounds({5, 0, 0}, {1, 1, 1})));
    float d = 0;
    EXPECT_TRUE(b.IntersectRay(ray, d));
    // The ray enters at the face z = -1, four units from -5. It runs at y = 1, exactly along the
    // top face, which still counts as a hit.
    EXPECT_NEAR(d, 4.0f, 1e-5f);
    EXPECT_FALSE(b.IntersectRay(Ray({0, 5, -5}, Vector3::forward()), d));

    Plane ground(Vector3::up(), Vector3{0, -1, 0});
    float enter = 0;
    EXPECT_TRUE(ground.Raycast(Ray({0, 4, 0}, {0, -1, 0}), enter));
    EXPECT_NEAR(enter, 5.0f, 1e-5f);
    // The plane lies behind this ray, and the next ray runs parallel to it; neither may report a
    // hit.
    EXPECT_FALSE(ground.Raycast(Ray({0, 4, 0}, {0, 1, 0}), enter));
    EXPECT_FALSE(ground.Raycast(Ray({0, 4, 0}, {1, 0, 0}), enter));
    EXPECT_FLOAT_EQ(ground.GetDistanceToPoint({0, 2, 0}), 3.0f);
}

TEST(Math, ColorsAndVector2) {
    EXPECT_EQ(Color::Lerp(Color::black(), Color::white(), 0.5f), Color(0.5f, 0.5f, 0.5f, 1));
    // Colours multiply channel by channel, alpha included, and scaling by a number also scales
    // alpha, so half of white is half transparent.
    EXPECT_EQ(Color::red() * Color::gray(), Color(0.5f, 0, 0, 1));
    EXPECT_EQ(Color::white() * 0.5f, Color(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_NE(Color::clear(), Color::black());
    EXPECT_FLOAT_EQ(Vector2(3, 4).magnitude(), 5.0f);
    EXPECT_FLOAT_EQ(Vector2::Distance({0, 0}, {0, 2}), 2.0f);
    EXPECT_EQ(Vector2::Lerp({0, 0}, {2, 4}, 0.5f), Vector2(1, 2));
    EXPECT_EQ((Vector2(1, 1) + Vector2::one()) * 2 / 4, Vector2::one());
}
