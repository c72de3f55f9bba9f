/*
 * Turns requests for a scene, by name or by build index, into a change of the active scene.
 * LoadScene and LoadSceneAsync resolve the file at once and queue a Pending entry; ProcessPending
 * later picks one entry and hands it to Activate, which LoadSceneNow calls directly without
 * touching the queue. Activate builds the new objects, swaps the scenes in World and tells the
 * listeners. The queue, the build list and the listeners are shared by the static methods and have
 * no lock, so calls must not overlap across threads.
 */
#include "platform/engine/SceneManager.h"

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/engine/Assets.h"
#include "platform/engine/Debug.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"

namespace engine {

namespace {
struct Pending {
    std::string name;
    std::string file;
    // Shared with the caller of LoadSceneAsync, who watches progress through it while the entry
    // waits here.
    std::shared_ptr<AsyncOperation> op;  // null for a synchronous load
    // Number of ProcessPending calls that have advanced this entry; the progress value is computed
    // from it.
    int frames = 0;
};

std::vector<Pending> pending;
std::vector<std::string> buildList;
// Tells an empty list that was read from one not read yet, so missing build files are not looked
// up on every call.
bool buildListRead = false;
std::vector<std::pair<int, std::function<void(Scene&)>>> listeners;
int nextListener = 1;

// One build.json: {"scenes": ["Name", ...]}; names already listed are skipped.
void ReadBuildFile(const std::filesystem::path& file) {
    std::error_code ec;
    // A folder without a build.json is normal and adds nothing; the error_code form keeps a
    // failing lookup from throwing.
    if (!std::filesystem::exists(file, ec)) return;
    nlohmann::json doc;
    std::string err;
    if (!SceneLoader::ReadJson(file.string(), doc, err)) {
        Debug::LogError(err);
    } else if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array()) {
        Debug::LogError(file.string() + ": expected {\"scenes\": [\"Name\", ...]}");
    } else {
        for (auto& s : doc["scenes"]) {
            if (!s.is_string()) continue;
            std::string name = s.get<std::string>();
            // The first mention fixes a scene's build index: lists [A, B] and then [B, C] give A
            // 0, B 1 and C 2.
            if (std::find(buildList.begin(), buildList.end(), name) == buildList.end()) buildList.push_back(name);
        }
    }
}

// Extra scene folders (fixtures standing in for the game's scenes) list their scenes first, as they
// are searched first for the files too; then the assets' own list.
const std::vector<std::string>& BuildList() {
    if (!buildListRead) {
        // Set before reading, so a broken build file is reported once and not retried until Reset.
        buildListRead = true;
        buildList.clear();
        for (auto& dir : Assets::SceneFolders()) ReadBuildFile(dir / "build.json");
        ReadBuildFile(Assets::Root() / "scenes" / "build.json");
    }
    return buildList;
}

void NotFound(std::string_view name) {
    Debug::LogError(Concat("Scene '", name,
                           "' couldn't be loaded because it has not been added to the build settings or does not exist"));
}

// Replaces the active scene with the one in file. Returns false with err, before World is touched,
// when reading or building fails.
bool Activate(const std::string& name, const std::string& file, std::string& err) {
    nlohmann::json doc;
    if (!SceneLoader::ReadJson(file, doc, err)) return false;
    std::vector<GameObject*> roots;
    // Build the new objects first: if the file is broken, the current scene stays as it was.
    if (!SceneLoader::BuildScene(doc, file, roots, err)) return false;
    World& world = World::Get();
    // There is no active scene to unload on the first load.
    if (Scene* old = world.activeScene()) world.UnloadScene(old);
    Scene* scene = world.NewScene(name);
    // Gives -1 for a scene whose file exists but which no build list names; such a scene still
    // loads.
    scene->buildIndex = SceneManager::BuildIndexOf(name);
    scene->path = file;
    // The scene is made active and its clock zeroed before the objects are integrated and the
    // listeners run, so listeners see the new scene and a level time of 0.
    world.SetActiveScene(scene);
    Time::timeSinceLevelLoad = 0;
    for (GameObject* r : roots) world.Integrate(r, scene);
    // Iterates over a copy, because a listener may add or remove listeners, which would invalidate
    // iterators into the shared vector. A listener removed during this round is still called once.
    auto ls = listeners;
    for (auto& [id, fn] : ls) fn(*scene);
    return true;
}
} // namespace

std::string SceneManager::FindSceneFile(std::string_view name) {
    // The name becomes part of a path, so separators and ".." are refused to keep the lookup
    // directly inside the scene folders. Any name containing ".." is refused, "a..b" included.
    if (name.empty() || name.find('/') != std::string_view::npos || name.find("..") != std::string_view::npos) return "";
    std::string fileName = std::string(name) + ".json";
    // A name the system refuses (too long for a file name) is simply no scene.
    std::error_code ec;
    // Extra folders come first, so a file there hides one of the same name in the assets.
    for (auto& dir : Assets::SceneFolders())
        if (std::filesystem::is_regular_file(dir / fileName, ec)) return (dir / fileName).string();
    auto f = Assets::Root() / "scenes" / fileName;
    return std::filesystem::is_regular_file(f, ec) ? f.string() : "";
}

int SceneManager::sceneCountInBuildSettings() { return static_cast<int>(BuildList().size()); }

std::string SceneManager::NameOfBuildIndex(int index) {
    auto& b = BuildList();
    return index >= 0 && index < static_cast<int>(b.size()) ? b[static_cast<size_t>(index)] : "";
}

int SceneManager::BuildIndexOf(std::string_view name) {
    auto& b = BuildList();
    for (size_t i = 0; i < b.size(); ++i)
        if (b[i] == name) return static_cast<int>(i);
    return -1;
}

// Only queues the change. A missing scene is reported here, at the time of the call, and leaves
// the queue as it was.
void SceneManager::LoadScene(std::string_view name) {
    std::string file = FindSceneFile(name);
    if (file.empty()) return NotFound(name);
    pending.push_back({std::string(name), file, nullptr, 0});
}

void SceneManager::LoadScene(int buildIndex) {
    // An empty name stands for an index out of range; a valid index goes on through the overload
    // that takes a name.
    std::string name = NameOfBuildIndex(buildIndex);
    if (name.empty()) {
        Debug::LogError(Concat("Scene with build index ", buildIndex, " couldn't be loaded: there are ",
                               sceneCountInBuildSettings(), " scenes in the build list"));
        return;
    }
    LoadScene(name);
}

// Does not return null: for a missing scene the operation comes back already marked failed and
// nothing is queued.
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) {
    auto op = std::make_shared<AsyncOperation>();
    std::string file = FindSceneFile(name);
    if (file.empty()) {
        NotFound(name);
        op->failed = true;
        return op;
    }
    pending.push_back({std::string(name), file, op, 0});
    return op;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    std::string name = NameOfBuildIndex(buildIndex);
    if (name.empty()) {
        Debug::LogError(Concat("Scene with build index ", buildIndex, " couldn't be loaded"));
        auto op = std::make_shared<AsyncOperation>();
        op->failed = true;
        return op;
    }
    return LoadSceneAsync(name);
}

bool SceneManager::loadPending() { return !pending.empty(); }

void SceneManager::ProcessPending() {
    if (pending.empty()) return;
    // A synchronous request wins over earlier ones; otherwise the first asynchronous load advances.
    for (size_t i = pending.size(); i-- > 0;) {
        if (pending[i].op) continue;
        // Copied first, since clear() destroys the entry. The queue is emptied before Activate so
        // that a load requested by a listener stays queued for the next call.
        Pending p = pending[i];
        pending.clear();
        std::string err;
        if (!Activate(p.name, p.file, err)) Debug::LogError(Concat("Scene '", p.name, "' could not be loaded: ", err));
        return;
    }
    Pending& p = pending.front();
    AsyncOperation& op = *p.op;
    ++p.frames;
    // With asyncFrames at 3, progress runs through about 0.3, 0.6 and 0.9. The inner max avoids a
    // division by zero, and the outer min holds the value at 0.9 however long activation is held
    // back.
    op.progress = std::min(0.9f, 0.9f * static_cast<float>(p.frames) / static_cast<float>(std::max(1, asyncFrames)));
    // A held-back entry stays at the front, so asynchronous loads queued behind it do not advance.
    if (op.progress < 0.9f || !op.allowSceneActivation) return;
    // The copy keeps the name, the file and the operation alive after erase, which leaves the
    // references p and op unfit for further use.
    Pending done = p;
    pending.erase(pending.begin());
    std::string err;
    if (!Activate(done.name, done.file, err)) {
        done.op->failed = true;
        Debug::LogError(Concat("Scene '", done.name, "' could not be loaded: ", err));
        return;
    }
    // Set after Activate returns, so listeners running inside it still see isDone as false.
    done.op->progress = 1;
    done.op->isDone = true;
}

bool SceneManager::LoadSceneNow(std::string_view name, std::string& err) {
    std::string file = FindSceneFile(name);
    if (file.empty()) {
        err = Concat("no scene named '", name, "'");
        return false;
    }
    return Activate(std::string(name), file, err);
}

Scene* SceneManager::GetActiveScene() { return World::Get().activeScene(); }

std::string SceneManager::activeSceneName() {
    Scene* s = World::Get().activeScene();
    return s ? s->name : "";
}

int SceneManager::AddSceneLoadedListener(std::function<void(Scene&)> fn) {
    // Ids start at 1 and are not reused, so removing an old id cannot hit a newer listener.
    int id = nextListener++;
    listeners.emplace_back(id, std::move(fn));
    return id;
}

void SceneManager::RemoveSceneLoadedListener(int id) {
    std::erase_if(listeners, [id](auto& p) { return p.first == id; });
}

// Listeners stay registered and the active scene stays loaded.
void SceneManager::Reset() {
    pending.clear();
    buildListRead = false;
    buildList.clear();
}

} // namespace engine
