// The game's remote values: start-up, the fetch report, and the advert gate on the simulated UTC clock.
#include "ads/RemoteValues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "TestDataDir.h"
#include "platform/engine/AutomationHooks.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Settings.h"
#include "platform/engine/Time.h"
#include "platform/engine/UserData.h"
#include "platform/sdk/RemoteConfig.h"

using game::RemoteValues;
namespace fs = std::filesystem;

namespace {

constexpr double kUtcStart = 1'700'000'000;  // 2023-11-14T22:13:20
using Lines = std::vector<std::string>;

// Runs the game's RemoteValues on top of the real service, with simulated time and a JSON file as
// the source. Tests judge it by its log lines, the gate's answers and the values read back.
class RemoteValuesTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::UserData::SetDataDir(dir_);
        engine::Settings::Clear();
        engine::Settings::Set("remoteConfig.source", "remote.json");
        engine::Time::Reset();
        engine::Clock::SetUtcSeconds(kUtcStart);
        Fresh();
        // The fetch report comes from the worker thread.
        sink_ = engine::Debug::AddSink([this](engine::LogLevel, const std::string& line) {
            std::lock_guard lock(mutex_);
            // Everything else is dropped, so tests can compare the collected list as a whole,
            // order included.
            if (line.starts_with("RemoteConfig::")) lines_.push_back(line);
        });
    }
    void TearDown() override {
        // Some tests end with a fetch still pending. Resetting the service first abandons it, so
        // no report can start after the game object is reset and the sink removed.
        sdk::RemoteConfig::Reset();
        RemoteValues::Reset();
        engine::Debug::RemoveSink(sink_);
        engine::Settings::Clear();
        engine::UserData::SetDataDir({});
        engine::Clock::Reset();
        engine::Time::Reset();
    }
    // Puts the service and the game object back to their start within a test. Clock, settings and
    // source file are left alone, so a loop over cases must set those itself.
    static void Fresh() {
        sdk::RemoteConfig::Reset();
        sdk::RemoteConfig::RegisterAutomation();
        RemoteValues::Reset();
    }
    void WriteSource(const std::string& text) { std::ofstream(dir_ / "remote.json", std::ios::trunc) << text; }
    static void SetRemote(const std::string& name, const std::string& value) {
        const auto* hook = engine::AutomationHooks::FindValue(name);
        ASSERT_NE(hook, nullptr);
        std::string err;
        ASSERT_TRUE(hook->set(name, value, err)) << err;
    }
    /// Real time (and with it the UTC clock) at `seconds` after the start, the service pumped.
    static void At(double seconds) {
        // An absolute time, not a step: At(25) after At(5) means 25 s from the start.
        engine::Time::realtimeAsDouble = seconds;
        sdk::RemoteConfig::Pump();
    }
    // Empties the list while returning it, so each call gives only the lines since the previous
    // one. A bare call discards them.
    Lines Take() {
        std::lock_guard lock(mutex_);
        return std::exchange(lines_, {});
    }

    testdata::TestDataDir dir_{"remotevalues"};
    int sink_ = 0;
    std::mutex mutex_;
    Lines lines_;
};

TEST_F(RemoteValuesTest, TheGateOpensOnlyWhenMoreThanAdDelaySecondsHavePassed) {
    struct Request {
        double at;  // seconds after start-up
        bool opens;
    };
    struct Case {
        const char* label;
        std::vector<Request> requests;
    };
    // The wait is measured from the last opening. In the second case the gate opens at 15.5,
    // refuses at 25.5 because only 10 s have passed, and opens at 31, 15.5 s on. The times are
    // halves and quarters of a second, which a double holds exactly even when added to kUtcStart,
    // so the comparison with 15 is not blurred by rounding.
    const std::vector<Case> cases = {
        {"exactly the delay stays shut", {{15, false}, {15.5, true}}},
        {"two requests 10 s apart", {{15.5, true}, {25.5, false}, {31, true}}},
        {"a refused request does not restart the wait", {{10, false}, {15.25, true}}},
        {"each opening restarts the wait", {{16, true}, {31, false}, {31.5, true}, {46.5, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Fresh();
        // Must come before iniliaze, which takes the gate's start from the current time.
        engine::Time::realtimeAsDouble = 0;
        RemoteValues::Instance().iniliaze();
        for (const Request& r : c.requests) {
            // Time moves without a pump, so the fetch never ends here and the default delay of 15
            // stays in force.
            engine::Time::realtimeAsDouble = r.at;
            EXPECT_EQ(RemoteValues::isDealayCompleteForAds(), r.opens) << "at " << r.at;
        }
    }

    Take();
    engine::Time::realtimeAsDouble = 100;
    RemoteValues::setTime1ForAds();
    engine::Time::realtimeAsDouble = 115.5;
    EXPECT_TRUE(RemoteValues::isDealayCompleteForAds());
    // The delay is looked up twice across these two calls, before and after the elapsed time is
    // logged, so adding or dropping a lookup changes this list.
    EXPECT_EQ(Take(), (Lines{
                          "RemoteConfig::Getting Remote Value for Key: AdDelay Value:15",
                          "RemoteConfig::Value for Ad Delay is:15",
                          "RemoteConfig::Value for SecondsPassed is: 15.5",
                          "RemoteConfig::Getting Remote Value for Key: AdDelay Value:15",
                      }));
}

TEST_F(RemoteValuesTest, TheGateReadsTheFetchedDelayOnceActivated) {
    WriteSource(R"({"AdDelay": 30})");
    RemoteValues::Instance().iniliaze();
    // This pump ends the fetch, and the game's own handling activates the result; the test makes
    // no activation call.
    At(sdk::RemoteConfig::kFetchDelay);
    At(25);
    // 25 s would satisfy the default delay of 15, so a shut gate shows that the fetched 30 is in
    // use.
    EXPECT_FALSE(RemoteValues::isDealayCompleteForAds());
    At(30.5);
    EXPECT_TRUE(RemoteValues::isDealayCompleteForAds());
    EXPECT_EQ(Take().back(), "RemoteConfig::Getting Remote Value for Key: AdDelay Value:30");
}

TEST_F(RemoteValuesTest, FetchReportFollowsHowTheFetchEnded) {
    struct Case {
        const char* fail;
        std::optional<std::string> source;
        Lines report;
        std::optional<double> activatedDelay;  // AdDelay read afterwards from the fetched values
    };
    // Each fetch ends 0.2 s after 22:13:20 and the printed times leave out the fraction. A missing
    // file gives the same report as a valid one, and only the value read afterwards tells them
    // apart.
    const std::vector<Case> cases = {
        {"none", R"({"AdDelay": 20})",
         {"RemoteConfig::Fetch completed successfully!",
          "RemoteConfig::Remote data loaded and ready (last fetch time 2023-11-14T22:13:20)."},
         20},
        {"none", std::nullopt,
         {"RemoteConfig::Fetch completed successfully!",
          "RemoteConfig::Remote data loaded and ready (last fetch time 2023-11-14T22:13:20)."},
         std::nullopt},
        {"throttled", R"({"AdDelay": 20})",
         {"RemoteConfig::Fetch encountered an error.", "RemoteConfig::Fetch throttled until 2023-11-14T22:14:20"},
         std::nullopt},
        {"error", R"({"AdDelay": 20})",
         {"RemoteConfig::Fetch encountered an error.", "RemoteConfig::Fetch failed for unknown reason"}, std::nullopt},
        {"none", R"({"AdDelay": )",
         {"RemoteConfig::Fetch encountered an error.", "RemoteConfig::Fetch failed for unknown reason"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fail) + (c.source ? " " + *c.source : " no file"));
        Fresh();
        // Removing a file that does not exist is not an error, so this also works for the first
        // case.
        fs::remove(dir_ / "remote.json");
        if (c.source) WriteSource(*c.source);
        SetRemote("remote.fail", c.fail);
        // Going back to 0 keeps the printed times the same for every case.
        engine::Time::realtimeAsDouble = 0;
        Take();
        RemoteValues::Instance().iniliaze();
        // Only the start is logged at this point; the report has to wait for the pump.
        EXPECT_EQ(Take(), Lines{"RemoteConfig::Fetching data..."});
        At(sdk::RemoteConfig::kFetchDelay);
        EXPECT_EQ(Take(), c.report);
        const sdk::Value delay = sdk::RemoteConfig::GetValue("AdDelay");
        EXPECT_DOUBLE_EQ(delay.DoubleValue(), c.activatedDelay.value_or(15));
        // The source is checked as well as the number, to show whether the value was fetched or
        // fell back to the default.
        EXPECT_EQ(delay.Source(), c.activatedDelay ? sdk::ValueSource::Remote : sdk::ValueSource::Default);
    }
}

TEST_F(RemoteValuesTest, ACancelledFetchIsReportedAsCancelledAndPending) {
    sdk::FetchTask task = sdk::RemoteConfig::FetchAsync(0);
    sdk::RemoteConfig::Reset();
    ASSERT_TRUE(task.IsCanceled());
    // A cancelled fetch does not run its continuation, so the test hands the task over itself.
    RemoteValues::Instance().FetchComplete(task);
    EXPECT_EQ(Take(), (Lines{"RemoteConfig::Fetch canceled.", "RemoteConfig::Latest Fetch call still pending."}));
}

TEST_F(RemoteValuesTest, InitialisingTwiceFetchesOnceAndKeepsTheGatesStart) {
    RemoteValues& values = RemoteValues::Instance();
    values.iniliaze();
    At(5);
    // A repeated start would show up as a Time1ForAds 5 s later and a second "Fetching data..."
    // line.
    values.iniliaze();
    EXPECT_DOUBLE_EQ(RemoteValues::Time1ForAds, kUtcStart);
    Lines lines = Take();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "RemoteConfig::Fetching data..."), 1);
    // The fetch had already ended by At(5), but with no source file it brought no values, so the
    // defaults still answer.
    EXPECT_EQ(sdk::RemoteConfig::GetValue("ShowAd").LongValue(), 0);
    EXPECT_EQ(sdk::RemoteConfig::GetValue("ShowAd").Source(), sdk::ValueSource::Default);
    EXPECT_EQ(RemoteValues::getRemoteValue("AdDelay").DoubleValue(), 15);
}

// The automation driver resets between runs; a fetch under way still reports into a live object.
TEST_F(RemoteValuesTest, ResetDuringAFetchLeavesTheReportSafe) {
    RemoteValues::Instance().iniliaze();
    // Only the game object is reset. The service keeps the pending fetch, and its continuation
    // still runs in the pump below.
    RemoteValues::Reset();
    EXPECT_DOUBLE_EQ(RemoteValues::Time1ForAds, 0);
    At(sdk::RemoteConfig::kFetchDelay);
    EXPECT_EQ(Take().back(), "RemoteConfig::Remote data loaded and ready (last fetch time 2023-11-14T22:13:20).");
    // The late report must not mark the reset object as initialised, or a later iniliaze could
    // take its work as done.
    EXPECT_FALSE(RemoteValues::Instance().is_initialized);
}

} // namespace
