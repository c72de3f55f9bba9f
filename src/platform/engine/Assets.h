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
    /// The assets folder: set by --assets, else $LONGSHOT_ASSETS, else ./assets, else the installed
    /// data folder beside the program (../share/longshot from its bin folder), else, for a program
    /// in the build tree, the source tree's. An installed program never falls back to the source
    /// tree: without its data folder the root is that folder anyway, so errors name where it belongs.
    static const std::filesystem::path& Root();
    /// Where an installed program keeps its assets: the program's folder joined with the install's
    /// data path (../share/longshot). Empty when the program's own path cannot be read.
    static std::filesystem::path InstalledRoot();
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
