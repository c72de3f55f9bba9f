// A level as a player plays it allocates nothing from the heap once its first seconds are over:
// events fire without copies, routines take pooled frames and recycled entries, and every list a
// steady frame fills keeps its room. Counted through the program's operator new (the counter
// replaces it for the whole test program; it only counts).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "AllocationCounter.h"
#include "EngineTestSupport.h"
#include "TestDataDir.h"
#include "app/LevelBot.h"
#include "core/Constants.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Physics.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Random.h"
#include "platform/engine/UserData.h"
#include "platform/engine/audio/AudioMixer.h"

namespace {

class Allocations : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Physics::Reset();
        engine::AudioMixer::Reset();
        engine::FrameHooks hooks;
        engine::AudioMixer::InstallNullDevice(hooks);
        engine::Engine::SetHooks(hooks);
        engine::UserData::SetDataDir(dataDir_);
        engine::Assets::ClearSceneFolders();
        engine::Assets::SetRoot(std::filesystem::path(LONGSHOT_SOURCE_DIR) / "assets");
        engine::Random::InitState(1);
        game::Constants::ResetToInitialValues();
        // With sound on, every shot, step and death plays through the mixer.
        engine::PlayerPrefs::SetInt(game::Constants::soundPref, 1);
    }
    void TearDown() override {
        engine::Engine::SetHooks({});
        EngineTest::TearDown();
        engine::Physics::Reset();
        engine::AudioMixer::Reset();
        engine::PlayerPrefs::DeleteAll();
        engine::UserData::SetDataDir({});
        engine::Assets::SetRoot({});
        game::Constants::ResetToInitialValues();
    }
    testdata::TestDataDir dataDir_{"allocations"};
};

// The busiest Mountain level won by the level bot: twenty soldiers shot, their ragdolls, the
// replacements walking in, the final-kill bullet, and the result's score counting up. Frames that
// make objects (a ragdoll, a soldier, the bullet) and the one that shows the result (saving the win,
// its analytics line, the advert) allocate as they must; every other frame after the fifth second
// allocates nothing.
TEST_F(Allocations, APlayedLevelAllocatesNothingAfterItsFirstSeconds) {
    std::string err;
    ASSERT_TRUE(app::LoadMountainLevel(14, err)) << err;
    app::LevelBot bot;
    bot.afterResult = 3;
    constexpr double dt = 1.0 / 60, warm = 5;
    double clock = 0;
    bool resultUp = false;
    long long steadyFrames = 0;
    std::string allocating;  // when, and how many
    while (!bot.finished() && clock < 120) {
        bot.BeforeFrame(dt);
        const uint64_t made = engine::World::Get().createdCount();
        const long long before = gAllocations.load();
        engine::Engine::Frame(dt);
        const long long allocations = gAllocations.load() - before;
        clock += dt;
        const bool resultAppeared = app::LevelBot::ResultShown() && !resultUp;
        resultUp = app::LevelBot::ResultShown();
        if (clock < warm || engine::World::Get().createdCount() != made || resultAppeared) continue;
        ++steadyFrames;
        if (allocations != 0 && allocating.size() < 400)
            allocating += " " + std::to_string(allocations) + " at " + std::to_string(clock) + " s;";
    }
    ASSERT_TRUE(bot.won()) << "the bot did not win the level";
    EXPECT_EQ(game::Constants::killCounter, 20);
    EXPECT_GT(steadyFrames, 1000);
    EXPECT_EQ(allocating, "") << "steady frames that allocated:" << allocating;
}

} // namespace
