// Spread of each pellet and the kick of each shot (tests/fixtures/weapon "WeaponRange"). The
// expected numbers replay the engine's random stream from a copy of its state.
#include <cmath>

#include "WeaponTestSupport.h"

using engine::Mathf;
using engine::Quaternion;
using engine::RandomSource;
using engine::Vector3;
using game::WeaponBehavior;

namespace {

// Fixes the view and the kick settings, so the expected spreads and angles can be worked out from
// these numbers and the random stream alone.
class WeaponSpreadTest : public weapontest::WeaponTest {
protected:
    void SetUp() override {
        WeaponTest::SetUp();
        Open("WeaponRange");
        // The view looks straight along +z, so the weapon's local axes are the world's.
        Cam().SetLocalRotation(Quaternion::identity());
        // The constructor's kick (the fixture rifle kicks lightly, as a sniper rifle does).
        weapon->kickUp = 7;
        weapon->kickSide = 2;
        weapon->kickRoll = 15;
    }
    /// The engine's stream as it stands, to replay the draws an operation is about to make.
    static RandomSource Replay() {
        RandomSource r;
        // Drawing from this copy leaves the engine's stream untouched. Take it before the call
        // under test, since afterwards the state has already moved on.
        r.setState(engine::Random::GetState());
        return r;
    }
};

// With a base spread of 0.1, zooming divides it by 3 for an automatic and by 5 for a selectable
// semi-automatic, and crouching takes another quarter off, 0.02 to 0.015. From the hip the
// selectable semi-automatic gets half. A melee delay above zero cancels the benefit of zoom.
TEST_F(WeaponSpreadTest, TheSpreadFollowsZoomStanceAndFireMode) {
    struct Case {
        const char* name;
        bool zoomed, selectable, semi, crouched;
        float meleeSwingDelay, want;
    };
    const Case cases[] = {
        {"zoomed selectable semi", true, true, true, false, 0, 0.02f},
        {"zoomed selectable semi crouched", true, true, true, true, 0, 0.015f},
        {"zoomed automatic", true, false, false, false, 0, 0.1f / 3},
        {"hip automatic", false, false, false, false, 0, 0.1f},
        {"hip selectable semi", false, true, true, false, 0, 0.05f},
        {"melee weapon zoomed", true, false, false, false, 0.3f, 0.1f},
    };
    WeaponBehavior& w = *weapon;
    w.shotSpread = 0.1f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        character->zoomed = c.zoomed;
        w.fireModeSelectable = c.selectable;
        w.semiAuto = c.semi;
        motor->crouched = c.crouched;
        w.meleeSwingDelay = c.meleeSwingDelay;
        RandomSource r = Replay();
        const Vector3 d = w.SprayDirection();
        EXPECT_FLOAT_EQ(w.shotSpreadAmt, c.want);
        const float u1 = r.value(), u2 = r.value();
        // A draw of 0 gives plus the full spread and a draw of 1 gives minus it; with 0.1, a draw
        // of 0.25 gives 0.05. The first draw goes to x and the second to y, so their order
        // matters.
        EXPECT_NEAR(d.x, c.want * (1 - 2 * u1), 1e-6f);
        EXPECT_NEAR(d.y, c.want * (1 - 2 * u2), 1e-6f);
        EXPECT_NEAR(d.z, 1, 1e-6f);
    }
}

// Up to and including shotsBeforeRecoil the growth stays at 1.2. Beyond it the growth follows a
// power of 0.6: about 1.52 at 5 shots and 2.30 at 7.
TEST_F(WeaponSpreadTest, RecoilIncreaseGrowsTheSpreadAfterTheFirstShotsOfAString) {
    struct Case {
        int bulletsJustFired;
        float growth;
    };
    const Case cases[] = {{0, 1.2f}, {4, 1.2f}, {5, std::pow(2.0f, 0.6f)}, {7, std::pow(4.0f, 0.6f)}};
    WeaponBehavior& w = *weapon;
    w.shotSpread = 0.1f;
    w.useRecoilIncrease = true;
    w.shotsBeforeRecoil = 4;
    w.aimDirRecoilIncrease = 2;
    for (Case c : cases) {
        SCOPED_TRACE(c.bulletsJustFired);
        w.bulletsJustFired = c.bulletsJustFired;
        RandomSource r = Replay();
        const Vector3 d = w.SprayDirection();
        const float u1 = r.value();
        EXPECT_NEAR(d.x, c.growth * 0.1f * (1 - 2 * u1), 1e-6f);
    }
}

// Zoomed or prone, the kick keeps its base of 7, 2 and 15. Otherwise up and side grow by 1.75, to
// 12.25 and 3.5, and by 2.75 when crouched and moving, to 19.25 and 5.5, while the roll is halved
// to 7.5. Zoom doesn't help a weapon with a melee delay.
TEST_F(WeaponSpreadTest, TheKickIsHarderFromTheHipAndHarderStillCrouchWalking) {
    struct Case {
        const char* name;
        bool zoomed, prone, crouched, moving;
        float meleeSwingDelay, up, side, roll;
    };
    const Case cases[] = {
        {"zoomed", true, false, false, false, 0, 7, 2, 15},
        {"prone", false, true, false, false, 0, 7, 2, 15},
        {"hip", false, false, false, false, 0, 12.25f, 3.5f, 7.5f},
        {"crouched still", false, false, true, false, 0, 12.25f, 3.5f, 7.5f},
        {"crouch-walking", false, false, true, true, 0, 19.25f, 5.5f, 7.5f},
        {"melee weapon zoomed", true, false, false, false, 0.3f, 12.25f, 3.5f, 7.5f},
    };
    WeaponBehavior& w = *weapon;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        character->zoomed = c.zoomed;
        motor->prone = c.prone;
        motor->crouched = c.crouched;
        // The forward input is what makes a crouched player count as walking.
        w.vertical = c.moving ? 1.0f : 0.0f;
        w.meleeSwingDelay = c.meleeSwingDelay;
        w.WeaponKick();
        EXPECT_FLOAT_EQ(w.kickUpAmt, c.up);
        EXPECT_FLOAT_EQ(w.kickSideAmt, c.side);
        EXPECT_FLOAT_EQ(w.kickRollAmt, c.roll);
    }
}

TEST_F(WeaponSpreadTest, TheKickTurnsTheCameraATenthOfTheWayAndClimbsTheView) {
    WeaponBehavior& w = *weapon;
    w.useViewClimb = true;
    character->zoomed = true;
    const Quaternion before = Cam().localRotation();
    RandomSource r = Replay();
    w.WeaponKick();
    // The replay must draw in the same order as WeaponKick: side, up, then roll. Side runs to
    // twice kickSide either way (2 gives 4), and up runs from 1.5 to 2 times kickUp (7 gives 10.5
    // to 14).
    const float s = r.Range(-4.0f, 4.0f), k = r.Range(10.5f, 14.0f);
    const float wRoll = r.value();
    // One draw picks the direction of the roll and a second its size, between half and all of
    // kickRoll, so a roll never lands near zero.
    const float roll = wRoll <= 0.5f ? r.Range(-15.0f, -7.5f) : r.Range(7.5f, 15.0f);
    EXPECT_FLOAT_EQ(w.randZkick, 1.5f * roll);
    const Quaternion kick = Quaternion::Euler(before.eulerAngles() - Vector3(k, s, 0));
    EXPECT_TRUE(w.kickRotation == kick);
    // The full kick is kept in kickRotation, but the camera covers only a tenth of the way to it
    // within this call.
    EXPECT_TRUE(Cam().localRotation() == Quaternion::Slerp(before, kick, 0.1f));
    EXPECT_FLOAT_EQ(look->recoilY, k * 0.125f);
    // The sideways climb is biased: s from -4 to 4 gives -0.25 to 1.75. A k of 12 climbs by 1.5.
    EXPECT_FLOAT_EQ(look->recoilX, 0.75f + s * 0.25f);
}

TEST_F(WeaponSpreadTest, ProneWithRecoilIncreaseClimbsAtHalfWhateverTheString) {
    WeaponBehavior& w = *weapon;
    w.useViewClimb = true;
    w.useRecoilIncrease = true;
    // A long string, to show that the prone figures below don't grow with it.
    w.bulletsJustFired = 20;
    motor->prone = true;
    RandomSource r = Replay();
    w.WeaponKick();
    const float s = r.Range(-4.0f, 4.0f), k = r.Range(10.5f, 14.0f);
    // 0.5 / 6 is a twelfth, so a k of 12 climbs by 0.125 where the zoomed shot without recoil
    // increase climbs by 1.5.
    EXPECT_FLOAT_EQ(look->recoilY, (0.5f / 6) * (k * 0.125f));
    EXPECT_FLOAT_EQ(look->recoilX, 0.25f * (0.75f + s * 0.25f));
}

TEST_F(WeaponSpreadTest, DeadZoneAimingKicksTheCameraButSkipsTheRollAndTheClimb) {
    WeaponBehavior& w = *weapon;
    w.useViewClimb = true;
    look->dzAiming = true;
    // A marker value: still finding 123 afterwards proves that no roll was written.
    w.randZkick = 123;
    const Quaternion before = Cam().localRotation();
    RandomSource r = Replay();
    w.WeaponKick();
    // Moves the copy on by the side and up draws. A third draw inside WeaponKick would leave the
    // two states apart.
    r.value();
    r.value();
    EXPECT_EQ(engine::Random::GetState().s[0], r.state().s[0]);  // two draws, no roll
    EXPECT_EQ(w.randZkick, 123);
    EXPECT_FALSE(Cam().localRotation() == before);
    EXPECT_EQ(look->recoilX, 0);
    EXPECT_EQ(look->recoilY, 0);
}

TEST_F(WeaponSpreadTest, InThirdPersonNothingIsKicked) {
    WeaponBehavior& w = *weapon;
    w.useViewClimb = true;
    cameraRig->thirdPersonActive = true;
    const Quaternion before = Cam().localRotation();
    const auto state = engine::Random::GetState();
    w.WeaponKick();
    // An unchanged state shows that the kick returned before drawing anything, so third person
    // doesn't shift the stream for later shots.
    EXPECT_EQ(engine::Random::GetState().s[0], state.s[0]);
    EXPECT_TRUE(Cam().localRotation() == before);
    EXPECT_EQ(look->recoilY, 0);
}

} // namespace
