// The player's motor on the physics world: walking on boxes, slopes and terrain, walls, steps and
// steep ground, gravity and landing, jumping, crouching and the sprint rules.
#include <filesystem>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "core/Constants.h"
#include "input/InputControl.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Collider.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Transform.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/PlayerMotor.h"

using namespace engine;

namespace {

// Plays the player's hands on a PlayerMotor: the tests write the input fields directly, step the
// world and compare the position and the motor's flags with values worked out from the scene's
// geometry. SetUp loads the scene and switches the input component off so that it does not
// overwrite those fields. A typical test places the player, lets it settle, notes the position,
// walks for a number of frames and measures. Sixty frames make a second, forward is positive z,
// and a standing player's position is 1 m above the ground.
const std::filesystem::path kRigFixtures = std::filesystem::path(LONGSHOT_SOURCE_DIR) / "tests/fixtures/rig";

class KitMotor : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The physics world and the game constants are shared by the whole process, so they are
        // reset before the scene is loaded and again in TearDown; otherwise one test's leftovers
        // would reach the next.
        Physics::Reset();
        game::Constants::ResetToInitialValues();
        Assets::SetRoot(kRigFixtures);
        Assets::ClearSceneFolders();
        // Started before the load, so that messages given while loading are captured as well.
        log.Start();
        std::string err;
        // A fatal failure in SetUp makes the framework skip the test body, which uses motor and
        // input without checking them.
        ASSERT_TRUE(SceneManager::LoadSceneNow("RigGround", err)) << err;
        GameObject* p = GameObject::Find("Player");
        ASSERT_NE(p, nullptr);
        motor = p->GetComponent<kit::PlayerMotor>();
        input = p->GetComponent<game::InputControl>();
        ASSERT_NE(motor, nullptr);
        ASSERT_NE(input, nullptr);
        // The test is the player's hands: the input state keeps what the test writes.
        input->SetEnabled(false);
        input->sprintHold = false;
    }
    void TearDown() override {
        log.Stop();
        Assets::SetRoot({});
        EngineTest::TearDown();
        Physics::Reset();
        game::Constants::ResetToInitialValues();
    }
    // Writes only the transform. The motor's speed and ground flag are still those of the old
    // place until it has run, hence the Settle or Frames after it.
    void PlaceAt(Vector3 p) { motor->transform().SetPosition(p); }
    Vector3 Pos() const { return motor->transform().position(); }
    /// Lets the player come to rest where it was placed.
    void Settle() {
        input->moveX = input->moveY = 0;
        Frames(40);
    }
    // x is sideways and y forward. The input is released at the end but no further frame is run,
    // so a position read straight afterwards is the one the walk reached.
    void Walk(float x, float y, int frames) {
        input->moveX = x;
        input->moveY = y;
        Frames(frames);
        input->moveX = input->moveY = 0;
    }

    kit::PlayerMotor* motor = nullptr;
    game::InputControl* input = nullptr;
    enginetest::LogCapture log;
};

TEST_F(KitMotor, StandsOnTheGroundAndWalksAtWalkSpeed) {
    Settle();
    EXPECT_TRUE(motor->grounded);
    EXPECT_NEAR(Pos().y, 1.0f, 0.03f);  // capsule bottom on the ground top
    const Vector3 start = Pos();
    Walk(0, 1, 60);  // one second forward, through the trigger volume in the way
    EXPECT_TRUE(motor->grounded);
    EXPECT_FALSE(motor->sprintActive);
    // One second of walking covers as many metres as the speed has metres per second; the
    // tolerance leaves room for getting up to speed.
    EXPECT_NEAR(Pos().z - start.z, motor->walkSpeed * 1.0f, 0.25f);
    EXPECT_NEAR(Pos().y, start.y, 0.03f);
    EXPECT_NEAR(Pos().x, start.x, 0.01f);
}

TEST_F(KitMotor, AWallStopsTheCapsuleAtItsRadius) {
    Settle();
    // Three seconds at 4 m/s would take the player 12 m, well past the wall if it did not hold.
    Walk(0, 1, 180);
    // Wall face at z 4.75, capsule radius 0.4.
    EXPECT_NEAR(Pos().z, 4.35f, 0.05f);
    EXPECT_TRUE(motor->grounded);
}

TEST_F(KitMotor, WalksUpASlopeBelowTheLimitButNotUpOneAboveIt) {
    struct Case {
        const char* lane;
        float x;
        bool climbs;
    };
    const Case cases[] = {{"30 degree ramp", 10, true}, {"60 degree ramp", -10, false}};
    for (const Case& c : cases) {
        // The lanes lie side by side along x. The start is 5 cm above the standing height, so that
        // the capsule drops onto the ground instead of starting inside it.
        PlaceAt({c.x, 1.05f, 0});
        Settle();
        const Vector3 start = Pos();
        Walk(0, 1, 100);
        if (c.climbs) {
            EXPECT_GT(Pos().y - start.y, 1.5f) << c.lane;
            EXPECT_GT(Pos().z, 4.5f) << c.lane;
            EXPECT_TRUE(motor->grounded) << c.lane;
        } else {
            // The steep lane may lift the capsule a little where it meets the foot of the ramp, so
            // a small rise is allowed.
            EXPECT_LT(Pos().y - start.y, 0.35f) << c.lane;
            EXPECT_LT(Pos().z, 2.6f) << c.lane;
        }
    }
}

TEST_F(KitMotor, ClimbsAStepBelowTheStepOffsetAndIsBlockedByAHigherLedge) {
    struct Case {
        const char* what;
        float x;
        float rise;  // expected height gain
        bool passes;
    };
    const Case cases[] = {{"0.2 m step", 5, 0.2f, true}, {"0.6 m ledge", 15, 0, false}};
    for (const Case& c : cases) {
        PlaceAt({c.x, 1.05f, 0});
        Settle();
        const Vector3 start = Pos();
        Walk(0, 1, 45);  // 3 m: onto the block, whose near face is at z 2
        // Comes to rest before the height is read, so a capsule still dropping or climbing does
        // not spoil the comparison.
        Settle();
        EXPECT_NEAR(Pos().y - start.y, c.rise, 0.04f) << c.what;
        if (c.passes) {
            EXPECT_GT(Pos().z, 2.5f) << c.what;
        } else {
            // Blocked by the face at z 2, the capsule's centre stays its radius of 0.4 m short, at
            // about 1.6.
            EXPECT_LT(Pos().z, 1.65f) << c.what;
        }
    }
}

TEST_F(KitMotor, ABodyLyingInTheWayDoesNotCloseIt) {
    // The 0.6 m ledge stops the player (above); on the ragdolls' layer, as a dead soldier's chest
    // lying in a doorway is, the player walks through it on the level.
    GameObject* ledge = GameObject::Find("Ledge");
    ASSERT_NE(ledge, nullptr);
    ledge->layer = 9;
    PlaceAt({15, 1.05f, 0});
    Settle();
    const Vector3 start = Pos();
    Walk(0, 1, 45);
    Settle();
    EXPECT_GT(Pos().z, 2.5f);
    // The height is checked too: the player must have gone through the block, not over its top.
    EXPECT_NEAR(Pos().y, start.y, 0.04f);
}

TEST_F(KitMotor, WalksUpATerrainHeightfield) {
    PlaceAt({30, 1.5f, -4});
    Settle();
    EXPECT_TRUE(motor->grounded);
    const float startY = Pos().y;
    EXPECT_NEAR(startY, 1.2f, 0.05f);  // the hill is 0.2 m high at z -4
    Walk(0, 1, 120);                   // 8 m up the hill
    Settle();
    EXPECT_TRUE(motor->grounded);
    // The hill rises 0.2 m for each metre from z -5. The expected height uses the z actually
    // reached, so a slightly longer or shorter walk does not matter: at z 4 it is 1 + 0.2 * 9 =
    // 2.8.
    EXPECT_NEAR(Pos().y, 1.0f + 0.2f * (Pos().z + 5), 0.1f);
    EXPECT_GT(Pos().y - startY, 1.3f);
}

TEST_F(KitMotor, FallsUnderGravityAndLandsGrounded) {
    PlaceAt({0, 4, 0});
    // Gives the motor time to notice that there is no ground below it any more.
    Frames(2);
    EXPECT_FALSE(motor->grounded);
    float most = 0;
    bool landed = false;
    for (int i = 0; i < 120 && !landed; ++i) {
        Frames(1);
        // fallingDistance goes back to 0 on landing, so the largest value has to be collected one
        // frame at a time while still in the air. The last airborne frame lies somewhat above the
        // ground, which is why less than the full 3 m is accepted.
        if (motor->grounded) landed = true;
        else most = std::max(most, motor->fallingDistance);
    }
    ASSERT_TRUE(landed);
    EXPECT_GT(most, 2.5f);  // fell about 3 m
    EXPECT_LE(most, 3.05f);
    EXPECT_EQ(motor->fallingDistance, 0);
    EXPECT_NEAR(Pos().y, 1.0f, 0.03f);
    EXPECT_FALSE(motor->jumping);
}

TEST_F(KitMotor, ACapsuleSunkIntoTheGroundIsLiftedOntoIt) {
    // Casts pass through what they start inside: without the lift it would fall through the world.
    struct Case {
        const char* what;
        Vector3 at;
        float groundY;
    };
    // The box case starts 0.15 m too low. On the terrain at z 0 the hill is 0.2 * 5 = 1 m high, so
    // the standing height is 2 and the start is 0.4 m too low.
    const Case cases[] = {{"box", {0, 0.85f, 0}, 1.0f}, {"terrain", {30, 1.6f, 0}, 2.0f}};
    for (const Case& c : cases) {
        PlaceAt(c.at);
        Frames(30);
        EXPECT_TRUE(motor->grounded) << c.what;
        EXPECT_NEAR(Pos().y, c.groundY, 0.03f) << c.what;
    }
}

TEST_F(KitMotor, WalkingOffAnEdgeFallsInsteadOfSnappingDown) {
    PlaceAt({15, 1.65f, 3});  // on top of the 0.6 m ledge
    Settle();
    ASSERT_NEAR(Pos().y, 1.6f, 0.03f);
    // About 1.3 m at walking speed, enough to leave the ledge; the 40 frames after it are for the
    // drop of 0.6 m.
    Walk(0, 1, 20);
    Frames(40);
    EXPECT_TRUE(motor->grounded);
    EXPECT_NEAR(Pos().y, 1.0f, 0.03f);
}

TEST_F(KitMotor, JumpsOnlyFromTheGround) {
    Settle();
    // Held for a single frame, as a key press would be, so the jump starts once.
    input->jumpPress = true;
    Frames(1);
    input->jumpPress = false;
    Frames(3);
    EXPECT_TRUE(motor->jumping);
    EXPECT_FALSE(motor->grounded);
    EXPECT_GT(Pos().y, 1.05f);
    // Apex: v²/2g = 25/40 = 0.625 m.
    float top = 0;
    bool pressedInAir = false;
    // The frame limit ends the loop if the player does not come down; the check after it then
    // fails instead of the test hanging.
    while (!motor->grounded && engine::Time::frameCount < 400) {
        if (!pressedInAir && motor->velocity.y < 0) {
            input->jumpPress = true;  // a second press in the air does nothing
            pressedInAir = true;
        } else {
            input->jumpPress = false;
        }
        Frames(1);
        top = std::max(top, Pos().y);
    }
    input->jumpPress = false;
    EXPECT_TRUE(motor->grounded);
    // A second jump taken in the air would have carried the player well above this height.
    EXPECT_NEAR(top - 1.0f, 0.625f, 0.08f);
    // Staying on the ground for ten more frames shows that the press made in the air was not kept
    // and carried out on landing.
    Frames(10);
    EXPECT_TRUE(motor->grounded);
    EXPECT_NEAR(Pos().y, 1.0f, 0.03f);
}

TEST_F(KitMotor, CrouchLowersTheCameraAndTheSpeed) {
    Settle();
    GameObject* view = GameObject::Find("Player/View");
    ASSERT_NE(view, nullptr);
    EXPECT_NEAR(view->transform().localPosition().y, motor->standingCamHeight, 1e-3f);
    input->crouchHold = true;
    // The camera moves down over some frames; after a second it must have reached the crouching
    // height exactly.
    Frames(60);
    EXPECT_TRUE(motor->crouched);
    EXPECT_FLOAT_EQ(motor->midPos, motor->crouchingCamHeight);
    EXPECT_NEAR(view->transform().localPosition().y, motor->crouchingCamHeight, 1e-3f);
    const float z = Pos().z;
    Walk(0, 1, 60);
    EXPECT_NEAR(Pos().z - z, motor->crouchSpeed, 0.15f);
    EXPECT_TRUE(motor->grounded);
    input->crouchHold = false;
    Frames(60);
    EXPECT_FALSE(motor->crouched);
    EXPECT_FLOAT_EQ(motor->midPos, motor->standingCamHeight);
}

TEST_F(KitMotor, StaysCrouchedWhereThereIsNoRoomToStand) {
    PlaceAt({-5, 1.05f, -3});
    Settle();
    input->crouchHold = true;
    Frames(5);
    Walk(0, 1, 45);  // crouched at 2 m/s: 1.5 m, under the roof (z -1..1, 1.75 m up)
    ASSERT_NEAR(Pos().z, -1.5f + 0.0f, 0.6f);
    // Another metre, to about z -0.5, with the roof now right above the player.
    Walk(0, 1, 30);
    ASSERT_GT(Pos().z, -0.8f);
    input->crouchHold = false;
    // The key is up for 20 frames, so only the roof can be keeping the player down.
    Frames(20);
    EXPECT_TRUE(motor->crouched);
    // At 2 m/s these are at least 3 m, from about z -0.5 to 2.5, past the roof's edge at z 1. The
    // motor stands up by itself, without another key press.
    Walk(0, 1, 90);  // out the far side
    Frames(5);
    EXPECT_FALSE(motor->crouched);
}

TEST_F(KitMotor, SprintsOnlyWhenAllowedAndMoving) {
    Settle();
    struct Case {
        const char* what;
        float x, y;
        bool canRun, cancel, forwardOnly, crouch;
        bool sprints;
    };
    const Case cases[] = {
        {"forward", 0, 1, true, false, true, false, true},
        {"standing still", 0, 0, true, false, true, false, false},
        {"backward, forward-only sprint", 0, -1, true, false, true, false, false},
        {"sideways, forward-only sprint", 1, 0, true, false, true, false, false},
        {"sideways, any-direction sprint", 1, 0, true, false, false, false, true},
        {"not allowed to run", 0, 1, false, false, true, false, false},
        {"sprint cancelled", 0, 1, true, true, true, false, false},
        {"crouched", 0, 1, true, false, true, true, false},
    };
    for (const Case& c : cases) {
        // Each case starts from the same spot, with the crouch already settled before the sprint
        // is tried.
        PlaceAt({0, 1.02f, -10});
        input->crouchHold = c.crouch;
        Settle();
        motor->canRun = c.canRun;
        motor->forwardSprintOnly = c.forwardOnly;
        input->sprintHold = true;
        input->moveX = c.x;
        input->moveY = c.y;
        Frames(1);
        // The cancel outlives a step only while the player keeps moving with the sprint held.
        motor->cancelSprint = c.cancel;
        const float z = Pos().z;
        Frames(30);
        EXPECT_EQ(motor->sprintActive, c.sprints) << c.what;
        // Half a second of sprinting is measured along z, so the sideways sprint is judged by its
        // flag alone.
        if (c.sprints && c.y > 0) {
            EXPECT_NEAR(Pos().z - z, motor->sprintSpeed * 0.5f, 0.25f) << c.what;
        }
        // Puts back what the case changed and waits, so that the player is standing, at rest and
        // allowed to run when the next one begins. Letting go of the sprint also drops a cancel
        // that is still set.
        input->moveX = input->moveY = 0;
        input->sprintHold = false;
        input->crouchHold = false;
        motor->canRun = true;
        motor->forwardSprintOnly = true;
        Frames(30);
    }
}

TEST_F(KitMotor, ACancelledSprintComesBackAfterStoppingOrLettingGo) {
    Settle();
    input->sprintHold = true;
    input->moveY = 1;
    Frames(2);
    motor->cancelSprint = true;
    // The sprint is still held and the player still moving, and under those conditions the cancel
    // has to last.
    Frames(10);
    EXPECT_FALSE(motor->sprintActive);
    input->moveY = 0;
    // sprintHold stays true throughout; the stop alone clears the cancel, and the sprint resumes
    // with the next movement.
    Frames(2);
    EXPECT_FALSE(motor->cancelSprint);
    input->moveY = 1;
    Frames(2);
    EXPECT_TRUE(motor->sprintActive);
}

TEST_F(KitMotor, ADeadPlayerDoesNotMove) {
    Settle();
    motor->GetComponent<kit::PlayerCharacter>()->ApplyDamage(1000);
    // Noted after the damage, so only movement made while dead is measured.
    const Vector3 start = Pos();
    Walk(0, 1, 30);
    EXPECT_NEAR((Pos() - start).magnitude(), 0, 1e-3f);
}

TEST_F(KitMotor, AMissingCapsuleIsAnErrorNotACrash) {
    GameObject* g = World::Get().CreateGameObject("Loose");
    g->AddComponent<kit::PlayerMotor>();
    Frames(3);
    int errors = 0;
    for (const std::string& l : log.lines)
        errors += l.find("PlayerMotor 'Loose'") != std::string::npos && l.find("CapsuleCollider") != std::string::npos;
    // Exactly one line over three frames: the missing component is reported once and not in each
    // frame.
    EXPECT_EQ(errors, 1);
}

} // namespace
