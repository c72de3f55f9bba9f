// The player rig around the weapons: the weapon choice at scene start, the selection routine and
// cycling, the scope raised by the player character with the zoom slider, the see-through copy of
// scene configuration 0, the aim rig's field of view and sensitivity, the sprint reload, the camera
// kick return and the ammo readout.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "core/Constants.h"
#include "input/InputControl.h"
#include "input/SmoothMouseLook.h"
#include "mission/SceneUIManager.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Transform.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "platform/kit/AimRig.h"
#include "platform/kit/AmmoReadout.h"
#include "platform/kit/CameraRig.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/PlayerMotor.h"
#include "platform/kit/WeaponInventory.h"
#include "weapon/WeaponBehavior.h"

using namespace engine;
using game::Constants;

namespace {

const std::filesystem::path kRigFixtures = std::filesystem::path(LONGSHOT_SOURCE_DIR) / "tests/fixtures/rig";

// Fixture for the tests of the player rig. The pointers below are filled by Load and belong to the
// scene loaded last, so a test that loops over cases calls Load in each round and takes everything
// afresh. Load itself runs no frame: whatever a test writes between Load and its first Frames call
// is in place when the rig starts.
class KitRig : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Physics::Reset();
        Constants::ResetToInitialValues();
        Assets::SetRoot(kRigFixtures);
        Assets::ClearSceneFolders();
        log.Start();
    }
    void TearDown() override {
        log.Stop();
        Assets::SetRoot({});
        EngineTest::TearDown();
        // Physics and Constants are static and outlive the test, so they are reset on both sides:
        // SetUp does not rely on what ran before, and nothing set here reaches a later suite.
        Physics::Reset();
        Constants::ResetToInitialValues();
    }

    /// Loads the rig; it starts on the first frame, with the mode and rifle set beforehand.
    void Load() {
        std::string err;
        // A fatal gtest assertion needs a void function and returns from Load alone, not from the
        // test that called it. That is why Load hands its results over in members.
        ASSERT_TRUE(SceneManager::LoadSceneNow("RigWeapons", err)) << err;
        GameObject* p = GameObject::Find("Player");
        ASSERT_NE(p, nullptr);
        player = p->GetComponent<kit::PlayerCharacter>();
        motor = p->GetComponent<kit::PlayerMotor>();
        input = p->GetComponent<game::InputControl>();
        inventory = GameObject::Find("Player/View/Camera/Weapons")->GetComponent<kit::WeaponInventory>();
        aim = GameObject::Find("Player/View/Camera")->GetComponent<kit::AimRig>();
        look = GameObject::Find("Player/View")->GetComponent<game::SmoothMouseLook>();
        ASSERT_TRUE(player && motor && input && inventory && aim && look);
        input->SetEnabled(false);  // the test holds the controls
        // Made after the load, because loading a scene replaces the objects of the one before.
        // Each Load therefore brings its own screen, slider and rifle part.
        AddScreen();
    }
    /// A mission screen, disabled so its own scene start stays out: the slider, the scope image and
    /// the rifle skins.
    void AddScreen() {
        GameObject* g = World::Get().CreateGameObject("Screen");
        screen = g->AddComponent<game::SceneUIManager>();
        screen->SetEnabled(false);
        // The static pointer is moved to the screen of this load, so a second Load in one test
        // does not leave it on the first screen.
        game::SceneUIManager::instance = screen;
        slider = World::Get().CreateGameObject("ZoomSlider");
        // The probe writes the slider's OnEnable and OnDisable to the shared journal, which
        // SliderShown and SliderHidden count. It is added while the slider is still active, so
        // set-up can leave entries of its own; tests clear the journal before they start counting.
        auto* probe = slider->AddComponent<enginetest::Probe>();
        probe->label = "slider";
        slider->SetActive(false);
        screen->zoomSlider = slider;
        screen->zoomImage = World::Get().CreateGameObject("ZoomImage");
        screen->zoomImage->SetActive(false);
        // Four separate materials, one for each gunSelected from 0 to 3. Tests compare the
        // pointers, so an equal pointer proves which skin was put on.
        for (int i = 0; i < 4; ++i) screen->sniperMat.push_back(std::make_shared<Material>());
        GameObject* part = World::Get().CreateGameObject("RiflePart");
        part->AddComponent<MeshRenderer>();
        screen->sniperParts.emplace_back(part);
    }
    std::shared_ptr<Material> RiflePartMaterial() {
        return GameObject::Find("RiflePart")->GetComponent<MeshRenderer>()->sharedMaterial();
    }
    // Takes a position in weaponOrder, not a weapon number. A position outside the list throws
    // from at(), and an entry of another weapon class comes back as null.
    game::WeaponBehavior* Weapon(int position) {
        return dynamic_cast<game::WeaponBehavior*>(inventory->weaponOrder.at(static_cast<size_t>(position)).get());
    }
    // Gives the weapon number of the current weapon, or -1 when nothing is selected, so a
    // comparison with an expected number fails cleanly instead of dereferencing null.
    int CurrentNumber() {
        kit::Weapon* w = inventory->CurrentWeapon();
        return w ? w->weaponNumber : -1;
    }
    /// Keeps the weapons' own frame logic out of tests of the rig alone.
    void QuietWeapons() {
        // Disables the components only. The weapon objects keep their active state and the
        // inventory keeps its current weapon, so selection and zoom can still be tested.
        for (auto& w : inventory->weaponOrder) w->SetEnabled(false);
    }
    int LogLines(const std::string& fragment) const {
        int n = 0;
        // Each comparison adds 0 or 1, so this counts matching lines; a fragment found twice in
        // one line counts once.
        for (const std::string& l : log.lines) n += l.find(fragment) != std::string::npos;
        return n;
    }
    // Both counts run from the last time the journal was cleared, not from the last Load.
    static int SliderShown() { return static_cast<int>(Entries("slider:OnEnable").size()); }
    static int SliderHidden() { return static_cast<int>(Entries("slider:OnDisable").size()); }

    kit::PlayerCharacter* player = nullptr;
    kit::PlayerMotor* motor = nullptr;
    game::InputControl* input = nullptr;
    kit::WeaponInventory* inventory = nullptr;
    kit::AimRig* aim = nullptr;
    game::SmoothMouseLook* look = nullptr;
    Ref<game::SceneUIManager> screen;
    GameObject* slider = nullptr;
    enginetest::LogCapture log;
};

// ---- the weapon choice at scene start ----------------------------------------------------------

TEST_F(KitRig, SceneStartChoosesTheWeaponByMode) {
    struct Case {
        const char* mode;
        int gunSelected;
        int selectedNumber;
        std::vector<int> owned;  // positions in weaponOrder
        bool skin;
    };
    // In Mountain the weapon out is number 1 whatever the rifle, and gunSelected picks the skin:
    // rifle 2 gives weapon 1 with sniperMat[2]. Rifle 3 also adds position 3 to the owned ones. In
    // the other modes gunSelected is the weapon number itself, that weapon alone is owned, and the
    // rifle part keeps its material.
    const Case cases[] = {
        {"Mountain", 2, 1, {0, 1, 2}, true},
        {"Mountain", 0, 1, {0, 1, 2}, true},
        {"Mountain", 3, 1, {0, 1, 2, 3}, true},
        {"Desert", 2, 2, {2}, false},
        {"Desert", 0, 0, {0}, false},
        {"Zombie", 3, 3, {3}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " rifle " + std::to_string(c.gunSelected));
        Constants::modeSelected = c.mode;
        Constants::gunSelected = c.gunSelected;
        // Starts at the opposite of the expected value, so the false checked below must have been
        // written by the load or the first frame.
        Constants::transparent = true;
        Load();
        // Drops the lines of earlier cases and of the load, so the count of one below speaks for
        // this case's first frame.
        log.lines.clear();
        // Read before the first frame, while the new rifle part still has its own material. The
        // modes without a skin must leave exactly this pointer in place.
        const std::shared_ptr<Material> before = RiflePartMaterial();
        Frames(1);
        EXPECT_EQ(LogLines("SELECTED GUN INDEX: " + std::to_string(c.gunSelected)), 1);
        EXPECT_EQ(CurrentNumber(), c.selectedNumber);
        EXPECT_FALSE(Constants::transparent);
        EXPECT_EQ(RiflePartMaterial(), c.skin ? screen->sniperMat[static_cast<size_t>(c.gunSelected)] : before);
        for (int i = 0; i < 4; ++i) {
            const bool owned = std::find(c.owned.begin(), c.owned.end(), i) != c.owned.end();
            EXPECT_EQ(Weapon(i)->haveWeapon, owned) << "position " << i;
            // Set up once, active or not; only the chosen one is out.
            EXPECT_EQ(Weapon(i)->shootStartTime, -1) << "position " << i;
            EXPECT_EQ(Weapon(i)->gameObject().activeSelf(), Weapon(i)->weaponNumber == c.selectedNumber)
                << "position " << i;
        }
        // A frame is 1/60 s, so 30 frames are 0.5 s, longer than a whole switch of 24 frames.
        Frames(30);
        EXPECT_FALSE(inventory->switching);
    }
}

TEST_F(KitRig, ARifleNumberWithNoWeaponIsReportedAndNothingIsSelected) {
    Constants::modeSelected = "Desert";
    Constants::gunSelected = 7;
    Load();
    Frames(30);
    EXPECT_EQ(inventory->CurrentWeapon(), nullptr);
    EXPECT_FALSE(inventory->switching);
    // The log is not cleared here, so a count of one after 30 frames also shows that the report is
    // not repeated every frame.
    EXPECT_EQ(LogLines("no weapon has weapon number 7"), 1);
    EXPECT_EQ(LogLines("no weapon at position 7"), 1);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(Weapon(i)->gameObject().activeSelf());
}

// ---- selection and cycling ---------------------------------------------------------------------

TEST_F(KitRig, SelectionLowersTheOldWeaponThenInitialisesTheNewOneWhileSwitching) {
    Constants::modeSelected = "Desert";
    Constants::gunSelected = 0;
    Load();
    Frames(150);  // past the first 2 s, when a selection plays the ready clip
    game::WeaponBehavior* old = Weapon(0);
    game::WeaponBehavior* next = Weapon(2);
    // Set by hand to stand for a weapon caught in the middle of its pull; the selection has to
    // clear both values without waiting for the lowering to end.
    old->pullAnimState = true;
    old->fireHoldMult = 0.5f;
    // A marker no real start time can equal. 150 frames are 2.5 s, and the new weapon comes out
    // about 12 frames later, so a stamp above 2.5 can only come from this switch.
    next->startTime = -5;
    // Desert with rifle 0 owns position 0 alone, yet weapon 2 can be selected directly:
    // SelectWeapon does not ask for haveWeapon, whereas cycling does.
    inventory->SelectWeapon(2);
    EXPECT_TRUE(inventory->switching);
    EXPECT_FALSE(old->pullAnimState);  // the pull is abandoned at once
    EXPECT_EQ(old->fireHoldMult, 0);
    // 6 frames are 0.1 s, and the lowering takes 12 frames or 0.2 s, so the old weapon must still
    // be the one that is out.
    Frames(6);  // within the lowering half
    EXPECT_TRUE(old->gameObject().activeSelf());
    EXPECT_FALSE(next->gameObject().activeSelf());
    Frames(9);  // 0.25 s: past switchTime / 2
    EXPECT_TRUE(inventory->switching);
    EXPECT_FALSE(old->gameObject().activeSelf());
    EXPECT_TRUE(next->gameObject().activeSelf());
    // InitializeWeapon went past its switching check: it stamped the start of the weapon.
    EXPECT_GT(next->startTime, 2.5f);
    EXPECT_EQ(CurrentNumber(), 2);
    Frames(15);
    EXPECT_FALSE(inventory->switching);
    EXPECT_NEAR(next->transform().localPosition().y, -0.2f, 1e-4f);  // back at rest
}

TEST_F(KitRig, AChoiceMadeMidSwitchEndsOnTheLatestWeaponWithOneOut) {
    Constants::modeSelected = "Desert";
    Constants::gunSelected = 0;
    Load();
    Frames(40);
    struct Case {
        const char* what;
        int framesBeforeSecond;  // into the first switch: lowering ends after 12
    };
    for (const Case c : {Case{"while lowering", 5}, Case{"while raising", 16}}) {
        // Puts both rounds on the same footing. In the first, weapon 0 is already out and the call
        // changes nothing; in the second, it undoes the weapon 1 the first round ended on.
        inventory->SelectWeapon(0);
        Frames(40);
        inventory->SelectWeapon(2);
        Frames(c.framesBeforeSecond);
        inventory->SelectWeapon(1);
        inventory->SelectWeapon(1);  // the same choice again changes nothing
        // Leaves room for the rest of the first switch and a full second one: at worst 24 - 5 + 24
        // = 43 frames, with 60 given.
        Frames(60);
        EXPECT_EQ(CurrentNumber(), 1) << c.what;
        EXPECT_FALSE(inventory->switching) << c.what;
        int out = 0;
        for (int i = 0; i < 4; ++i) out += Weapon(i)->gameObject().activeSelf();
        EXPECT_EQ(out, 1) << c.what;
        // A switch cut short must not leave its vertical offset behind, so the last weapon has to
        // reach the same rest height as after an undisturbed one.
        EXPECT_NEAR(Weapon(1)->transform().localPosition().y, -0.2f, 1e-4f) << c.what;
    }
}

TEST_F(KitRig, CyclingVisitsOwnedWeaponsThatTakePartInTurn) {
    Constants::modeSelected = "Mountain";  // owns positions 0, 1, 2; weapon 1 is out
    Constants::gunSelected = 0;
    Load();
    // With position 3 added and position 0 taken out, the ring is 1, 2, 3. Both flags are set
    // before the first frame and must survive the scene start, which hands out ownership of its
    // own.
    Weapon(3)->haveWeapon = true;
    Weapon(0)->cycleSelect = false;
    Frames(40);
    ASSERT_EQ(CurrentNumber(), 1);
    struct Step {
        const char* what;
        float wheel;  // new mouseWheel value; NAN: none
        bool next, prev;
        int expected;
    };
    const Step steps[] = {
        {"wheel up", 1, false, false, 2},
        {"same wheel value again", 1, false, false, 2},
        {"wheel back to 0", 0, false, false, 2},
        {"wheel up again", 1, false, false, 3},
        {"next wraps past the one that does not cycle", NAN, true, false, 1},
        {"previous wraps", NAN, false, true, 3},
        {"wheel down", -1, false, false, 2},
    };
    for (const Step& s : steps) {
        // The wheel is read as a change of value, so 1 followed by 1 moves once and the return to
        // 0 moves nothing. NAN leaves the old value standing, so that a button step is not mixed
        // with a wheel movement.
        if (!std::isnan(s.wheel)) input->mouseWheel = s.wheel;
        input->selectNextPress = s.next;
        input->selectPrevPress = s.prev;
        Frames(1);
        // The press lasts a single frame, so each row asks for one move; the 40 frames after it
        // outlast the 24 of a switch.
        input->selectNextPress = input->selectPrevPress = false;
        Frames(40);
        EXPECT_EQ(CurrentNumber(), s.expected) << s.what;
        EXPECT_FALSE(inventory->switching) << s.what;
    }
    Weapon(2)->haveWeapon = false;
    // Differs from the -1 left by the last step, so it counts as a new downward movement; writing
    // -1 again would do nothing.
    input->mouseWheel = -2;
    Frames(41);
    EXPECT_EQ(CurrentNumber(), 1) << "a weapon not owned is skipped";
}

// ---- the scope, the slider and the aim rig -----------------------------------------------------

TEST_F(KitRig, ZoomRaisesAndLowersTheScopeShowingTheSliderOncePerChange) {
    Load();  // Mountain: the slider follows the zoom
    Frames(1);
    QuietWeapons();
    Frames(5);
    // Forgets the slider's entries from set-up, so the counts below begin at zero.
    enginetest::Journal().clear();
    input->zoomHold = true;
    Frames(1);
    EXPECT_TRUE(player->zoomed);
    EXPECT_TRUE(slider->activeSelf());
    EXPECT_EQ(SliderShown(), 1);
    // Nothing is repeated while the state holds: a slider put away stays away.
    slider->SetActive(false);
    Frames(10);
    EXPECT_FALSE(slider->activeSelf());
    EXPECT_EQ(SliderShown(), 1);
    slider->SetActive(true);
    input->zoomHold = false;
    Frames(1);
    EXPECT_FALSE(player->zoomed);
    EXPECT_FALSE(slider->activeSelf());
    slider->SetActive(true);
    Frames(10);
    EXPECT_TRUE(slider->activeSelf());
    EXPECT_EQ(SliderShown(), 3);   // the two shown by the test, one by the raise
    EXPECT_EQ(SliderHidden(), 2);  // one by the test, one by the lowering
}

TEST_F(KitRig, TheScopeStaysDownWhenItMayNotRise) {
    struct Case {
        const char* what;
        bool reloading, canZoom, dead;
    };
    const Case cases[] = {
        {"reloading", true, true, false},
        {"weapon cannot zoom", false, false, false},
        {"player dead", false, true, true},
    };
    // Every case loads the scene again, so a flag set on the weapon, the aim rig or the player
    // does not carry over into the next case.
    for (const Case& c : cases) {
        Load();
        Frames(1);
        QuietWeapons();
        kit::Weapon* w = inventory->CurrentWeapon();
        ASSERT_NE(w, nullptr);
        w->canZoom = c.canZoom;
        aim->reloading = c.reloading;
        player->dead = c.dead;
        enginetest::Journal().clear();
        input->zoomHold = true;
        Frames(5);
        EXPECT_FALSE(player->zoomed) << c.what;
        EXPECT_EQ(SliderShown(), 0) << c.what;
        if (c.reloading) {
            aim->reloading = false;  // the reload ends with zoom still held: up it goes
            Frames(1);
            EXPECT_TRUE(player->zoomed) << c.what;
            EXPECT_EQ(SliderShown(), 1) << c.what;
        }
    }
}

TEST_F(KitRig, ConfigurationZeroCopiesTheZoomIntoTheSeeThroughViewEveryFrame) {
    struct Case {
        int configuration;
        bool follows;
    };
    for (const Case c : {Case{0, true}, Case{3, false}}) {
        Constants::levelSelected = c.configuration;
        Load();
        Frames(1);
        QuietWeapons();
        input->zoomHold = true;
        Frames(2);
        ASSERT_TRUE(player->zoomed);
        EXPECT_EQ(Constants::transparent, c.follows) << c.configuration;
        // For configuration 0 this writes false and the next frame puts true back. For
        // configuration 3 it writes true and nobody touches it. The check after it is therefore
        // true in both cases, for opposite reasons.
        Constants::transparent = !c.follows;  // another writer; configuration 0 overrides it next frame
        Frames(1);
        EXPECT_TRUE(Constants::transparent) << c.configuration;
        input->zoomHold = false;
        Frames(2);
        // Lowering the scope brings false in configuration 0, while configuration 3 still holds
        // the true written by the test.
        EXPECT_EQ(Constants::transparent, !c.follows) << c.configuration;
    }
}

TEST_F(KitRig, TheAimRigZoomsToTheWeaponsFieldOfViewAndScalesTheLook) {
    Load();  // Mountain: weapon 1, zoomFOV 20, zoomSensitivity 0.25
    Frames(1);
    QuietWeapons();
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    Frames(5);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 60);
    EXPECT_FLOAT_EQ(look->sensitivityAmt, look->sensitivity);
    input->zoomHold = true;
    // A single frame shows that the view eases: it has left 60 but not yet reached 20. The look
    // sensitivity, by contrast, takes its scaled value at once.
    Frames(1);
    EXPECT_LT(cam->fieldOfView, 60);
    EXPECT_GT(cam->fieldOfView, 20);
    EXPECT_FLOAT_EQ(look->sensitivityAmt, look->sensitivity * 0.25f);
    Frames(60);
    // EXPECT_FLOAT_EQ allows only a few units in the last place, so the easing has to arrive at
    // the target within the second, not merely come near it.
    EXPECT_FLOAT_EQ(cam->fieldOfView, 20);
    // The scope slider moves zoomFOV; the view follows.
    inventory->CurrentWeapon()->zoomFOV = 12;
    Frames(60);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 12);
    input->zoomHold = false;
    Frames(1);
    EXPECT_FLOAT_EQ(look->sensitivityAmt, look->sensitivity);
    Frames(60);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 60);
}

// ---- the sprint reload -------------------------------------------------------------------------

TEST_F(KitRig, ASprintWithAPartClipReloadsAndEndsTheSprint) {
    Constants::modeSelected = "Desert";
    Constants::gunSelected = 0;
    Load();
    Frames(150);  // a reload inside the first 2 s of the level does not run
    auto* w = dynamic_cast<game::WeaponBehavior*>(inventory->CurrentWeapon());
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->bulletsLeft, 5);
    input->sprintHold = true;
    input->moveY = 1;
    Frames(5);
    EXPECT_TRUE(motor->sprintActive) << "a full clip lets the sprint go on";
    EXPECT_FALSE(aim->reloading);
    // Taken out of the clip while the sprint is already running, so the reload has to interrupt
    // it; the five frames before showed that a full clip does not.
    w->bulletsLeft = 2;
    Frames(2);
    EXPECT_FALSE(motor->sprintActive);
    EXPECT_TRUE(motor->cancelSprint);
    EXPECT_TRUE(aim->reloading);
    EXPECT_TRUE(motor->sprintReload);
    // 70 frames are about 1.17 s, enough for the 1 s reload and the frames around it.
    Frames(70);  // reloadTime 1 s
    EXPECT_EQ(w->bulletsLeft, 5);
    EXPECT_EQ(w->ammo, 17);
    EXPECT_FALSE(aim->reloading);
    EXPECT_FALSE(motor->sprintReload);
    EXPECT_FALSE(motor->sprintActive) << "still running flat out: the cut-short sprint waits for a stop";
    // sprintHold stays true from the start of the test. Dropping moveY for two frames is the stop
    // that lets the sprint begin again, without a new press of the sprint control.
    input->moveY = 0;
    Frames(2);
    input->moveY = 1;
    Frames(2);
    EXPECT_TRUE(motor->sprintActive);
}

// ---- camera kick and ammo readout --------------------------------------------------------------

TEST_F(KitRig, AKickedCameraSettlesBackToRest) {
    Load();
    Frames(1);
    Transform& cam = Camera::main()->transform();
    // The three angles together turn the camera by just under 12 degrees. After one frame the
    // angle must lie between 0.5 and 11.8: the return has begun but does not snap to rest.
    cam.SetLocalRotation(Quaternion::Euler(-6, 2, 10));
    Frames(1);
    const float first = Quaternion::Angle(cam.localRotation(), Quaternion::identity());
    EXPECT_GT(first, 0.5f);
    EXPECT_LT(first, 11.8f);
    Frames(90);
    EXPECT_LT(Quaternion::Angle(cam.localRotation(), Quaternion::identity()), 0.01f);
}

TEST_F(KitRig, TheAmmoReadoutWritesClipAndSpareUnlessHidden) {
    Load();
    Frames(1);
    // Keeps the weapons from writing their own counts and offsets over the values the test gives
    // the readouts.
    QuietWeapons();
    auto* main = GameObject::Find("HUD/Ammo")->GetComponent<kit::AmmoReadout>();
    auto* second = GameObject::Find("HUD/Ammo/Second")->GetComponent<kit::AmmoReadout>();
    main->clipAmmo = 4;
    main->spareAmmo = 30;
    second->clipAmmo = 2;
    second->showMags = false;  // the weapon's first frame set it
    Frames(1);
    EXPECT_EQ(main->GetComponent<Text>()->text, "4 / 30");
    EXPECT_EQ(second->GetComponent<Text>()->text, "2");
    // The working offsets the weapon sets move the text from its designer position.
    main->horizontalOffsetAmt = 5;
    main->verticalOffsetAmt = -3;
    Frames(1);
    EXPECT_EQ(main->GetComponent<RectTransform>()->anchoredPosition, (Vector2{15, 17}));
    // The offsets are added to the designer position (10, 20) each time and do not pile up: 5 and
    // -3 gave (15, 17), and zero leads straight back.
    main->horizontalOffsetAmt = main->verticalOffsetAmt = 0;
    Frames(1);
    EXPECT_EQ(main->GetComponent<RectTransform>()->anchoredPosition, (Vector2{10, 20}));
    // With its Text disabled the readout stops writing, so the old string stays although the clip
    // now holds 3.
    main->GetComponent<Text>()->SetEnabled(false);
    main->clipAmmo = 3;
    Frames(1);
    EXPECT_EQ(main->GetComponent<Text>()->text, "4 / 30");
}

} // namespace
