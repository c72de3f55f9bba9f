#pragma once
// A headless game world for a benchmark: fresh objects, physics, clocks and the silent audio clock,
// a throw-away user data folder with sound on. Undone when it goes out of scope.
#include <filesystem>
#include <string>
#include <unistd.h>

#include "core/Constants.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Physics.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/UserData.h"
#include "platform/engine/World.h"
#include "platform/engine/audio/AudioMixer.h"

class BenchWorld {
public:
    explicit BenchWorld(const std::string& name)
        : dataDir_(std::filesystem::temp_directory_path() / ("longshot-bench-" + name + "-" + std::to_string(getpid()))) {
        engine::World::Get().Reset();
        engine::Physics::Reset();
        engine::Engine::ResetClocks();
        engine::AudioMixer::Reset();
        engine::FrameHooks hooks;
        engine::AudioMixer::InstallNullDevice(hooks);
        engine::Engine::SetHooks(hooks);
        engine::UserData::SetDataDir(dataDir_);
        engine::PlayerPrefs::SetInt(game::Constants::soundPref, 1);
    }
    ~BenchWorld() {
        engine::Engine::SetHooks({});
        engine::World::Get().Reset();
        engine::PlayerPrefs::DeleteAll();
        engine::UserData::SetDataDir({});
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
    }
    BenchWorld(const BenchWorld&) = delete;
    BenchWorld& operator=(const BenchWorld&) = delete;

private:
    std::filesystem::path dataDir_;
};
