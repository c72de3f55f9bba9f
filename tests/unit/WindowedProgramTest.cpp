// The program's choice between the window and the headless demo, run as the real binary.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "TestDataDir.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string out, err;
};

// Runs the program with env (assignments for `env`) in front; the demo's data goes to a temp folder.
Outcome Longshot(const std::string& env) {
    const char* binary = std::getenv("LONGSHOT_BINARY");
#ifdef LONGSHOT_BINARY_PATH
    if (!binary) binary = LONGSHOT_BINARY_PATH;
#endif
    Outcome r;
    if (!binary || !fs::exists(binary)) return r;
    const testdata::TestDataDir dir("program");
    const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY " + env + " " + binary + " --data-dir " +
                            (dir / "data").string() + " --assets " + LONGSHOT_SOURCE_DIR + "/assets >" +
                            (dir / "out").string() + " 2>" + (dir / "err").string() + " </dev/null";
    const int status = std::system(cmd.c_str());
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    auto read = [](const fs::path& p) {
        std::ifstream in(p);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    r.out = read(dir / "out");
    r.err = read(dir / "err");
    return r;
}

TEST(Program, WithoutADisplayItRunsTheHeadlessDemo) {
    Outcome r = Longshot("");
    if (r.status < 0) GTEST_SKIP() << "LONGSHOT_BINARY is not set";
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("scene: GamePlay"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" passed, 0 failed"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "") << "no window was tried";
}

TEST(Program, ADisplayThatCannotBeOpenedFallsBackToTheDemoWithOneLine) {
    // The failed X connection's allocations belong to the system libraries SDL loads, not to us.
    Outcome r = Longshot("DISPLAY=:no-such-display ASAN_OPTIONS=detect_leaks=0");
    if (r.status < 0) GTEST_SKIP() << "LONGSHOT_BINARY is not set";
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find(" passed, 0 failed"), std::string::npos) << r.out;
    ASSERT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find("running the headless demo"), std::string::npos) << r.err;
}

} // namespace
