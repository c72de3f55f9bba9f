#pragma once
// Scene changes by name or build index. A change happens at the end of the frame; a scene that
// does not exist or cannot be read is a console error and the current scene stays.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Scene;

class AsyncOperation {
public:
    float progress = 0;  // 0..1; holds at 0.9 while activation is held back
    bool isDone = false;
    bool allowSceneActivation = true;
    bool failed = false;  // the scene could not be read; the operation never completes
};

class SceneManager {
public:
    static void LoadScene(std::string_view name);
    static void LoadScene(int buildIndex);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    /// Loads at once, outside the frame loop (start-up, tests). False with err when it cannot.
    static bool LoadSceneNow(std::string_view name, std::string& err);

    static Scene* GetActiveScene();
    static std::string activeSceneName();
    /// The build list: build.json of each extra scene folder in order, then assets/scenes/build.json.
    static int sceneCountInBuildSettings();
    static std::string NameOfBuildIndex(int index);  // "" when out of range
    static int BuildIndexOf(std::string_view name);  // -1 when not listed
    /// The file a scene name loads from, or "" when there is none.
    static std::string FindSceneFile(std::string_view name);
    static bool loadPending();

    /// Called by the frame loop at the end of each frame.
    static void ProcessPending();
    /// Observers of "a scene became active" (the automation driver prints "scene: NAME").
    static int AddSceneLoadedListener(std::function<void(Scene&)> fn);
    static void RemoveSceneLoadedListener(int id);
    /// Forgets the build list and pending loads (tests).
    static void Reset();
    /// Frames an asynchronous load takes to reach 0.9.
    static inline int asyncFrames = 3;
};

} // namespace engine
