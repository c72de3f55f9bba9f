// The game's analytics events: names and parameters as the reports expect them.
#include "analytics/CustomAnalytics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "TestDataDir.h"
#include "platform/engine/Trace.h"
#include "platform/engine/UserData.h"
#include "platform/sdk/Analytics.h"

using game::CustomAnalytics;
using game::LevelEventName;
namespace fs = std::filesystem;

namespace {

// Each test gets its own data directory and a listener on the Event trace channel, so a call can
// be checked twice: by the line it traces and by the record it appends to analytics.jsonl.
class CustomAnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::UserData::SetDataDir(dir_);
        sdk::Analytics::Reset();
        sink_ = engine::Trace::AddSink([this](engine::TraceChannel channel, const std::string& line) {
            if (channel == engine::TraceChannel::Event) events_.push_back(line);
        });
    }
    void TearDown() override {
        // The sink's lambda holds this fixture's address, so it has to be gone before the fixture
        // is destroyed.
        engine::Trace::RemoveSink(sink_);
        sdk::Analytics::Reset();
        engine::UserData::SetDataDir({});
    }
    std::vector<nlohmann::json> Written() const {
        std::vector<nlohmann::json> out;
        // A log that does not exist yet fails to open and gives an empty list, which is what the
        // first case counts from. A line that is not valid JSON throws and fails the test.
        std::ifstream in(dir_ / "analytics.jsonl");
        for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
        return out;
    }

    // Must stay declared before dir_, whose initialiser uses it.
    testdata::TestDataDir tmp_{"customanalytics"};
    fs::path dir_ = tmp_ / "data";  // not there yet: the log makes it
    int sink_ = 0;
    std::vector<std::string> events_;
};

TEST_F(CustomAnalyticsTest, EachCallSendsItsEventAndNothingElse) {
    struct Case {
        const char* label;
        std::function<void()> call;
        std::vector<std::string> trace;
        nlohmann::json params;  // of the one event written, when there is one
    };
    // Event names are compared exactly as spelled here, "item_updrade" included. The "spent" case
    // expects no trace and no record, so its params are never compared.
    const std::vector<Case> cases = {
        {"design", [] { CustomAnalytics::logDesignEvent("menu_play"); }, {"menu_play"}, nlohmann::json::object()},
        {"started", [] { CustomAnalytics::logLevelStarted(LevelEventName(CustomAnalytics::kLevelStarted, 0)); },
         {"level_0"}, nlohmann::json::object()},
        {"failed", [] { CustomAnalytics::logLevelFailed(LevelEventName(CustomAnalytics::kLevelFailed, 0)); },
         {"level_failed0"}, nlohmann::json::object()},
        {"completed", [] { CustomAnalytics::logLevelCompleted(LevelEventName(CustomAnalytics::kLevelCompleted, 12)); },
         {"level_complete12"}, nlohmann::json::object()},
        {"absent level text", [] { CustomAnalytics::logLevelStarted(nullptr); }, {""}, nlohmann::json::object()},
        {"earned", [] { CustomAnalytics::earn_virtual_currency("coins", 250); }, {"earn_virtual_currency coins=250"},
         {{"coins", 250}}},
        {"upgrade", [] { CustomAnalytics::upgrade_item("Sniper", "Scope x4"); }, {"item_updrade Sniper=Scope x4"},
         {{"Sniper", "Scope x4"}}},
        {"spent", [] { CustomAnalytics::spent_virtual_currency("coins", 100); }, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        events_.clear();
        // The log grows from case to case, so only the difference counts: one new record for a
        // traced event, none for "spent".
        const size_t before = Written().size();
        c.call();
        EXPECT_EQ(events_, c.trace);
        const auto written = Written();
        // Stops the test here on a mismatch, so back() below is not reached with an empty list.
        ASSERT_EQ(written.size(), before + c.trace.size());
        if (!c.trace.empty()) {
            EXPECT_EQ(written.back()["params"], c.params);  // an amount stays a number
        }
    }
}

TEST(LevelEventNames, AttachesTheLevelNumberWithoutASeparator) {
    struct Case {
        std::string_view prefix;
        int level;
        std::string name;
    };
    // The underscore in "level_0" belongs to the prefix itself; the other two prefixes end in a
    // letter, so their number follows it directly, as in "level_failed19".
    const std::vector<Case> cases = {
        {CustomAnalytics::kLevelStarted, 0, "level_0"},
        {CustomAnalytics::kLevelCompleted, 0, "level_complete0"},
        {CustomAnalytics::kLevelFailed, 0, "level_failed0"},
        {CustomAnalytics::kLevelStarted, 12, "level_12"},  // a Desert scene level reports its own index
        {CustomAnalytics::kLevelFailed, 19, "level_failed19"},
    };
    for (const Case& c : cases) EXPECT_EQ(LevelEventName(c.prefix, c.level), c.name);
}

} // namespace
