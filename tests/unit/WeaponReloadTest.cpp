// The reload routine and the motor's sprint check, on the weapon rig: the kit parts and the weapon
// are switched off, so their fields are exactly what a test sets, and the routine is started by name
// the way the weapon starts it.
#include <cmath>
#include <string>
#include <vector>

#include "WeaponTestSupport.h"

namespace {

// Starts the weapon's reload routine by name on a prepared rig and follows rounds, sounds,
// animations and scope display through simulated time. A clip loaded whole is filled once, after
// the reload time; a clip loaded in steps takes a step at once and chains a new routine for the
// next. Further tests cover what refuses a reload, the Mountain scope toggle, and the check that
// decides whether to start one. Most tests first let 2.5 seconds pass, because a reload too soon
// after the level loads is refused.
constexpr float kReloadTime = 1.0f;
constexpr int kFramesPerSecond = 60;

class ReloadTest : public weapontest::WeaponTest {
protected:
    void SetUp() override {
        WeaponTest::SetUp();
        OpenHeld();
        weapon->SceneStartSetUp();
        // 48000 samples at 48000 Hz make one second of silence. Two separate clips are built from
        // it so that a test can tell which one the weapon chose.
        const std::vector<float> second(48000, 0.0f);
        weapon->reloadSnd = engine::AudioClip::Create("reload", second, 1, 48000);
        weapon->reloadLastSnd = engine::AudioClip::Create("reloadLast", second, 1, 48000);
        weapon->reloadTime = kReloadTime;
        // Puts the last shot far in the past, so the fire rate does not stand in the way of a
        // reload.
        weapon->shootStartTime = -16;
        scopeImage = character->zoomImage.get();
        character->zoomed = true;
        motor->sprintActive = motor->hideWeapon = motor->cancelSprint = motor->sprintReload = false;
    }

    /// Past the guard against reloads just after the level loads.
    void Settle() { Frames(150); }
    // Rounds to the nearest whole frame: 0.9 s runs 54 frames and 0.2 s runs 12.
    void Seconds(float s) { Frames(static_cast<int>(std::lround(s * kFramesPerSecond))); }

    // A step as large as the clip is what selects the whole-clip reload.
    void WholeClip(int perClip, int left, int reserve) {
        weapon->bulletsPerClip = weapon->bulletsToReload = perClip;
        weapon->bulletsLeft = left;
        weapon->ammo = reserve;
    }
    // A step smaller than the clip selects the step-loaded reload. bulletsReloaded is cleared so
    // that the chain counts from zero.
    void StepLoaded(int perClip, int perStep, int left, int reserve) {
        weapon->bulletsPerClip = perClip;
        weapon->bulletsToReload = perStep;
        weapon->bulletsLeft = left;
        weapon->ammo = reserve;
        weapon->bulletsReloaded = 0;
    }
    // The name given here is the one Running and StopCoroutine look for, so the three must stay
    // the same.
    void StartReload() { weapon->StartCoroutine("Reload", weapon->Reload()); }
    bool Running() const { return weapon->IsCoroutineRunning("Reload"); }
    /// Everything a reload shows at its start has been taken down.
    void ExpectScopeDown() const {
        EXPECT_FALSE(scopeImage->activeSelf());
        EXPECT_FALSE(referee_->zoomSlider->activeSelf());
        EXPECT_FALSE(referee_->zoomImage->activeSelf());
    }

    engine::GameObject* scopeImage = nullptr;
};

struct WholeClipCase {
    int perClip, left, reserve;
    int clipAfter, reserveAfter;
};

// The clip takes what it lacks or what the reserve holds, whichever is less. With 12 of 30 and 100
// in reserve, 18 move and 82 remain; with only 10 in reserve, the clip ends at 22.
TEST_F(ReloadTest, WholeClipFillsAfterReloadTimeFromTheReserve) {
    const std::vector<WholeClipCase> cases = {
        {30, 12, 100, 30, 82},
        {30, 12, 10, 22, 0},  // the whole reserve goes in
        {30, 0, 30, 30, 0},
    };
    Settle();
    for (const WholeClipCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.left) + " in the clip, " + std::to_string(c.reserve) + " in reserve");
        WholeClip(c.perClip, c.left, c.reserve);
        StartReload();
        EXPECT_TRUE(aim->reloading);
        EXPECT_FALSE(character->zoomed);
        EXPECT_EQ(sources[1]->clip, weapon->reloadSnd);
        EXPECT_TRUE(sources[1]->isPlaying());
        EXPECT_TRUE(meshAnim->IsPlaying("Reload"));
        EXPECT_FLOAT_EQ(meshAnim->GetState("Reload")->speed, weapon->reloadAnimSpeed);

        // Checked at 0.9 s and again at 1.1 s: no round moves before the reload time is up, and
        // then all move together.
        Seconds(kReloadTime - 0.1f);
        EXPECT_EQ(weapon->bulletsLeft, c.left);
        EXPECT_EQ(weapon->ammo, c.reserve);
        Seconds(0.2f);
        EXPECT_EQ(weapon->bulletsLeft, c.clipAfter);
        EXPECT_EQ(weapon->ammo, c.reserveAfter);
        EXPECT_FALSE(aim->reloading);
        EXPECT_FALSE(Running());
        // The reload has ended the zoom, so it is restored for the next case to show the same
        // change.
        character->zoomed = true;
    }
}

// With sound off the clip is still assigned to the source but not played, and the reload goes on
// as usual.
TEST_F(ReloadTest, WholeClipReloadIsSilentWithSoundOff) {
    engine::PlayerPrefs::SetInt(game::Constants::soundPref, 0);
    Settle();
    WholeClip(30, 12, 100);
    StartReload();
    EXPECT_EQ(sources[1]->clip, weapon->reloadSnd);
    EXPECT_FALSE(sources[1]->isPlaying());
    EXPECT_TRUE(aim->reloading);
}

struct CameraClipCase {
    int weaponNumber;
    bool pistolSprintAnim;
    const char* clip;
};

// The pistol flag wins over the number: weapon 6 plays the AK47 clip without it and the pistol
// clip with it.
TEST_F(ReloadTest, WholeClipCameraClipFollowsTheWeaponNumber) {
    const std::vector<CameraClipCase> cases = {
        {5, false, "CameraReloadAK47"},  {6, false, "CameraReloadAK47"},   {7, false, "CameraReloadAK47"},
        {4, false, "CameraReloadMP5"},   {8, false, "CameraReloadMP5"},    {0, false, "CameraReloadMP5"},
        {6, true, "CameraReloadPistol"}, {3, true, "CameraReloadPistol"},
    };
    Settle();
    for (const CameraClipCase& c : cases) {
        SCOPED_TRACE("weapon " + std::to_string(c.weaponNumber) + (c.pistolSprintAnim ? " pistol" : ""));
        // A camera clip from the case before could still be playing and would fail the check that
        // only one runs.
        cameraAnim->Stop();
        weapon->weaponNumber = c.weaponNumber;
        weapon->PistolSprintAnim = c.pistolSprintAnim;
        WholeClip(30, 12, 100);
        StartReload();
        // All four clips are checked, so a second one playing beside the expected one is caught
        // too.
        for (const char* clip : {"CameraReloadMP5", "CameraReloadAK47", "CameraReloadPistol", "CameraReloadSingle"})
            EXPECT_EQ(cameraAnim->IsPlaying(clip), std::string(clip) == c.clip) << clip;
        weapon->StopCoroutine("Reload");
        // Stopping the routine from outside skips its own ending, so the flag is cleared by hand.
        aim->reloading = false;
    }
}

// With 3 of 6 loaded, 10 in reserve and one round a step, the clip and reserve go to 4 and 9 at
// once, 5 and 8 after one second, and 6 and 7 after two.
TEST_F(ReloadTest, StepLoadedLoadsTheFirstRoundAtOnceAndEachNextAfterReloadTime) {
    Settle();
    StepLoaded(6, 1, 3, 10);
    const float start = engine::Time::time;
    StartReload();
    EXPECT_EQ(weapon->bulletsLeft, 4);
    EXPECT_EQ(weapon->ammo, 9);
    EXPECT_EQ(sources[1]->clip, weapon->reloadSnd);
    EXPECT_FLOAT_EQ(meshAnim->GetState("Reload")->speed, weapon->shellRldAnimSpeed);
    EXPECT_TRUE(cameraAnim->IsPlaying("CameraReloadSingle"));
    EXPECT_TRUE(aim->reloading);

    Seconds(kReloadTime - 0.1f);
    EXPECT_EQ(weapon->bulletsLeft, 4);
    Seconds(0.2f);
    EXPECT_EQ(weapon->bulletsLeft, 5);
    EXPECT_EQ(sources[1]->clip, weapon->reloadSnd);
    EXPECT_TRUE(aim->reloading);

    Seconds(kReloadTime);
    EXPECT_EQ(weapon->bulletsLeft, 6);
    EXPECT_EQ(weapon->ammo, 7);
    EXPECT_EQ(sources[1]->clip, weapon->reloadLastSnd);  // the third step is the last
    EXPECT_FLOAT_EQ(meshAnim->GetState("Reload")->speed, 1);
    EXPECT_FALSE(aim->reloading);
    EXPECT_EQ(weapon->bulletsReloaded, 3);
    // The last step falls two reload times after the start. The margin of one and a half frames
    // allows for waits that end on a frame boundary.
    EXPECT_NEAR(weapon->reloadLastStartTime, start + 2 * kReloadTime, 1.5f / kFramesPerSecond);
    EXPECT_TRUE(Running());  // the follow-up only waits and finds the clip full

    // The waiting follow-up is what sets bulletsReloaded back to 0; it loads nothing.
    Seconds(kReloadTime);
    EXPECT_EQ(weapon->bulletsReloaded, 0);
    EXPECT_EQ(weapon->bulletsLeft, 6);
    EXPECT_EQ(weapon->ammo, 7);
    EXPECT_FALSE(aim->reloading);
    EXPECT_FALSE(Running());
}

// The clip still has a free place after this step, but an empty reserve also makes a step the last
// one, so the closing sound plays and the chain ends at once.
TEST_F(ReloadTest, StepLoadedWithOneRoundInReserveLoadsItAsTheLastStep) {
    Settle();
    StepLoaded(6, 1, 4, 1);
    StartReload();
    EXPECT_EQ(weapon->bulletsLeft, 5);
    EXPECT_EQ(weapon->ammo, 0);
    EXPECT_EQ(sources[1]->clip, weapon->reloadLastSnd);
    EXPECT_FALSE(aim->reloading);
    EXPECT_FALSE(Running());  // the next step found the reserve empty
    Seconds(kReloadTime * 2);
    EXPECT_EQ(weapon->bulletsLeft, 5);
}

TEST_F(ReloadTest, StepLoadedFillsTheLastGapWithWhatTheClipNeeds) {
    // Two rounds a step, one place free: only that one round leaves the reserve.
    Settle();
    // The step would take 2, but 6 - 5 leaves one place, so the clip ends at 6 and the reserve at
    // 9.
    StepLoaded(6, 2, 5, 10);
    StartReload();
    EXPECT_EQ(weapon->bulletsLeft, 6);
    EXPECT_EQ(weapon->ammo, 9);
    EXPECT_EQ(sources[1]->clip, weapon->reloadLastSnd);
}

TEST_F(ReloadTest, StepOfNoRoundsIsReportedOnceInsteadOfLoopingForEver) {
    enginetest::LogCapture log;
    log.Start();
    Settle();
    StepLoaded(6, 0, 3, 10);
    StartReload();
    // The second start must be refused like the first but add no second line to the log.
    StartReload();
    EXPECT_FALSE(Running());
    EXPECT_FALSE(aim->reloading);
    EXPECT_EQ(weapon->bulletsLeft, 3);
    EXPECT_EQ(weapon->ammo, 10);
    ExpectScopeDown();
    // Counts only lines that name both this weapon's path in the scene and the faulty field.
    int reports = 0;
    for (const std::string& l : log.lines)
        reports += l.find("Main Camera/Weapons/Rifle") != std::string::npos &&
                   l.find("bulletsToReload") != std::string::npos;
    EXPECT_EQ(reports, 1);
}

struct StopCase {
    const char* name;
    float levelTime;
    bool meleeActive, hideWeapon;
    int reserve;
};

TEST_F(ReloadTest, StoppedReloadOnlyTakesTheScopeDown) {
    const std::vector<StopCase> cases = {
        {"1.5 s after the level loads", 1.5f, false, false, 100},
        {"offhand melee blow", 2.5f, true, false, 100},
        {"weapon hidden", 2.5f, false, true, 100},
        {"no reserve", 2.5f, false, false, 0},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The level clock is set directly instead of running frames: 1.5 s is still inside the
        // guard, 2.5 s is past it, so the other rows are stopped by their own condition.
        engine::Time::timeSinceLevelLoad = c.levelTime;
        // The scope display is switched on first, otherwise finding it off afterwards would prove
        // nothing.
        scopeImage->SetActive(true);
        referee_->zoomSlider->SetActive(true);
        referee_->zoomImage->SetActive(true);
        character->zoomed = true;
        weapon->meleeActive = c.meleeActive;
        motor->hideWeapon = c.hideWeapon;
        WholeClip(30, 12, c.reserve);
        StartReload();
        ExpectScopeDown();
        // A refused reload hides the scope images but leaves the zoom flag alone, unlike one that
        // goes ahead.
        EXPECT_TRUE(character->zoomed);
        EXPECT_FALSE(aim->reloading);
        EXPECT_FALSE(Running());
        EXPECT_FALSE(meshAnim->IsPlaying("Reload"));
        EXPECT_EQ(weapon->bulletsLeft, 12);
        EXPECT_EQ(weapon->ammo, c.reserve);
    }
}

// A refused reload is dropped, not put off: two more seconds carry the clock past the guard, and
// the rounds still have not moved.
TEST_F(ReloadTest, ReloadRightAfterLevelLoadDoesNothingOnceTimePasses) {
    Seconds(1.5f);
    WholeClip(30, 12, 100);
    StartReload();
    ExpectScopeDown();
    Seconds(kReloadTime + 1);
    EXPECT_EQ(weapon->bulletsLeft, 12);
    EXPECT_EQ(weapon->ammo, 100);
}

struct SprintCase {
    bool sprintActive;
    float horizontal, vertical;
    bool cancelSprint, sprintReload;
    bool reloads;
};

TEST_F(ReloadTest, SprintingFlatOutBlocksAReloadTheMotorDidNotArrange) {
    const std::vector<SprintCase> cases = {
        {true, 0, 1, false, false, false},      {true, 0.8f, 0, false, false, false},
        {true, 0, -0.8f, false, false, false},  {true, 0.75f, 0.75f, false, false, true},
        {true, 0, 1, true, false, true},        {true, 0, 1, false, true, true},
        {false, 0, 1, false, false, true},
    };
    Settle();
    for (const SprintCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.horizontal) + "," + std::to_string(c.vertical) + (c.sprintActive ? " sprint" : "") +
                     (c.cancelSprint ? " cancelled" : "") + (c.sprintReload ? " arranged" : ""));
        motor->sprintActive = c.sprintActive;
        motor->cancelSprint = c.cancelSprint;
        motor->sprintReload = c.sprintReload;
        weapon->horizontal = c.horizontal;
        weapon->vertical = c.vertical;
        WholeClip(30, 12, 100);
        StartReload();
        EXPECT_EQ(aim->reloading, c.reloads);
        // Holds for blocked and running reloads alike, since the scope comes down before the
        // sprint is judged.
        ExpectScopeDown();
        weapon->StopCoroutine("Reload");
        aim->reloading = false;
    }
}

// The scope flag flips with each start of the routine, so its value tells whether an odd or even
// number of starts has happened since it was last set.
TEST_F(ReloadTest, EveryStartTogglesTheScopeSensitivityOnlyInMountain) {
    Settle();
    WholeClip(30, 12, 100);
    StartReload();
    EXPECT_TRUE(referee_->boolScopeOn);
    EXPECT_FLOAT_EQ(look->XSensitivity, 0.02f);
    EXPECT_FLOAT_EQ(look->YSensitivity, 0.02f);
    Seconds(kReloadTime + 0.1f);
    EXPECT_TRUE(referee_->boolScopeOn);  // the fill is no new start

    // A step chain 6/1/3/10 starts four routines: two at once, one after each of the next two steps.
    referee_->boolScopeOn = false;
    StepLoaded(6, 1, 3, 10);
    // The first step and its follow-up start at once and flip the flag twice, false to true to
    // false. The next two steps add one flip each, giving true and then false.
    StartReload();
    EXPECT_FALSE(referee_->boolScopeOn);
    Seconds(kReloadTime + 0.1f);
    EXPECT_TRUE(referee_->boolScopeOn);
    Seconds(kReloadTime);
    EXPECT_FALSE(referee_->boolScopeOn);
    // The last follow-up finds the clip full and starts nothing more, so the flag stays put.
    Seconds(kReloadTime);
    EXPECT_FALSE(referee_->boolScopeOn);
    EXPECT_FALSE(Running());

    game::Constants::modeSelected = "Desert";
    referee_->boolScopeOn = false;
    look->XSensitivity = look->YSensitivity = 2;
    referee_->zoomSlider->SetActive(true);
    scopeImage->SetActive(true);
    WholeClip(30, 12, 100);
    StartReload();
    EXPECT_FALSE(referee_->boolScopeOn);
    EXPECT_FLOAT_EQ(look->XSensitivity, 2);
    EXPECT_TRUE(referee_->zoomSlider->activeSelf());  // the slider belongs to Mountain
    EXPECT_FALSE(scopeImage->activeSelf());     // the scope image comes down in every mode
    EXPECT_TRUE(aim->reloading);
}

// Without the scene's UI manager there is no slider or scope toggle to reach, and the reload must
// still fill the clip: 12 + 18 = 30.
TEST_F(ReloadTest, AReloadWithoutSceneUIManagerStillRuns) {
    game::SceneUIManager::instance = nullptr;
    Settle();
    WholeClip(30, 12, 100);
    StartReload();
    EXPECT_TRUE(aim->reloading);
    Seconds(kReloadTime + 0.1f);
    EXPECT_EQ(weapon->bulletsLeft, 30);
}

struct CheckCase {
    const char* name;
    bool reloading;
    int reserve;
    bool doReload;
    int left;
    bool justShot;
    bool fireHold;
    bool starts;
};

// The first row meets all the conditions, and each refused row breaks just one of them, so a
// failure points at that condition. One round in reserve is enough to start.
TEST_F(ReloadTest, CheckForReloadStartsAReloadOnlyWhenEveryConditionHolds) {
    const std::vector<CheckCase> cases = {
        {"all hold", false, 100, true, 12, false, false, true},
        {"already reloading", true, 100, true, 12, false, false, false},
        {"no reserve", false, 0, true, 12, false, false, false},
        {"one round in reserve", false, 1, true, 12, false, false, true},
        {"weapon does not reload", false, 100, false, 12, false, false, false},
        {"clip full", false, 100, true, 30, false, false, false},
        {"shot within the fire rate", false, 100, true, 12, true, false, false},
        {"fire held", false, 100, true, 12, false, true, false},
    };
    Settle();
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Serves as a probe: a started routine takes the image down at once, so an image still
        // shown means that nothing was started.
        scopeImage->SetActive(true);
        aim->reloading = c.reloading;
        weapon->sprintReloadState = false;
        weapon->doReload = c.doReload;
        // Half a fire interval ago counts as just shot; -16 lies far outside it.
        weapon->shootStartTime = c.justShot ? engine::Time::time - weapon->fireRate / 2 : -16;
        input->fireHold = c.fireHold;
        WholeClip(30, c.left, c.reserve);

        EXPECT_EQ(weapon->CheckForReload(), c.starts);
        EXPECT_EQ(weapon->sprintReloadState, c.starts);
        EXPECT_EQ(Running(), c.starts);
        EXPECT_EQ(scopeImage->activeSelf(), !c.starts);  // a refused check starts nothing
        weapon->StopCoroutine("Reload");
    }
}

} // namespace
