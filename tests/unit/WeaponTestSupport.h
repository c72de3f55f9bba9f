#pragma once
// The weapon on a fixture level (tests/fixtures/weapon): the main camera with its camera rig and the
// rifle under the weapon holder, the player with its kit parts switched off (so their fields are
// what a test sets), the object pool with impacts, shells and tracers, the HUD readouts, and the
// targets of the scene. The null audio device runs, so the audio clock advances with the frames;
// sound is on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "KitTestSupport.h"
#include "core/Constants.h"
#include "input/SmoothMouseLook.h"
#include "platform/engine/Engine.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "platform/engine/UserData.h"
#include "platform/engine/audio/AudioClip.h"
#include "platform/engine/audio/AudioMixer.h"
#include "platform/engine/render/Camera.h"
#include "platform/kit/AimRig.h"
#include "platform/kit/CameraRig.h"
#include "platform/kit/ImpactEffects.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/PlayerMotor.h"
#include "platform/kit/WeaponInventory.h"
#include "platform/kit/NpcBrain.h"
#include "weapon/BulletMover.h"
#include "weapon/WeaponBehavior.h"

namespace weapontest {

inline const std::filesystem::path kWeaponFixtures =
    std::filesystem::path(LONGSHOT_SOURCE_DIR) / "tests/fixtures/weapon";

/// A short click, so scheduled and one-shot voices have something to play.
inline std::shared_ptr<engine::AudioClip> Click() {
    return engine::AudioClip::Create("click", std::vector<float>(2400, 0.25f), 1, 48000);
}

class WeaponTest : public kittest::KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        engine::Assets::SetRoot(kWeaponFixtures);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dataDir_ = std::filesystem::temp_directory_path() /
                   ("longshot-weapon-" + std::to_string(getpid()) + "-" + info->test_suite_name() + "-" + info->name());
        std::filesystem::remove_all(dataDir_);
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
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
    }

    /// Loads a fixture scene and runs its first frame: every weapon has been set up.
    void Open(const char* scene) {
        Load(scene);
        Frames(1);
        playerUi_ = engine::GameObject::Find("PlayerUi");
        referee_->playerUi = playerUi_;
        ASSERT_NE(Weapon(), nullptr);
        Weapon()->fireSnd = Click();
        Weapon()->meleeSnd = Click();
        Weapon()->noammoSnd = Click();
    }

    static game::WeaponBehavior* Weapon() { return kittest::Find<game::WeaponBehavior>("Main Camera/Weapons/Rifle"); }
    static engine::Transform& Cam() { return engine::Camera::main()->transform(); }
    static kit::PlayerMotor* Motor() { return kittest::Find<kit::PlayerMotor>("FPS Player"); }
    static kit::PlayerCharacter* Player() { return kittest::Find<kit::PlayerCharacter>("FPS Player"); }
    static kit::AimRig* Aim() { return kittest::Find<kit::AimRig>("FPS Player"); }
    static kit::CameraRig* Rig() { return kittest::Find<kit::CameraRig>("Main Camera"); }
    static game::SmoothMouseLook* Look() { return kittest::Find<game::SmoothMouseLook>("FPS Player"); }
    static kit::ImpactEffects* Effects() { return kittest::Find<kit::ImpactEffects>("FPS Player"); }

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

    engine::Ref<engine::GameObject> playerUi_;
    std::filesystem::path dataDir_;
};

} // namespace weapontest
