#pragma once
// A temporary folder of a test's own, removed with everything in it when the folder object goes.
// mkdtemp makes each one fresh, so no two tests and no two test programs running at once (ctest -j)
// ever share one.
#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace testdata {

class TestDataDir {
public:
    /// `label` names the folder ("longshot-<label>-XXXXXX"), so one left behind by a crash says whose it was.
    explicit TestDataDir(std::string_view label) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / ("longshot-" + std::string(label) + "-XXXXXX")).string();
        if (!mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
        path_ = pattern;
    }
    ~TestDataDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TestDataDir(const TestDataDir&) = delete;
    TestDataDir& operator=(const TestDataDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    operator const std::filesystem::path&() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& p) const { return path_ / p; }
    /// Writes a file in the folder and returns its path.
    std::filesystem::path Write(const std::filesystem::path& name, const std::string& text) const {
        std::ofstream(path_ / name) << text;
        return path_ / name;
    }

private:
    std::filesystem::path path_;
};

} // namespace testdata
