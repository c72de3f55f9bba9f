/*
 * Checks how rigid bodies fall, take forces and torque, move as kinematic bodies, fall asleep and
 * hang from joints. Tests build their bodies with a shared box helper, set fields on them, advance
 * the simulation in fixed steps of 0.02 s and then read the pose or velocity back. Those that run
 * several cases reset the world before each one, so no body or joint carries over. Expected values
 * are worked out by hand from step counts, so changing the step length would upset most of them.
 */
#include <gtest/gtest.h>

#include "PhysicsTestSupport.h"

#include <string>
#include <vector>

#include "platform/engine/Collider.h"
#include "platform/engine/Joints.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Rigidbody.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"

using namespace engine;

namespace {

class PhysicsBody : public PhysicsFixture {
protected:
    // The object is placed before the body is added, so the body starts out at that pose. The
    // collider keeps its default size, a unit box, which the resting heights and the spin energies
    // below depend on.
    static Rigidbody* BodyBox(const char* name, Vector3 pos) {
        GameObject* g = World::Get().CreateGameObject(name);
        g->transform().SetPosition(pos);
        auto* rb = g->AddComponent<Rigidbody>();
        g->AddComponent<BoxCollider>();
        return rb;
    }
};

TEST_F(PhysicsBody, FallingBoxLandsOnABoxFloorAndWritesItsPoseBack) {
    GameObject* floor = World::Get().CreateGameObject("floor");
    floor->AddComponent<BoxCollider>()->size = {20, 1, 20};  // top at y = 0.5
    Rigidbody* box = BodyBox("box", {0, 5, 0});
    // 0.2 s of free fall gives roughly 2 m/s under Earth gravity, comfortably past the 1.5 asked
    // for.
    Step(10);
    EXPECT_LT(box->velocity().y, -1.5f);
    EXPECT_LT(box->transform().position().y, 5.0f);
    Step(140);
    // The floor's top at 0.5 plus half the box's height puts the centre at 1.0.
    EXPECT_NEAR(box->transform().position().y, 1.0f, 0.05f);
    EXPECT_NEAR(box->velocity().magnitude(), 0.0f, 0.05f);
    EXPECT_NEAR(Vector3::Distance(box->position(), box->transform().position()), 0.0f, 1e-4f);
}

struct ForceCase {
    float mass;
    ForceMode mode;
    float force;
    float expectedSpeed;  // after one 0.02 s step
};

TEST_F(PhysicsBody, ForcesChangeVelocityByModeAndMass) {
    // Impulse divides by mass (2 / 4 = 0.5) and VelocityChange ignores it. Force acts over the
    // step and divides by mass (100 / 2 * 0.02 = 1); Acceleration acts over the step only (10 *
    // 0.02 = 0.2).
    const std::vector<ForceCase> cases = {
        {1, ForceMode::Impulse, 2, 2},         {4, ForceMode::Impulse, 2, 0.5f},
        {4, ForceMode::VelocityChange, 2, 2},  {2, ForceMode::Force, 100, 1},
        {2, ForceMode::Acceleration, 10, 0.2f},
    };
    for (const ForceCase& c : cases) {
        ResetAll();
        SCOPED_TRACE(testing::Message() << "mass " << c.mass << " mode " << int(c.mode));
        Rigidbody* rb = BodyBox("box", {0, 0, 0});
        rb->useGravity = false;
        rb->mass = c.mass;
        rb->AddForce({c.force, 0, 0}, c.mode);
        Step();
        EXPECT_NEAR(rb->velocity().x, c.expectedSpeed, 1e-4f);
        EXPECT_NEAR(rb->velocity().y, 0.0f, 1e-6f);
    }
}

TEST_F(PhysicsBody, KinematicBodiesDoNotFallAndMoveWhereTheyAreTold) {
    Rigidbody* rb = BodyBox("lift", {0, 5, 0});
    rb->isKinematic = true;
    Step(50);
    EXPECT_EQ(rb->transform().position(), Vector3(0, 5, 0));
    // The target is taken up by the next step and reached exactly, hence the comparison without
    // tolerance.
    rb->MovePosition({0, 6, 0});
    Step();
    EXPECT_EQ(rb->transform().position(), Vector3(0, 6, 0));
    EXPECT_FALSE(rb->IsSleeping());
    // Made dynamic, it falls.
    rb->isKinematic = false;
    // 0.2 s of falling from y = 6 drops it about 0.2, enough to pass below 5.9.
    Step(10);
    EXPECT_LT(rb->transform().position().y, 5.9f);
}

TEST_F(PhysicsBody, TorqueSpinsUpToTheLimitAndFrozenRotationDoesNotTurn) {
    Rigidbody* spun = BodyBox("spun", {0, 0, 0});
    Rigidbody* frozen = BodyBox("frozen", {5, 0, 0});
    for (Rigidbody* rb : {spun, frozen}) {
        rb->useGravity = false;
        rb->maxAngularVelocity = 3;
    }
    frozen->SetFreezeRotation(true);
    // The impulse is far more than the limit of 3 rad/s needs, so the speed measured below is the
    // cap's doing.
    for (Rigidbody* rb : {spun, frozen}) rb->AddRelativeTorque({0, 100, 0}, ForceMode::Impulse);
    Step(5);
    EXPECT_NEAR(spun->angularVelocity().magnitude(), 3.0f, 0.02f) << "capped, less a little angular drag";
    // 0.1 s at 3 rad/s is 0.3 rad, about 17 degrees.
    EXPECT_GT(Quaternion::Angle(spun->transform().rotation(), Quaternion::identity()), 10.0f);
    EXPECT_NEAR(Quaternion::Angle(frozen->transform().rotation(), Quaternion::identity()), 0.0f, 1e-3f);
}

// A body sleeps once its kinetic energy per kilogram has stayed under its sleepThreshold for two
// seconds. A unit box spins freely (I/m = 1/6): ½(I/m)w² = 0.0075 J/kg at 0.3 rad/s.
TEST_F(PhysicsBody, BodiesSleepOnceTheirEnergyStaysUnderTheThreshold) {
    struct Case {
        float spin;       // rad/s, kept up with no drag
        float threshold;  // J/kg
        bool sleeps;
    };
    // At 0.2 rad/s the energy is 0.0033 J/kg, under 0.005; at 0.3 it is over 0.005 but under 0.01.
    // With a threshold of 0 even a motionless body stays awake, because its energy cannot be below
    // that.
    const std::vector<Case> cases = {
        {0.0f, 0.005f, true}, {0.2f, 0.005f, true}, {0.3f, 0.005f, false},
        {0.3f, 0.01f, true},  {0.0f, 0.0f, false},
    };
    for (const Case& c : cases) {
        ResetAll();
        SCOPED_TRACE(testing::Message() << c.spin << " rad/s, threshold " << c.threshold);
        Rigidbody* rb = BodyBox("spinner", {0, 0, 0});
        rb->useGravity = false;
        rb->angularDrag = 0;
        rb->sleepThreshold = c.threshold;
        rb->SetAngularVelocity({0, c.spin, 0});
        // 90 steps are 1.8 s, just short of the two seconds; the 60 that follow bring it to 3 s.
        Step(90);
        EXPECT_FALSE(rb->IsSleeping()) << "not before two seconds";
        Step(60);
        EXPECT_EQ(rb->IsSleeping(), c.sleeps);
    }
}

TEST_F(PhysicsBody, ABodyAtRestSleepsWhereItLiesAndAForceWakesIt) {
    GameObject* floor = World::Get().CreateGameObject("floor");
    floor->AddComponent<BoxCollider>()->size = {20, 1, 20};
    Rigidbody* rb = BodyBox("crate", {0, 2, 0});
    Step(200);
    ASSERT_TRUE(rb->IsSleeping());
    const Vector3 rest = rb->transform().position();
    EXPECT_NEAR(rest.y, 1.0f, 0.05f);
    Step(50);
    EXPECT_EQ(rb->transform().position(), rest) << "asleep, it does not creep";
    rb->AddForce({0, 5, 0}, ForceMode::VelocityChange);
    // The force wakes the body at once, before any step has run.
    EXPECT_FALSE(rb->IsSleeping());
    Step();
    EXPECT_GT(rb->transform().position().y, rest.y);
}

enum class JointKind { Fixed, Hinge, Character };

TEST_F(PhysicsBody, JointsHoldABodyAtItsAnchor) {
    for (JointKind kind : {JointKind::Fixed, JointKind::Hinge, JointKind::Character}) {
        ResetAll();
        SCOPED_TRACE(int(kind));
        // A bob held out level by a joint 1 m beside it, on a kinematic support.
        Rigidbody* support = BodyBox("support", {0, 3, 0});
        support->isKinematic = true;
        Rigidbody* bob = BodyBox("bob", {1.5f, 3, 0});
        Joint* joint = nullptr;
        switch (kind) {
        case JointKind::Fixed: joint = bob->gameObject().AddComponent<FixedJoint>(); break;
        case JointKind::Hinge: joint = bob->gameObject().AddComponent<HingeJoint>(); break;
        case JointKind::Character: joint = bob->gameObject().AddComponent<CharacterJoint>(); break;
        }
        joint->anchor = {-1, 0, 0};
        // The axis is horizontal and at right angles to the arm, so gravity can swing the hinged
        // bob down in the x-y plane.
        joint->axis = {0, 0, 1};
        joint->connectedBody = support;
        Step(100);
        const Vector3 anchor = bob->transform().TransformPoint({-1, 0, 0});
        // The bob starts at x = 1.5 with its anchor 1 m to the left, so the anchor belongs at x =
        // 0.5 however far the bob has turned.
        EXPECT_NEAR(Vector3::Distance(anchor, {0.5f, 3, 0}), 0.0f, 0.05f);
        if (kind == JointKind::Fixed) {
            // A fixed joint holds the rotation as well, so the bob stays level instead of
            // swinging.
            EXPECT_NEAR(bob->transform().position().y, 3.0f, 0.05f);
        } else {
            EXPECT_LT(bob->transform().position().y, 2.5f) << "swings down about the anchor";
        }
        EXPECT_FALSE(joint->broken());
    }
}

} // namespace
