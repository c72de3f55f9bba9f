// The weapon's scene-start set-up (clamps, derived values, wiring, bad wiring), its re-initialisation
// on selection and the pull cancel, on the fixture range (tests/fixtures/weapon).
#include <string>

#include "WeaponTestSupport.h"
#include "platform/engine/Animation.h"
#include "platform/engine/World.h"

using engine::GameObject;
using game::Constants;
using game::WeaponBehavior;

namespace {

// Opens the range scene and runs its first frame, so the inherited `weapon` is already set up.
// Tests that check the set-up itself work on a fresh copy from Unselected instead.
class WeaponSetupTest : public weapontest::WeaponTest {
protected:
    void SetUp() override {
        WeaponTest::SetUp();
        Open("WeaponRange");
    }
    /// A copy of the rifle that has not been set up, inactive like an unselected weapon.
    WeaponBehavior* Unselected() {
        GameObject* holder = GameObject::Find("Main Camera/Weapons");
        GameObject* copy = engine::Instantiate(weapon->gameObject(), &holder->transform());
        // Switched off before another frame can run, so the test's own SceneStartSetUp call is the
        // one that does the work.
        copy->SetActive(false);
        return copy->GetComponent<WeaponBehavior>();
    }
};

// One row of the clamp table: the record as loaded, then the values expected after set-up. Rows
// are filled by position, so a new field must go into the same place in each row.
struct ClampCase {
    const char* name;
    float meleeSwingDelay;
    int bulletsLeft, bulletsPerClip, bulletsToReload, ammo, maxAmmo, projectileCount;
    bool semiAuto;
    int wantBulletsLeft, wantBulletsToReload, wantAmmo;
    float wantFlashReduction;
};

// The set-up pulls each count into its range: a clip of 45 in a 30-round weapon becomes 30, -2
// becomes 0, and a reload amount of 50 drops to the clip's 30. A melee delay above zero fills the
// clip, 3 to 10. The flash reduction is 6.5 by default, 3.5 for semi-automatic and 2 for several
// pellets, and the pellets win when both apply.
TEST_F(WeaponSetupTest, SetUpClampsTheRecordAndDerivesTheFlashFade) {
    const ClampCase cases[] = {
        {"melee weapon starts full", 0.4f, 3, 10, 10, 5, 999, 1, false, 10, 10, 5, 6.5f},
        {"clip above its size", 0, 45, 30, 30, 5, 999, 1, false, 30, 30, 5, 6.5f},
        {"negative clip", 0, -2, 30, 30, 5, 999, 1, false, 0, 30, 5, 6.5f},
        {"defaults make a whole-clip weapon", 0, 30, 30, 50, 150, 999, 1, false, 30, 30, 150, 6.5f},
        {"ammo above its limit", 0, 5, 30, 30, 1200, 999, 1, false, 5, 30, 999, 6.5f},
        {"negative ammo", 0, 5, 30, 30, -5, 999, 1, false, 5, 30, 0, 6.5f},
        {"pellets beat semi-automatic", 0, 5, 8, 1, 20, 999, 3, true, 5, 1, 20, 2.0f},
        {"semi-automatic", 0, 5, 10, 10, 20, 999, 1, true, 5, 10, 20, 3.5f},
    };
    for (const ClampCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs its own copy, because a weapon that has been set up ignores a second call
        // and would keep the previous row's results.
        WeaponBehavior* w = Unselected();
        w->meleeSwingDelay = c.meleeSwingDelay;
        w->bulletsLeft = c.bulletsLeft;
        w->bulletsPerClip = c.bulletsPerClip;
        w->bulletsToReload = c.bulletsToReload;
        w->ammo = c.ammo;
        w->maxAmmo = c.maxAmmo;
        w->projectileCount = c.projectileCount;
        w->semiAuto = c.semiAuto;
        w->SceneStartSetUp();
        EXPECT_EQ(w->bulletsLeft, c.wantBulletsLeft);
        EXPECT_EQ(w->bulletsToReload, c.wantBulletsToReload);
        EXPECT_EQ(w->ammo, c.wantAmmo);
        EXPECT_FLOAT_EQ(w->muzzleFlashReduction, c.wantFlashReduction);
    }
}

// Both flags are raised first, so finding them false afterwards proves that the set-up cleared
// them.
TEST_F(WeaponSetupTest, AnUnselectedWeaponIsSetUpOnceWithTheRigOfTheScene) {
    WeaponBehavior* w = Unselected();
    Constants::headShotDetect = true;
    Constants::fired = true;
    w->SceneStartSetUp();
    EXPECT_FALSE(Constants::headShotDetect);
    EXPECT_FALSE(Constants::fired);
    EXPECT_EQ(w->mainCamTransform.get(), &Cam());
    EXPECT_EQ(w->playerObj.get(), GameObject::Find("FPS Player"));
    ASSERT_EQ(w->aSources.size(), 3u);
    // The three sources are told apart only by their order on the weapon holder, so reordering
    // them in the scene would swap their roles.
    EXPECT_EQ(w->firefx, w->aSources[0]);
    EXPECT_EQ(w->otherfx, w->aSources[1]);
    EXPECT_EQ(w->autoFireAsource2, w->aSources[2]);
    EXPECT_EQ(w->ammoReadouts.size(), 2u);
    // -5 has every bit set except bit 2, and the second term also clears bit 18, so the mask
    // leaves out layers 2 and 18.
    EXPECT_EQ(w->liquidMask, -5 & ~(1 << 18));
    EXPECT_EQ(w->shootStartTime, -1);
    // The flash starts hidden, tinted as its material is.
    ASSERT_TRUE(w->muzzleRendererComponent);
    EXPECT_FALSE(w->muzzleRendererComponent->enabled());
    EXPECT_FALSE(w->muzzleLightComponent->enabled());
    EXPECT_TRUE(w->muzzleFlashColor == engine::Color(1, 0.9f, 0.7f, 0));

    // A second call (the inventory's after Start) changes nothing.
    w->bulletsLeft = 99;
    // Had the set-up run again it would have lowered this flag, as the first call did.
    Constants::fired = true;
    w->SceneStartSetUp();
    EXPECT_EQ(w->bulletsLeft, 99);
    EXPECT_TRUE(Constants::fired);
}

TEST_F(WeaponSetupTest, AWeaponWithoutARigSaysSoAndFiresNothing) {
    GameObject* lone = engine::World::Get().CreateGameObject("LoneRifle");
    WeaponBehavior* w = lone->AddComponent<WeaponBehavior>();
    // Without its tag the camera is no longer found as the main one, which gives the lone weapon
    // its bad wiring.
    engine::Camera::main()->gameObject().tag = "Untagged";
    // Emptied so that the count of one covers just the frame that follows.
    log_.clear();
    Frames(1);
    EXPECT_EQ(LogLines({"WeaponBehavior on LoneRifle", "no main camera"}), 1);
    // Opens the timing conditions, so the refused shot comes from the missing rig and not from a
    // ready or recovery wait.
    weapontest::WeaponTest::Ready(*w);
    EXPECT_FALSE(Shot(*w));
    // Fire raises this flag before it decides anything, so it is set even though no shot left.
    EXPECT_TRUE(Constants::fired);
}

TEST_F(WeaponSetupTest, SelectionWithinTwoSecondsOfTheLoadSkipsTheReadyingAndLaterPlaysIt) {
    WeaponBehavior* w = weapon.get();
    inventory->switching = true;
    w->readySnd = weapontest::Click();
    // -5 and 0.25 are marker values: if they survive the call, the readying was skipped.
    w->startTime = -5;
    w->readyTimeAmt = 0.25f;
    w->InitializeWeapon();
    EXPECT_EQ(w->startTime, -5);
    EXPECT_EQ(w->readyTimeAmt, 0.25f);
    EXPECT_EQ(engine::AudioMixer::ActiveVoiceCount(), 0);
    EXPECT_DOUBLE_EQ(w->firingPauseMinimumTime, static_cast<double>(w->fireRate));

    Frames(150);  // 2.5 s
    // The clock is now past two seconds, so the same call restamps the start time, restores the
    // full ready time and plays sound and animation.
    w->InitializeWeapon();
    EXPECT_FLOAT_EQ(w->startTime, engine::Time::time);
    EXPECT_FLOAT_EQ(w->readyTimeAmt, w->readyTime);
    EXPECT_EQ(engine::AudioMixer::ActiveVoiceCount(), 1);  // the ready sound
    EXPECT_TRUE(w->WeaponAnimationComponent->IsPlaying("Ready"));
    EXPECT_EQ(w->firefx->spatialBlend, 0);
}

TEST_F(WeaponSetupTest, ANonReloadingWeaponSelectedEmptyIsLoweredAtOnce) {
    WeaponBehavior* w = weapon.get();
    w->doReload = false;
    w->ammo = 0;
    // Lowered beforehand, so only InitializeWeapon can have raised it.
    motor->hideWeapon = false;
    w->InitializeWeapon();
    EXPECT_TRUE(motor->hideWeapon);
}

} // namespace
