#pragma once
// Where data files live. Asset paths in data ("prefabs/enemy.json", "audio/shot.wav") are relative
// to the assets folder.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Assets {
public:
    /// The assets folder: set by --assets, else $LONGSHOT_ASSETS, else ./assets, else the source tree's.
    static const std::filesystem::path& Root();
    static void SetRoot(std::filesystem::path root);
    /// Extra folders searched for scene files before assets/scenes (test fixtures).
    static void AddSceneFolder(std::filesystem::path dir);
    static const std::vector<std::filesystem::path>& SceneFolders();
    static void ClearSceneFolders();
    static std::filesystem::path Resolve(const std::string& assetPath) { return Root() / assetPath; }
    /// Whole file as text; nullopt with err set when it cannot be read.
    static std::optional<std::string> ReadText(const std::filesystem::path& file, std::string& err);
};

} // namespace engine
