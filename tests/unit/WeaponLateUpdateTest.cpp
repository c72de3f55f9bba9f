// The weapon's late update: the rifle's scope view and see-through rule, the zoom slider and the
// head-shot hide, the aim test on the crosshair, and the roll of the weapon model.
#include <vector>

#include "WeaponTestSupport.h"
#include "platform/engine/Collider.h"
#include "platform/engine/Time.h"
#include "platform/engine/ui/RawImage.h"

using namespace engine;
using game::Constants;
using weapontest::WeaponTest;

namespace {

// Runs the held weapon frame by frame and checks what its late update leaves on the scope parts,
// the zoom slider, the crosshair, the fire flag and the model's roll. Tests set fields on the
// character, input, aim and look parts, let one or more frames pass, then read the outcome.
// Helpers build the scope model and a target in front of the camera on demand. Several cases share
// one scene, so each loop has to undo its objects or state before the next case starts.
class WeaponLate : public WeaponTest {
protected:
    void SetUp() override {
        WeaponTest::SetUp();
        OpenHeld();
        SetUpWeapon();
        Drive();
        Frames(2);
    }
    /// A target 5 m in front of the camera.
    Collider* Target(const char* tag) {
        GameObject* g = Make("Target");
        g->tag = tag;
        g->transform().SetPosition(Cam().position() + Cam().forward() * 5);
        return g->AddComponent<BoxCollider>();
    }
    /// The rifle model's scope children: "Sniper" with "ArmMeshes" and "All".
    GameObject* AddSniper() {
        GameObject* sniper = Make("Sniper", &weapon->gameObject());
        arms = Make("ArmMeshes", sniper);
        all = Make("All", sniper);
        return sniper;
    }
    GameObject* arms = nullptr;
    GameObject* all = nullptr;
};

TEST_F(WeaponLate, SeeThroughFollowsTheScopeOnlyForRifleTwoWithBothKeysOwned) {
    struct Case {
        int gun2, gun3, gunSelected;
        bool sniper;
        bool transparent;
    };
    const Case cases[] = {
        {1, 1, 2, true, true},
        {1, 0, 2, true, false},
        {0, 1, 2, true, false},
        {1, 1, 3, true, false},
        {1, 1, 2, false, false},  // no scope model: the rule does not run
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.gun2 << c.gun3 << " gun " << c.gunSelected << (c.sniper ? " sniper" : ""));
        GameObject* sniper = c.sniper ? AddSniper() : nullptr;
        PlayerPrefs::SetInt(Constants::gun2, c.gun2);
        PlayerPrefs::SetInt(Constants::gun3, c.gun3);
        Constants::gunSelected = c.gunSelected;
        // Preset to the opposite of what the rule would write, here and in the unzoomed half, so a
        // changed value proves that the rule ran.
        Constants::transparent = false;
        character->zoomed = true;
        Frames(1);
        EXPECT_EQ(Constants::transparent, c.transparent);
        // The arms and the rest of the model are hidden in each row with a scope model, also where
        // see-through stays off.
        if (sniper) {
            EXPECT_FALSE(arms->activeSelf());
            EXPECT_FALSE(all->activeSelf());
        }
        character->zoomed = false;
        Constants::transparent = true;
        Frames(1);
        EXPECT_EQ(Constants::transparent, !c.transparent);  // set to false only where the rule runs
        if (sniper) {
            EXPECT_TRUE(arms->activeSelf());
            EXPECT_TRUE(all->activeSelf());
            engine::Destroy(sniper);
            // Gives the destruction a frame to take effect, so the next case does not meet the old
            // scope model beside its own.
            Frames(1);
        }
    }
}

TEST_F(WeaponLate, TheSliderStaysHiddenDuringAHeadShotDisplay) {
    Constants::modeSelected = "Mountain";
    character->zoomed = true;
    Frames(1);
    EXPECT_TRUE(referee_->zoomSlider->activeSelf());

    Constants::headShotDetect = true;
    Frames(3);
    EXPECT_FALSE(referee_->zoomSlider->activeSelf());
    EXPECT_FALSE(referee_->zoomImage->activeSelf());
    EXPECT_FALSE(character->zoomImage->activeSelf());

    // The character is still zoomed, so dropping the flag alone must bring the slider back.
    Constants::headShotDetect = false;
    Frames(1);
    EXPECT_TRUE(referee_->zoomSlider->activeSelf());
}

TEST_F(WeaponLate, TheCrosshairTurnsRedOnAnEnemy) {
    struct Case {
        const char* tag;
        bool red;
    };
    for (const Case c : {Case{"Flesh", true}, Case{"Head", true}, Case{"Untagged", false}}) {
        SCOPED_TRACE(c.tag);
        GameObject* cross = Make("Crosshair(Clone)");
        RawImage* image = cross->AddComponent<RawImage>();
        weapon->crossHair = cross;
        Collider* target = Target(c.tag);
        Frames(2);
        EXPECT_EQ(weapon->hitEnemy.collider.get(), target);
        EXPECT_EQ(image->color == Color(1, 0, 0, 1), c.red);
        engine::Destroy(&target->gameObject());
        Frames(2);
        // The red outlasts the target, which is why each case makes a crosshair of its own.
        EXPECT_EQ(image->color == Color(1, 0, 0, 1), c.red);  // nothing turns it back
        engine::Destroy(cross);
        Frames(1);
    }
}

TEST_F(WeaponLate, AutomaticShootingFiresWhileTheCrosshairRestsOnAnEnemy) {
    for (const bool autoShoot : {false, true}) {
        SCOPED_TRACE(autoShoot);
        input->autoShoot = autoShoot;
        Collider* target = Target("Head");
        Frames(1);
        // Cleared once the target has been seen for a frame, so only the following frame can raise
        // it again. The same clear and frame are repeated after the target is gone.
        Constants::fired = false;
        Frames(1);
        EXPECT_EQ(Constants::fired, autoShoot);
        engine::Destroy(&target->gameObject());
        Frames(1);
        Constants::fired = false;
        Frames(1);
        EXPECT_FALSE(Constants::fired);
    }
}

class WeaponRoll : public WeaponLate {
protected:
    // Gives the roll as a signed angle: a stored 350 degrees reads as -10, so small rolls to
    // either side can be compared with zero.
    float MeshRoll() const { return Mathf::DeltaAngle(0, weapon->weaponMesh->transform().localEulerAngles().z); }
};

TEST_F(WeaponRoll, SideSwayRollsTheModelUnlessRollIsOff) {
    struct Case {
        bool doWeaponRoll;
        bool dzAiming;
        bool rolls;
    };
    for (const Case c : {Case{true, false, true}, Case{false, false, false}, Case{true, true, false}}) {
        SCOPED_TRACE(testing::Message() << "roll " << c.doWeaponRoll << " dz " << c.dzAiming);
        weapon->weaponMesh->transform().SetLocalRotation(Quaternion::identity());
        // The roll and its velocity carry over between frames, so a case would otherwise start
        // with motion left from the one before.
        weapon->rollRot = weapon->rollVel = 0;
        weapon->doWeaponRoll = c.doWeaponRoll;
        look->dzAiming = c.dzAiming;
        aim->side = 0.05f;
        Frames(20);
        EXPECT_EQ(std::abs(MeshRoll()) > 1, c.rolls) << MeshRoll();
        aim->side = 0;
        // Two seconds without sway let the model settle before the next case.
        Frames(120);
    }
}

TEST_F(WeaponRoll, ARolledModelSettlesBackToItsNeutralRoll) {
    weapon->initialRollAngle = 0;
    weapon->weaponMesh->transform().SetLocalRotation(Quaternion::Euler(0, 0, 12));
    // Puts the last shot well in the past, so that the settling is not measured during a shot.
    weapon->shootStartTime = -10;
    Frames(120);
    EXPECT_NEAR(MeshRoll(), 0, 0.5f);

    // A backstab tilts it to backstabRoll and holds it there.
    character->canBackstab = true;
    Frames(240);
    EXPECT_NEAR(MeshRoll(), weapon->backstabRoll, 0.5f);
}

} // namespace
