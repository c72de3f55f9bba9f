/*
 * Checks where user data is kept: the default directory worked out from HOME and XDG_DATA_HOME,
 * and the preferences file opened in a directory the caller chose. The environment and the chosen
 * directory are both shared by the whole process, so each test puts back what it changed.
 */
#include "platform/engine/UserData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "TestDataDir.h"
#include "platform/engine/PlayerPrefs.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Restores an environment variable when the test ends.
class ScopedEnv {
public:
    // A null value unsets the variable. The old value is copied because setenv may invalidate the
    // pointer from getenv; the name is kept as a bare pointer, so it must outlive this object.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    // Empty when the variable was not set before, which is different from set to an empty string.
    std::optional<std::string> old_;
};

TEST(UserData, DefaultDataDirFollowsXdg) {
    struct Case {
        const char* xdg;
        fs::path expected;
    };
    const std::vector<Case> cases = {
        {"/data/xdg", "/data/xdg/longshot"},
        {nullptr, "/home/player/.local/share/longshot"},
        {"", "/home/player/.local/share/longshot"},
        {"relative/dir", "/home/player/.local/share/longshot"}, // XDG says ignore relative paths
    };
    ScopedEnv home("HOME", "/home/player");
    for (const Case& c : cases) {
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        EXPECT_EQ(UserData::DefaultDataDir(), c.expected) << (c.xdg ? c.xdg : "(unset)");
    }
}

TEST(UserData, OpenDefaultUsesTheChosenDataDir) {
    const testdata::TestDataDir tmp("userdata");
    const fs::path dir = tmp / "data";  // not there yet: opening makes it
    UserData::SetDataDir(dir);
    ASSERT_TRUE(PlayerPrefs::OpenDefault());
    EXPECT_EQ(PlayerPrefs::FilePath(), dir / "prefs.db");
    EXPECT_TRUE(fs::exists(dir / "prefs.db"));
    // Closed before the temporary folder and the database in it are removed.
    PlayerPrefs::Close();

    // An empty path drops the choice, so DataDir falls back to the default.
    UserData::SetDataDir({});
    EXPECT_EQ(UserData::DataDir(), UserData::DefaultDataDir());
}

} // namespace
