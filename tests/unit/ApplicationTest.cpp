// Links, the package identifier and quitting: which links may open, that the system opener gets
// the link as one argument with no shell in between, and that headless runs spawn nothing.
#include "platform/engine/Application.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestDataDir.h"
#include "platform/backend/SystemOpener.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Settings.h"

using engine::Application;
namespace fs = std::filesystem;

namespace {

// Checks the Application calls against recorded effects instead of a real browser or store. Each
// test starts from a reset Application whose opener appends links to opened_ and whose log lines
// land in log_, so a test can call OpenURL and then compare both lists. The spawn test goes one
// layer lower and runs a real child process. Application, Debug, Settings and Engine are reached
// through static calls and outlive a test, so TearDown puts them back.
class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        Application::Reset();
        // The sink captures this, so its id is kept for TearDown to remove it before the fixture
        // is destroyed.
        sink_ = engine::Debug::AddSink([this](engine::LogLevel, const std::string& l) { log_.push_back(l); });
        Application::SetOpener([this](const std::string& url) { opened_.push_back(url); });
    }
    void TearDown() override {
        engine::Debug::RemoveSink(sink_);
        Application::Reset();
        engine::Settings::Clear();
        engine::Engine::ResetClocks();
    }
    std::vector<std::string> log_, opened_;
    int sink_ = 0;
};

TEST_F(ApplicationTest, OnlyWebAndStoreLinksOpen) {
    struct Case {
        const char* url;
        bool opens;
        const char* scheme;  // named in the refusal
    };
    // The scheme is matched without regard to case, so HTTPS opens. An allowed scheme is not
    // enough: a space or newline in the link refuses it, and the log line then names "https".
    const Case cases[] = {
        {"market://details?id=com.longshot.sniper", true, ""},
        {"https://longshot.example/privacy", true, ""},
        {"http://longshot.example/", true, ""},
        {"HTTPS://longshot.example/", true, ""},
        {"file:///etc/passwd", false, "\"file\""},
        {"javascript:alert(1)", false, "\"javascript\""},
        {"intent://scan#Intent;end", false, "\"intent\""},
        {"--help", false, "without a scheme"},
        {"longshot.example/page", false, "without a scheme"},
        {"", false, "without a scheme"},
        {"https://longshot.example/a b", false, "\"https\""},
        {"https://longshot.example/\n--new-window", false, "\"https\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        log_.clear();
        opened_.clear();
        // A refused row expects lastOpenedURL to be empty, so the link remembered from the row
        // before must not carry over. The recording opener is installed again after the reset.
        Application::Reset();
        Application::SetOpener([this](const std::string& url) { opened_.push_back(url); });
        EXPECT_EQ(Application::OpenURL(c.url), c.opens);
        if (c.opens) {
            EXPECT_EQ(opened_, std::vector<std::string>{c.url});
            EXPECT_EQ(Application::lastOpenedURL(), c.url);
            EXPECT_TRUE(log_.empty());
        } else {
            EXPECT_TRUE(opened_.empty());
            EXPECT_EQ(Application::lastOpenedURL(), "");
            // ASSERT rather than EXPECT, because the next line indexes log_[0].
            ASSERT_EQ(log_.size(), 1u);
            EXPECT_NE(log_[0].find(c.scheme), std::string::npos) << log_[0];
        }
    }
}

TEST_F(ApplicationTest, HeadlessRunsRememberTheLinkAndSpawnNothing) {
    // Replaces the recording opener from SetUp; with none set, OpenURL still returns true and
    // remembers the link.
    Application::SetOpener(nullptr);
    EXPECT_TRUE(Application::OpenURL("market://details?id=x"));
    EXPECT_EQ(Application::lastOpenedURL(), "market://details?id=x");
}

TEST_F(ApplicationTest, TheSpawnedProgramGetsTheTextAsOneArgumentWithoutAShell) {
    const testdata::TestDataDir dir("spawn");
    // A shell would split this at the space and run the second command.
    const std::string name = "a b;touch injected";
    std::string err;
    int pid = backend::Spawn("touch", (dir / name).string(), false, err);
    ASSERT_GT(pid, 0) << err;
    int status = 0;
    // The child runs alongside the test, so the directory is read only after it has ended.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::vector<std::string> made;
    for (auto& e : fs::directory_iterator(dir)) made.push_back(e.path().filename().string());
    EXPECT_EQ(made, std::vector<std::string>{name});
    // Through a shell, the second command would have made this file in the working directory, not
    // in dir.
    EXPECT_FALSE(fs::exists("injected"));

    // A program that cannot start is reported by Spawn itself, as -1 with its name in err, so
    // there is no child to wait for.
    EXPECT_EQ(backend::Spawn("longshot-no-such-program", "x", false, err), -1);
    EXPECT_NE(err.find("longshot-no-such-program"), std::string::npos) << err;
}

TEST_F(ApplicationTest, TheIdentifierComesFromTheSettingsAndQuitAsksTheLoopToEnd) {
    EXPECT_EQ(Application::identifier(), "");
    engine::Settings::Set("applicationIdentifier", "com.longshot.sniper");
    EXPECT_EQ(Application::identifier(), "com.longshot.sniper");
    EXPECT_FALSE(engine::Engine::quitRequested());
    // Quit only records the request and returns, which lets the test go on to read it.
    Application::Quit();
    EXPECT_TRUE(engine::Engine::quitRequested());
}

} // namespace
