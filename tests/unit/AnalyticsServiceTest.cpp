/*
 * Checks that each analytics event ends up in two places: a JSON line appended to analytics.jsonl
 * in the data folder, and a line on the Event trace channel. The fixture points the data folder at
 * a test directory, fixes the clock and collects trace lines and error logs through two sinks.
 * Tests send events, then read the file back and compare it with what the sinks saw. Failure is
 * covered as well: when the file cannot be opened, tracing goes on and writing resumes once the
 * folder can be made.
 */
#include "platform/sdk/Analytics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "TestDataDir.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Time.h"
#include "platform/engine/Trace.h"
#include "platform/engine/UserData.h"

using namespace sdk;
namespace fs = std::filesystem;

namespace {

// Added to the real time since start, this gives the expected "time" of an event: the fourth case,
// at 1.5 s, is stamped 1700000001.5.
constexpr double kUtcStart = 1'700'000'000;

class AnalyticsServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::UserData::SetDataDir(dir / "data");
        engine::Time::Reset();
        engine::Clock::SetUtcSeconds(kUtcStart);
        Analytics::Reset();
        traceSink = engine::Trace::AddSink([this](engine::TraceChannel channel, const std::string& line) {
            if (channel == engine::TraceChannel::Event) events.push_back(line);
        });
        logSink = engine::Debug::AddSink([this](engine::LogLevel level, const std::string& line) {
            if (level == engine::LogLevel::Error) errors.push_back(line);
        });
    }
    // The service is reset while its data folder is still set, and the sinks go before the fixture
    // they capture.
    void TearDown() override {
        Analytics::Reset();
        engine::Trace::RemoveSink(traceSink);
        engine::Debug::RemoveSink(logSink);
        engine::UserData::SetDataDir({});
        engine::Clock::Reset();
        engine::Time::Reset();
    }

    std::vector<nlohmann::json> ReadLines() const {
        std::vector<nlohmann::json> out;
        std::ifstream in(dir / "data" / "analytics.jsonl");
        for (std::string line; std::getline(in, line);) {
            // A malformed line fails the test and is then skipped, since parse would throw on it
            // and hide the remaining checks.
            EXPECT_TRUE(nlohmann::json::accept(line)) << line;
            if (nlohmann::json::accept(line)) out.push_back(nlohmann::json::parse(line));
        }
        return out;
    }

    testdata::TestDataDir dir{"analytics"};
    int traceSink = 0, logSink = 0;
    std::vector<std::string> events, errors;
};

TEST_F(AnalyticsServiceTest, EachEventIsOneJsonLineAndOneTraceLine) {
    struct Case {
        std::function<void()> send;
        std::string trace;
        nlohmann::json params;
    };
    const std::vector<Case> cases = {
        {[] { Analytics::LogEvent("level_started_3"); }, "level_started_3", nlohmann::json::object()},
        {[] { Analytics::LogEvent("item_updrade", "Sniper", "Scope \"x4\""); }, "item_updrade Sniper=Scope \"x4\"",
         {{"Sniper", "Scope \"x4\""}}},
        {[] { Analytics::LogEvent("earn_virtual_currency", "coins", 250LL); }, "earn_virtual_currency coins=250",
         {{"coins", 250}}},
        {[] { Analytics::LogEvent(""); }, "", nlohmann::json::object()},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        engine::Time::realtimeAsDouble = static_cast<double>(i) * 0.5;
        cases[i].send();
    }

    auto lines = ReadLines();
    ASSERT_EQ(lines.size(), cases.size());
    ASSERT_EQ(events.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].trace);
        EXPECT_EQ(events[i], cases[i].trace);
        // The name is the trace up to its first space. Without a space find returns npos and
        // substr keeps the whole text, which also covers the empty name.
        const std::string name = cases[i].trace.substr(0, cases[i].trace.find(' '));
        EXPECT_EQ(lines[i]["event"], name);
        EXPECT_EQ(lines[i]["params"], cases[i].params);
        EXPECT_DOUBLE_EQ(lines[i]["time"].get<double>(), kUtcStart + static_cast<double>(i) * 0.5);
    }
    EXPECT_TRUE(errors.empty());

    // Reopening appends rather than truncates.
    Analytics::Reset();
    Analytics::LogEvent("menu_exit");
    EXPECT_EQ(ReadLines().size(), cases.size() + 1);
}

TEST_F(AnalyticsServiceTest, AnUnwritableLogIsReportedOnceAndEventsStillTrace) {
    fs::create_directories(dir);
    // A plain file named "data" stands where the folder belongs, so the log cannot be created
    // beneath it.
    std::ofstream(dir / "data") << "a file where the data folder should be";

    Analytics::LogEvent("first");
    Analytics::LogEvent("second", "n", 2LL);
    // Two events failed but just one error is logged, and both still reached the trace.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("analytics.jsonl"), std::string::npos) << errors[0];
    EXPECT_EQ(events, (std::vector<std::string>{"first", "second n=2"}));

    // Once the folder can be made, the next event is written.
    fs::remove(dir / "data");
    Analytics::LogEvent("third");
    auto lines = ReadLines();
    // One line, not three: events sent while the log could not be written are not kept for later.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["event"], "third");
}

} // namespace
