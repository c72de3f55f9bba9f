/*
 * Drives the remote config service on simulated time: a test starts a fetch, moves real time
 * forward by hand, and calls Pump to finish the fetch once its delay has passed. Outcomes are then
 * read through Info, ActivateFetched and GetValue, with a JSON file in a test directory as the
 * remote source. Service, clock and settings are process-wide, so the fixture resets them around
 * each test. Log lines and continuations can arrive on a worker thread, hence the mutexes.
 */
#include "platform/sdk/RemoteConfig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "TestDataDir.h"
#include "platform/engine/AutomationHooks.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Settings.h"
#include "platform/engine/Time.h"
#include "platform/engine/UserData.h"

using namespace sdk;
namespace fs = std::filesystem;

namespace {

constexpr double kUtcStart = 1'700'000'000;

class RemoteConfigServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::UserData::SetDataDir(dir);
        engine::Settings::Clear();
        engine::Settings::Set("remoteConfig.source", "remote.json");
        engine::Time::Reset();
        engine::Clock::SetUtcSeconds(kUtcStart);
        // Static state survives from one test to the next, so the service starts from Reset; the
        // hooks that Set looks up are registered after it.
        RemoteConfig::Reset();
        RemoteConfig::RegisterAutomation();
        // Console lines come from the worker thread too.
        sink = engine::Debug::AddSink([this](engine::LogLevel level, const std::string& line) {
            std::lock_guard lock(logMutex);
            // Other levels are dropped, so the tests can count errors exactly.
            if (level == engine::LogLevel::Error) errors.push_back(line);
        });
    }
    void TearDown() override {
        RemoteConfig::Reset();
        // The sink captures this fixture, so it has to be removed before the fixture is destroyed.
        engine::Debug::RemoveSink(sink);
        engine::Settings::Clear();
        engine::UserData::SetDataDir({});
        engine::Clock::Reset();
        engine::Time::Reset();
    }

    // The temporary stream closes at the end of the statement, so the text is written out before a
    // fetch can read it.
    void WriteSource(const std::string& text) { std::ofstream(dir / "remote.json", std::ios::trunc) << text; }

    // A failed ASSERT returns only from this helper; the calling test records the failure and
    // carries on.
    static void Set(const std::string& name, const std::string& value) {
        const auto* hook = engine::AutomationHooks::FindValue(name);
        ASSERT_NE(hook, nullptr);
        std::string err;
        ASSERT_TRUE(hook->set(name, value, err)) << err;
    }

    /// Frames of 1/60 s of real time, pumping the service after each as the frame loop does.
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine::Time::realtimeAsDouble += 1.0 / 60;
            RemoteConfig::Pump();
        }
    }

    // Returns a copy made under the lock, so the caller can inspect it without holding the mutex.
    std::vector<std::string> Errors() {
        std::lock_guard lock(logMutex);
        return errors;
    }

    testdata::TestDataDir dir{"remote"};
    int sink = 0;
    std::mutex logMutex;
    std::vector<std::string> errors;
};

TEST_F(RemoteConfigServiceTest, FetchEndsInsidePumpOnAWorkerThreadAfterTheDelay) {
    WriteSource(R"({"AdDelay": 30})");
    // The starting values are ones a successful run must overwrite, so a continuation that never
    // ran cannot pass for one that did.
    struct Seen {
        std::mutex m;
        std::optional<std::thread::id> thread;
        FetchStatus status = FetchStatus::Pending;
        bool faulted = true;
    } seen;
    FetchTask task = RemoteConfig::FetchAsync(5 * 3600);
    task.ContinueWith([&](const FetchTask& t) {
        std::lock_guard lock(seen.m);
        seen.thread = std::this_thread::get_id();
        // Pump is waiting for this continuation, so Info must be callable here without needing
        // anything Pump still holds. It must also show the final status already.
        seen.status = RemoteConfig::Info().LastFetchStatus;
        seen.faulted = t.IsFaulted();
    });
    EXPECT_EQ(RemoteConfig::Info().LastFetchStatus, FetchStatus::Pending);

    // Just short of the 0.2 s delay, so this pump has to leave the fetch pending.
    engine::Time::realtimeAsDouble = 0.1999;
    RemoteConfig::Pump();
    EXPECT_FALSE(task.IsCompleted());
    {
        std::lock_guard lock(seen.m);
        EXPECT_FALSE(seen.thread.has_value());
    }

    // Reaching the delay exactly is enough to end the fetch.
    engine::Time::realtimeAsDouble = RemoteConfig::kFetchDelay;
    RemoteConfig::Pump();
    // No waiting here: Pump returned only after the continuation did.
    {
        std::lock_guard lock(seen.m);
        ASSERT_TRUE(seen.thread.has_value());
        EXPECT_NE(*seen.thread, std::this_thread::get_id());
        EXPECT_EQ(seen.status, FetchStatus::Success);
        EXPECT_FALSE(seen.faulted);
    }
    EXPECT_TRUE(task.IsCompleted());
    // The UTC clock moves with simulated real time, and the fetch is stamped with the time it
    // ended rather than the time it was requested.
    EXPECT_DOUBLE_EQ(RemoteConfig::Info().FetchTime, kUtcStart + RemoteConfig::kFetchDelay);

    // A continuation added after the end runs at once, on the caller's thread.
    std::optional<std::thread::id> late;
    task.ContinueWith([&](const FetchTask&) { late = std::this_thread::get_id(); });
    EXPECT_EQ(late, std::this_thread::get_id());
}

TEST_F(RemoteConfigServiceTest, OutcomeFollowsFailModeAndSourceFile) {
    struct Case {
        const char* label;
        const char* fail;
        std::optional<std::string> source;  // nullopt: no file
        FetchStatus status;
        FetchFailureReason reason;
        bool logsFileError;
    };
    // A missing file counts as a successful fetch with no values, while a file that does not parse
    // to a flat object fails and logs an error. The forced failures log no file error, as their
    // source is valid.
    const std::vector<Case> cases = {
        {"valid file", "none", R"({"AdDelay": 20, "ShowAd": "1"})", FetchStatus::Success, FetchFailureReason::None,
         false},
        {"no file", "none", std::nullopt, FetchStatus::Success, FetchFailureReason::None, false},
        {"error", "error", R"({"AdDelay": 20})", FetchStatus::Failure, FetchFailureReason::Error, false},
        {"throttled", "throttled", R"({"AdDelay": 20})", FetchStatus::Failure, FetchFailureReason::Throttled, false},
        {"broken json", "none", R"({"AdDelay": )", FetchStatus::Failure, FetchFailureReason::Error, true},
        {"not an object", "none", "[1, 2]", FetchStatus::Failure, FetchFailureReason::Error, true},
        {"nested value", "none", R"({"AdDelay": {"x": 1}})", FetchStatus::Failure, FetchFailureReason::Error, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        RemoteConfig::Reset();
        RemoteConfig::RegisterAutomation();
        {
            std::lock_guard lock(logMutex);
            errors.clear();
        }
        fs::remove(dir / "remote.json");
        if (c.source) WriteSource(*c.source);
        Set("remote.fail", c.fail);

        // Real time is not set back between cases, so the expected end comes from the current
        // clock instead of kUtcStart.
        const double utcAtEnd = engine::Clock::utcNow().secondsSinceEpoch + RemoteConfig::kFetchDelay;
        FetchTask task = RemoteConfig::FetchAsync(0);
        engine::Time::realtimeAsDouble += RemoteConfig::kFetchDelay;
        RemoteConfig::Pump();

        ConfigInfo info = RemoteConfig::Info();
        EXPECT_TRUE(task.IsCompleted());
        EXPECT_EQ(task.IsFaulted(), c.status == FetchStatus::Failure);
        EXPECT_EQ(info.LastFetchStatus, c.status);
        EXPECT_EQ(info.LastFetchFailureReason, c.reason);
        // Activation follows the fetch status alone: it returns true even when there was no file
        // and so nothing to replace.
        EXPECT_EQ(RemoteConfig::ActivateFetched(), c.status == FetchStatus::Success);
        if (c.reason == FetchFailureReason::Throttled) {
            // The throttle period is counted from the end of the fetch, not from the call that
            // started it.
            EXPECT_DOUBLE_EQ(info.ThrottledEndTime, utcAtEnd + RemoteConfig::kThrottleSeconds);
        }
        auto errs = Errors();
        if (c.logsFileError) {
            // The size is asserted, not just expected, because the next line indexes errs[0].
            ASSERT_EQ(errs.size(), 1u);
            EXPECT_NE(errs[0].find((dir / "remote.json").string()), std::string::npos) << errs[0];
        } else {
            EXPECT_TRUE(errs.empty());
        }
    }
}

TEST_F(RemoteConfigServiceTest, ActivatedValuesReplaceDefaultsAndDefaultsFillTheRest) {
    RemoteConfig::SetDefaults({{"ShowAd", 0}, {"AdDelay", 15}, {"Greeting", "hello"}});
    WriteSource(R"({"AdDelay": 30.5, "ShowAd": 0})");
    // Set before the fetch, so that the override is laid over the file's ShowAd of 0.
    Set("remote.ShowAd", "1");

    std::string value, err;
    // No fetch has been made yet, but the hook already reports the file's 30.5 and not the default
    // 15.
    ASSERT_TRUE(engine::AutomationHooks::FindValue("remote.AdDelay")->get("remote.AdDelay", value, err)) << err;
    EXPECT_EQ(value, "30.5");
    EXPECT_FALSE(engine::AutomationHooks::FindValue("remote.fail")->set("remote.fail", "sometimes", err));

    RemoteConfig::FetchAsync(5 * 3600);
    // Eleven frames come to about 0.183 s, still short of the delay.
    Frames(11);
    EXPECT_EQ(RemoteConfig::Info().LastFetchStatus, FetchStatus::Pending);
    Frames(1);  // 12 frames of 1/60 s make the 0.2 s
    // Fetched but not yet active: the defaults still answer.
    EXPECT_EQ(RemoteConfig::Info().LastFetchStatus, FetchStatus::Success);
    EXPECT_DOUBLE_EQ(RemoteConfig::GetValue("AdDelay").DoubleValue(), 15);
    EXPECT_EQ(RemoteConfig::GetValue("AdDelay").Source(), ValueSource::Default);

    EXPECT_TRUE(RemoteConfig::ActivateFetched());
    // A fetched set can be activated once; with nothing new since, the second call returns false.
    EXPECT_FALSE(RemoteConfig::ActivateFetched());

    Value delay = RemoteConfig::GetValue("AdDelay");
    EXPECT_EQ(delay.Source(), ValueSource::Remote);
    EXPECT_DOUBLE_EQ(delay.DoubleValue(), 30.5);
    EXPECT_EQ(delay.LongValue(), 30);
    EXPECT_EQ(delay.StringValue(), "30.5");
    Value show = RemoteConfig::GetValue("ShowAd");  // the driver's override beats the file
    EXPECT_EQ(show.LongValue(), 1);
    EXPECT_TRUE(show.BooleanValue());
    Value greeting = RemoteConfig::GetValue("Greeting");
    EXPECT_EQ(greeting.Source(), ValueSource::Default);
    EXPECT_EQ(greeting.StringValue(), "hello");
    // A key with neither a default nor a fetched value is no error: it gives a Static value that
    // reads as zero and false.
    Value missing = RemoteConfig::GetValue("Nothing");
    EXPECT_EQ(missing.Source(), ValueSource::Static);
    EXPECT_EQ(missing.DoubleValue(), 0);
    EXPECT_FALSE(missing.BooleanValue());
}

TEST_F(RemoteConfigServiceTest, ValuesConvertFromTheirText) {
    struct Case {
        Value value;
        double asDouble;
        long long asLong;
        bool asBool;
    };
    // A number must take up the whole text, so 12abc reads as 0. LongValue cuts toward zero (2.75
    // gives 2, -3.5 gives -3) and clamps 1e300 to the largest long long. The word TRUE is true as
    // a boolean although its number is 0.
    const std::vector<Case> cases = {
        {Value(15), 15, 15, true},         {Value("2.75"), 2.75, 2, true},
        {Value("-3.5"), -3.5, -3, true},   {Value("0"), 0, 0, false},
        {Value("TRUE"), 0, 0, true},       {Value("false"), 0, 0, false},
        {Value("12abc"), 0, 0, false},     {Value(""), 0, 0, false},
        {Value("1e300"), 1e300, 9223372036854775807LL, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.StringValue());
        EXPECT_DOUBLE_EQ(c.value.DoubleValue(), c.asDouble);
        EXPECT_EQ(c.value.LongValue(), c.asLong);
        EXPECT_EQ(c.value.BooleanValue(), c.asBool);
    }
}

TEST_F(RemoteConfigServiceTest, ResetAbandonsAPendingFetchWithoutRunningItsContinuation) {
    bool ran = false;
    FetchTask task = RemoteConfig::FetchAsync(0);
    task.ContinueWith([&](const FetchTask&) { ran = true; });
    RemoteConfig::Reset();
    EXPECT_TRUE(task.IsCanceled());
    // Cancelled is a state of its own here, not a form of completion.
    EXPECT_FALSE(task.IsCompleted());
    // Well past the delay, so a fetch the service still held would end in this pump and set ran.
    engine::Time::realtimeAsDouble = 1;
    RemoteConfig::Pump();
    EXPECT_FALSE(ran);
}

} // namespace
