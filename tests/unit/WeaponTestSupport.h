#pragma once
// The weapon rig (tests/fixtures/weapon/prefabs/rig.json) on the fixture levels of tests/fixtures/weapon:
// the main camera with its camera rig and the rifle under the weapon holder, the player with its kit
// parts switched off (so their fields are what a test sets), the object pool with impacts, shells and
// tracers, the HUD readouts, the scope image and the zoom slider. "WeaponRig" is the rig alone;
// "WeaponRange", "GamePlay" and "GamePlayDesert" put targets in front of it. The null audio device
// runs, so the audio clock advances with the frames; sound is on.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KitTestSupport.h"
#include "TestDataDir.h"
#include "core/Constants.h"
#include "input/InputControl.h"
#include "input/SmoothMouseLook.h"
#include "platform/engine/Animation.h"
#include "platform/engine/Engine.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "platform/engine/UserData.h"
#include "platform/engine/audio/AudioClip.h"
#include "platform/engine/audio/AudioMixer.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/render/Camera.h"
#include "platform/kit/AimPivot.h"
#include "platform/kit/AimRig.h"
#include "platform/kit/CameraRig.h"
#include "platform/kit/ImpactEffects.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/PlayerMotor.h"
#include "platform/kit/WeaponInventory.h"
#include "weapon/WeaponBehavior.h"

namespace weapontest {

inline const std::filesystem::path kWeaponFixtures =
    std::filesystem::path(LONGSHOT_SOURCE_DIR) / "tests/fixtures/weapon";

/// A short click, so scheduled and one-shot voices have something to play.
inline std::shared_ptr<engine::AudioClip> Click() {
    return engine::AudioClip::Create("click", std::vector<float>(2400, 0.25f), 1, 48000);
}

/// Runs a switched-off weapon's frame and late update, after the hook of the frame; created last,
/// so it runs after every other part of the rig.
class WeaponDriver : public engine::Behaviour {
    ENGINE_COMPONENT(WeaponDriver, engine::Behaviour)
public:
    engine::Ref<game::WeaponBehavior> weapon;
    std::function<void()> beforeUpdate;
    std::function<void()> afterUpdate;

    void Update() override {
        if (!weapon) return;
        if (beforeUpdate) beforeUpdate();
        weapon->Update();
        if (afterUpdate) afterUpdate();
    }
    void LateUpdate() override {
        if (weapon) weapon->LateUpdate();
    }
};  // registered in WeaponTestSupport.cpp

class WeaponTest : public kittest::KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        engine::Assets::SetRoot(kWeaponFixtures);
        engine::UserData::SetDataDir(dataDir_);
        engine::PlayerPrefs::DeleteAll();
        engine::PlayerPrefs::SetInt(game::Constants::soundPref, 1);
        engine::AudioMixer::Reset();
        engine::FrameHooks hooks;
        engine::AudioMixer::InstallNullDevice(hooks);
        engine::Engine::SetHooks(hooks);
        engine::Random::InitState(11);
    }
    void TearDown() override {
        engine::Engine::SetHooks({});
        engine::AudioMixer::Reset();
        engine::PlayerPrefs::DeleteAll();
        KitTest::TearDown();
        engine::UserData::SetDataDir({});
    }

    /// Loads a fixture scene and runs its first frame: every weapon has been set up.
    void Open(const char* scene) {
        LoadRig(scene);
        if (HasFatalFailure()) return;
        Frames(1);
        GiveSounds();
    }
    /// Loads a fixture scene with the rifle switched off before its first frame, so it is set up only
    /// by SetUpWeapon and updated only through the driver, once Drive has handed it over.
    void OpenHeld(const char* scene = "WeaponRig") {
        LoadRig(scene);
        if (HasFatalFailure()) return;
        weapon->SetEnabled(false);
        driver = Make("Driver")->AddComponent<WeaponDriver>();
        GiveSounds();
    }
    void Drive() { driver->weapon = weapon; }

    /// Runs the weapon's scene-start set-up and readies it: full clip, up (so no recovery wait), no
    /// ready wait.
    void SetUpWeapon() {
        weapon->SceneStartSetUp();
        weapon->bulletsLeft = weapon->bulletsPerClip;
        weapon->startTime = -10;
        weapon->readyTimeAmt = 0;
        weapon->sprintState = true;
        weapon->recoveryTime = -10;
    }
    /// Frames of 1/60 s with hooks run just before and just after each driven frame update.
    void Run(int frames, std::function<void()> before, std::function<void()> after = {}) {
        driver->beforeUpdate = std::move(before);
        driver->afterUpdate = std::move(after);
        Frames(frames);
        driver->beforeUpdate = {};
        driver->afterUpdate = {};
    }
    /// The motor of a player standing still, upright, on the ground.
    void StandStill() {
        kit::PlayerMotor& m = *motor;
        m.sprintActive = m.moving = m.crouched = m.prone = m.jumping = m.cancelSprint = false;
        m.hideWeapon = m.lowerGunForClimb = m.holdingObject = false;
        m.grounded = true;
        m.inputX = m.inputY = 0;
        m.fallingDistance = 0;
    }
    /// Sprinting forward: the motor's state while the sprint control is held.
    void Sprint() {
        motor->sprintActive = true;
        motor->moving = true;
        motor->inputY = 1;
    }

    static engine::GameObject* Make(const char* name, engine::GameObject* parent = nullptr) {
        engine::GameObject* g = engine::World::Get().CreateGameObject(name);
        if (parent) g->transform().SetParent(&parent->transform(), false);
        return g;
    }
    static engine::Transform& Cam() { return engine::Camera::main()->transform(); }

    /// Turns the view (and the weapon with it) toward a point.
    static void AimAt(engine::Vector3 point) { Cam().LookAt(point); }
    static void AimAt(const char* objectPath, engine::Vector3 offset = {}) {
        AimAt(engine::GameObject::Find(objectPath)->transform().position() + offset);
    }

    /// What the frame update would have decided: up, readied and recovered, cadence restarting
    /// after a pause of one interval.
    static void Ready(game::WeaponBehavior& w) {
        w.canShoot = true;
        w.recoveryTime = -16;
        w.startTime = -16;
        w.readyTimeAmt = 0;
        w.firingPauseMinimumTime = w.fireRate;
    }

    /// Fires and reports whether a shot left (one bullet spent).
    static bool Shot(game::WeaponBehavior& w) {
        const int before = w.bulletsLeft + w.ammo;
        w.Fire();
        return w.bulletsLeft + w.ammo < before;
    }

    // The parts of the rig, found once its scene is loaded.
    engine::Ref<game::WeaponBehavior> weapon;
    engine::Ref<kit::WeaponInventory> inventory;
    std::vector<engine::Ref<engine::AudioSource>> sources;  // the weapon holder's three
    engine::Ref<kit::CameraRig> cameraRig;
    engine::Ref<engine::Animation> cameraAnim, rifleAnim, meshAnim;
    engine::Ref<kit::PlayerCharacter> character;
    engine::Ref<kit::PlayerMotor> motor;
    engine::Ref<kit::AimRig> aim;
    engine::Ref<kit::AimPivot> pivot;
    engine::Ref<game::InputControl> input;
    engine::Ref<game::SmoothMouseLook> look;
    engine::Ref<kit::ImpactEffects> effects;
    engine::Ref<engine::GameObject> playerUi;
    std::shared_ptr<engine::AudioClip> noammo;
    engine::Ref<WeaponDriver> driver;

private:
    void LoadRig(const char* scene) {
        Load(scene);
        using kittest::Find;
        weapon = Find<game::WeaponBehavior>("Main Camera/Weapons/Rifle");
        ASSERT_TRUE(weapon) << scene << " has no rifle";
        inventory = Find<kit::WeaponInventory>("Main Camera/Weapons");
        sources.clear();
        for (engine::AudioSource* s : inventory->gameObject().GetComponents<engine::AudioSource>())
            sources.emplace_back(s);
        cameraRig = Find<kit::CameraRig>("Main Camera");
        cameraAnim = Find<engine::Animation>("Main Camera");
        rifleAnim = Find<engine::Animation>("Main Camera/Weapons/Rifle");
        meshAnim = Find<engine::Animation>("Main Camera/Weapons/Rifle/Model");
        character = Find<kit::PlayerCharacter>("FPS Player");
        motor = Find<kit::PlayerMotor>("FPS Player");
        aim = Find<kit::AimRig>("FPS Player");
        pivot = Find<kit::AimPivot>("FPS Player");
        input = Find<game::InputControl>("FPS Player");
        look = Find<game::SmoothMouseLook>("FPS Player");
        effects = Find<kit::ImpactEffects>("FPS Player");
        playerUi = engine::GameObject::Find("PlayerUi");
        referee_->playerUi = playerUi;
        referee_->zoomSlider = engine::GameObject::Find("HUD/ZoomSlider");
        referee_->zoomImage = engine::GameObject::Find("HUD/ZoomSliderImage");
    }
    void GiveSounds() {
        weapon->fireSnd = Click();
        weapon->meleeSnd = Click();
        weapon->noammoSnd = noammo = Click();
    }

    testdata::TestDataDir tmp_{"weapon"};
    std::filesystem::path dataDir_ = tmp_ / "data";  // not there yet: the preferences make it
};

} // namespace weapontest
