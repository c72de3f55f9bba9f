// Whole levels played twice in one process print the same bytes: nothing of one run (random
// streams, static state, pools, clocks) leaks into the next, and nothing depends on the machine.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/Automation.h"

namespace {

namespace fs = std::filesystem;

std::string Play(const fs::path& script) {
    std::ifstream in(script);
    std::stringstream text;
    text << in.rdbuf();
    app::RunOptions options;
    options.scriptDir = script.parent_path();
    std::ostringstream out;
    EXPECT_EQ(app::RunScript(text.str(), options, out), 0) << script;
    return out.str();
}

} // namespace

TEST(Determinism, AWonLevelPlayedTwicePrintsTheSameBytes) {
    const fs::path scripts = fs::path(LONGSHOT_SOURCE_DIR) / "tests/scripts";
    for (const char* name : {"playthrough_win.script", "mountain_campaign.script"}) {
        const std::string first = Play(scripts / name);
        const std::string second = Play(scripts / name);
        EXPECT_NE(first.find("level_complete"), std::string::npos) << name << ": the level was not won";
        EXPECT_EQ(first, second) << name;
    }
}
