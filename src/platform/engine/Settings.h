#pragma once
// Every setting of the game: assets/settings.json, then a user settings file merged over it, then
// command-line overrides. Keys are nested with dots: GetString("links.store"). A value of another
// type than asked for reads as the default. Main thread only.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace engine {

class Settings {
public:
    /// Replaces everything with the file's object. False with err ("file:line:col: ...") when the
    /// file cannot be read or is not a JSON object; the settings are then empty.
    static bool LoadDefaults(const std::filesystem::path& file, std::string& err);
    /// Merges the file's object over the current settings (objects merge, other values replace).
    /// False with err when it cannot be read or parsed; nothing changes then, and the file is not touched.
    static bool MergeFile(const std::filesystem::path& file, std::string& err);
    /// A command-line override; creates the nested objects a dotted key needs.
    static void Set(std::string_view key, nlohmann::json value);
    static void Clear();

    static bool Has(std::string_view key);
    static std::string GetString(std::string_view key, std::string defaultValue = {});
    static double GetDouble(std::string_view key, double defaultValue = 0);
    static int GetInt(std::string_view key, int defaultValue = 0);
    static bool GetBool(std::string_view key, bool defaultValue = false);
    /// The value at key, or null.
    static const nlohmann::json* Find(std::string_view key);
    static const nlohmann::json& All();
};

} // namespace engine
