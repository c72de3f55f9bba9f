// The platform's folders only point down: no file under src/platform includes a game header, and
// each platform folder includes only the folders below it. The build refuses such includes too
// (each folder's include root holds only what it may see); this names the file when it happens.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::map<std::string, std::set<std::string>> kMaySee = {
    {"engine", {"engine"}},
    {"packages", {"engine", "packages"}},
    {"kit", {"engine", "packages", "kit"}},
    {"sdk", {"engine", "sdk"}},
    {"backend", {"engine", "packages", "sdk", "backend"}},
};

/// "file:line: includes \"x\"" for every include under root/src/platform that breaks the layering.
std::vector<std::string> Violations(const fs::path& root) {
    std::vector<std::string> out;
    const fs::path platform = root / "src" / "platform";
    const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(platform))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        const std::string folder = fs::relative(file, platform).begin()->string();
        const auto allowed = kMaySee.find(folder);
        std::ifstream in(file);
        std::string line;
        for (int n = 1; std::getline(in, line); ++n) {
            std::smatch m;
            if (!std::regex_search(line, m, include)) continue;
            const fs::path target = m[1].str();
            const std::string first = target.begin()->string();
            bool bad = false;
            if (first == "platform") {
                const std::string used = std::next(target.begin())->string();
                bad = allowed == kMaySee.end() || !allowed->second.count(used);
            } else {
                // Beside the including file is fine; a folder of the game is not.
                bad = !fs::exists(file.parent_path() / target) && fs::is_directory(root / "src" / first);
            }
            if (bad)
                out.push_back(fs::relative(file, root).string() + ":" + std::to_string(n) + ": includes \"" +
                              target.string() + "\"");
        }
    }
    return out;
}

} // namespace

TEST(Layering, NothingUnderThePlatformIncludesTheGameOrAHigherPlatformFolder) {
    const std::vector<std::string> found = Violations(LONGSHOT_SOURCE_DIR);
    std::string all;
    for (const auto& v : found) all += v + "\n";
    EXPECT_TRUE(found.empty()) << all;
}

TEST(Layering, AnIncludeThatBreaksTheLayersIsNamedByFileAndLine) {
    const fs::path fixture = fs::path(LONGSHOT_SOURCE_DIR) / "tests/fixtures/layering";
    const std::vector<std::string> expected = {
        "src/platform/engine/Fine.h:3: includes \"platform/kit/Bad.h\"",
        "src/platform/kit/Bad.cpp:4: includes \"weapon/Gun.h\"",
    };
    EXPECT_EQ(Violations(fixture), expected);
}
