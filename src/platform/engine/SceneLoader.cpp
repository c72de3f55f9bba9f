/*
 * Turns scene and prefab JSON into trees of game objects, and finds the assets folder those files
 * come from. Text is checked for depth and parsed, BuildObject makes the tree depth first, and
 * ResolveRefs then binds the references gathered in the LoadContext, once every possible target
 * exists. Prefabs are built the same way but kept as templates in a cache, and each instance in a
 * file or at run time is a CloneTree of a template or of another object. The assets root, the
 * extra scene folders, the prefab cache and the stack of prefabs being loaded are process-wide
 * statics without locks.
 */
#include "platform/engine/SceneLoader.h"

#include <cstdlib>
#include <fstream>
#include <algorithm>
#include <map>
#include <set>
#include <sstream>

#include "platform/engine/Assets.h"
#include "platform/engine/Codecs.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"

namespace engine {

using nlohmann::json;

// ---- assets folder ---------------------------------------------------------------------------

namespace {
// An empty path means no root has been chosen yet. Being local to the function, the static is
// constructed on first use, so another file's static initialiser may call this early.
std::filesystem::path& RootStore() {
    static std::filesystem::path root;
    return root;
}
std::vector<std::filesystem::path>& SceneFolderStore() {
    static std::vector<std::filesystem::path> v;
    return v;
}
} // namespace

// The build sets both: the data folder as seen from the program's folder, and the build tree.
#ifndef LONGSHOT_DATA_FROM_BIN
#define LONGSHOT_DATA_FROM_BIN "../share/longshot"
#endif

namespace {
// Gives an empty path when the link cannot be read; the callers take that as "folder unknown".
std::filesystem::path ProgramDir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

// Only a program that still sits in its build tree may read the source tree's assets: an installed
// one that did would hide a broken install.
bool InBuildTree(const std::filesystem::path& programDir) {
#ifdef LONGSHOT_BUILD_DIR
    // An unknown program folder counts as inside the build tree, as does a build path that cannot
    // be resolved, so Root() can still fall back to the source assets.
    if (programDir.empty()) return true;
    std::error_code ec;
    const auto build = std::filesystem::weakly_canonical(LONGSHOT_BUILD_DIR, ec);
    if (ec) return true;
    // Both paths are resolved first, so that symlinks do not spoil the comparison. With the build
    // tree at /b, a program in /b/bin gives "bin" and is inside, while one in /usr/bin gives
    // "../usr/bin", whose first part ".." puts it outside.
    const auto rel = std::filesystem::weakly_canonical(programDir, ec).lexically_relative(build);
    return !ec && !rel.empty() && *rel.begin() != "..";
#else
    (void)programDir;
    return true;
#endif
}
} // namespace

// With the default data path, a program in /opt/game/bin gives /opt/game/share/longshot. The ".."
// is folded as text only, so the result may name a folder that does not exist; Root() checks for
// that.
std::filesystem::path Assets::InstalledRoot() {
    const auto dir = ProgramDir();
    return dir.empty() ? dir : (dir / LONGSHOT_DATA_FROM_BIN).lexically_normal();
}

// The search runs once and its result is kept; later calls return the stored path, even if the
// environment or the working folder has changed since.
const std::filesystem::path& Assets::Root() {
    auto& root = RootStore();
    if (root.empty()) {
        // Never throws: a working folder or data folder that cannot be read is only not the root.
        std::error_code ec;
        const auto installed = InstalledRoot();
        // The first match wins. The environment variable is taken without a check that the folder
        // exists, while the working folder and the installed folder must hold "scenes". The last
        // branch is for a program outside its build tree whose data folder lacks scenes: it keeps
        // the installed path and does not turn to the source tree.
        if (const char* env = std::getenv("LONGSHOT_ASSETS"); env && *env) root = env;
        else if (std::filesystem::exists("assets/scenes", ec)) root = std::filesystem::absolute("assets", ec);
        else if (!installed.empty() && std::filesystem::exists(installed / "scenes", ec)) root = installed;
        else if (InBuildTree(ProgramDir()) || installed.empty()) root = std::filesystem::path(LONGSHOT_SOURCE_DIR) / "assets";
        else root = installed;
        // absolute() returns an empty path when it fails, and an empty root would read as "not
        // chosen" on the next call.
        if (root.empty()) root = std::filesystem::path(LONGSHOT_SOURCE_DIR) / "assets";
    }
    return root;
}
// Setting an empty path makes the next Root() search again. Root() returns a reference to this
// same store, so code holding that reference sees the new value.
void Assets::SetRoot(std::filesystem::path root) { RootStore() = std::move(root); }
void Assets::AddSceneFolder(std::filesystem::path dir) { SceneFolderStore().push_back(std::move(dir)); }
const std::vector<std::filesystem::path>& Assets::SceneFolders() { return SceneFolderStore(); }
void Assets::ClearSceneFolders() { SceneFolderStore().clear(); }

// Binary mode keeps the bytes as they are on disk, so parser offsets match the file. An empty file
// gives empty text, not nullopt; it then fails in the parser.
std::optional<std::string> Assets::ReadText(const std::filesystem::path& file, std::string& err) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        err = file.string() + ": cannot be read";
        return std::nullopt;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// ---- JSON files ------------------------------------------------------------------------------

namespace {
// "file:line:col: " of a byte offset into text.
std::string Where(const std::string& file, std::string_view text, size_t byte) {
    size_t line = 1, col = 1;
    for (size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return file + ":" + std::to_string(line) + ":" + std::to_string(col) + ": ";
}

// Where the text first opens more than `limit` arrays and objects at once; npos when it never does.
size_t TooDeepAt(std::string_view text, int limit) {
    // A plain scan, not a parser: it does not check that brackets match, and a stray closer cannot
    // take the depth below zero. With a limit of 2, "[[[" returns index 2.
    int depth = 0;
    bool inString = false, escaped = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // An escaped quote must not end the string, or brackets in the rest of the text value
            // would be counted as nesting.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return i;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return std::string_view::npos;
}
} // namespace

bool SceneLoader::ParseJson(std::string_view text, const std::string& file, json& out, std::string& err) {
    // Runs on the raw text before the parse, so a too deep tree is never built and the recursive
    // steps that follow have a bounded depth.
    if (size_t at = TooDeepAt(text, kMaxJsonDepth); at != std::string_view::npos) {
        err = Where(file, text, at) + "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        return false;
    }
    try {
        out = json::parse(text);
    } catch (const json::parse_error& e) {
        std::string what = e.what();
        // The library's message starts with its own error id and position. Where() already gives
        // the position, so only the part from "syntax error" on is kept, or the whole message if
        // that phrase is missing.
        auto pos = what.find("syntax error");
        err = Where(file, text, e.byte) + (pos == std::string::npos ? what : what.substr(pos));
        return false;
    } catch (const json::out_of_range& e) {
        // "number overflow parsing '1e309'": the library gives no offset, so find the number.
        std::string what = e.what();
        // For the message above, open and close are the quotes around 1e309, and the number is
        // what lies between. With no quotes, a single quote or nothing between them, the test
        // below fails and the library's message is passed on whole.
        const size_t open = what.find('\''), close = what.rfind('\'');
        if (open != std::string::npos && close > open + 1) {
            const std::string number = what.substr(open + 1, close - open - 1);
            const size_t at = text.find(number);
            err = (at == std::string_view::npos ? file + ": " : Where(file, text, at)) + "number out of range: " + number;
        } else {
            err = file + ": " + what;
        }
        return false;
    } catch (const json::exception& e) {
        err = file + ": " + e.what();
        return false;
    }
    return true;
}

// The name serves both as the path to open and as the label in error messages. When reading fails,
// err has already been filled by ReadText.
bool SceneLoader::ReadJson(const std::string& file, json& out, std::string& err) {
    auto text = Assets::ReadText(file, err);
    if (!text) return false;
    return ParseJson(*text, file, out, err);
}

// ---- load context ----------------------------------------------------------------------------

std::string LoadContext::Where() const {
    // Gives, for example, "level.json: object 'Enemy1': field 'EnemyAi.speed'". Empty parts are
    // left out, so the loaders must keep objectPath and field in step with what they are working
    // on.
    std::string w = file;
    if (!objectPath.empty()) w += ": object '" + objectPath + "'";
    if (!field.empty()) w += ": field '" + field + "'";
    return w;
}

namespace {
// Declared early because the prefab cache it changes is defined further down.
void MarkReferenced(const std::string& assetPath);
}

// Only reference fields ({"asset": ...}) come through here: what they load must outlive a drop of
// unused templates, since a live component may clone it at any time.
GameObject* LoadContext::LoadPrefab(const std::string& assetPath, std::string& err) {
    // The mark comes after the load because the cache entry exists only then. BuildObject calls
    // SceneLoader::LoadPrefab directly, so a template that only seeds instances stays unmarked and
    // may be dropped.
    GameObject* templ = SceneLoader::LoadPrefab(assetPath, err);
    if (templ) MarkReferenced(assetPath);
    return templ;
}

// ---- building objects ------------------------------------------------------------------------

namespace {

// A key added to the object format must be listed here too, or ApplyObjectHeader rejects any file
// that uses it.
const std::set<std::string>& ObjectKeys() {
    static const std::set<std::string> keys = {"name", "tag", "layer", "active", "position", "rotation",
                                               "scale", "components", "children", "prefab", "overrides"};
    return keys;
}

// Changes only what the JSON mentions, so a prefab instance keeps the template's values for the
// rest. A failure can leave the object half changed; BuildObject then destroys the whole tree.
bool ApplyObjectHeader(GameObject& g, const json& j, LoadContext& ctx, std::string& err) {
    for (auto it = j.begin(); it != j.end(); ++it)
        if (!ObjectKeys().count(it.key())) {
            err = ctx.Where() + ": unknown key '" + it.key() + "'";
            return false;
        }
    auto fail = [&](const char* key, const std::string& why) {
        err = ctx.Where() + ": '" + key + "': " + why;
        return false;
    };
    if (j.contains("name")) {
        if (!j["name"].is_string()) return fail("name", "expected text");
        g.name = j["name"].get<std::string>();
    }
    if (j.contains("tag")) {
        if (!j["tag"].is_string()) return fail("tag", "expected text");
        g.tag = j["tag"].get<std::string>();
    }
    if (j.contains("layer")) {
        // The range is tested as long long before the value is narrowed: 4294967301 read straight
        // into a 32-bit int would typically come out as 5 and pass as a valid layer.
        if (!j["layer"].is_number_integer() || j["layer"].get<long long>() < 0 || j["layer"].get<long long>() > 31)
            return fail("layer", "expected a whole number 0..31, got " + j["layer"].dump());
        g.layer = j["layer"].get<int>();
    }
    if (j.contains("active")) {
        if (!j["active"].is_boolean()) return fail("active", "expected true or false");
        g.SetActiveFlagForClone(j["active"].get<bool>());
    }
    std::string why;
    Transform& t = g.transform();
    if (j.contains("position")) {
        Vector3 p;
        if (!Codec<Vector3>::FromJson(p, j["position"], ctx, why)) return fail("position", why);
        t.SetLocalPosition(p);
    }
    if (j.contains("rotation")) {
        Quaternion q;
        if (!Codec<Quaternion>::FromJson(q, j["rotation"], ctx, why)) return fail("rotation", why);
        t.SetLocalRotation(q);
    }
    if (j.contains("scale")) {
        Vector3 s;
        // A single number scales all axes alike, so 2 means the same as [2, 2, 2].
        if (j["scale"].is_number()) s = Vector3::one() * j["scale"].get<float>();
        else if (!Codec<Vector3>::FromJson(s, j["scale"], ctx, why)) return fail("scale", why);
        t.SetLocalScale(s);
    }
    return true;
}

// At the outer level "type" is skipped and "fields" is opened by one recursive call with nested
// set. Inside that call every key is a field name, so {"type": "Light", "fields": {"type":
// "Directional"}} loads the Light field called "type".
bool ApplyComponentFields(Component& c, const json& cj, LoadContext& ctx, std::string& err, bool nested = false) {
    const ClassInfo& cls = c.classInfo();
    for (auto it = cj.begin(); it != cj.end(); ++it) {
        if (!nested && it.key() == "type") continue;
        // "type" names the class, so a field of that name (a light's kind) is given in "fields".
        if (!nested && it.key() == "fields") {
            if (!it.value().is_object()) {
                err = ctx.Where() + ": " + cls.name + ": 'fields' must be an object";
                return false;
            }
            if (!ApplyComponentFields(c, it.value(), ctx, err, true)) return false;
            continue;
        }
        // Set before the lookup so that errors name the field. It stays set on failure, which lets
        // the callers' handlers for JSON exceptions name the field too.
        ctx.field = cls.name + "." + it.key();
        const FieldInfo* f = cls.FindField(it.key());
        if (!f) {
            err = ctx.Where() + ": " + cls.name + " has no field '" + it.key() + "'";
            return false;
        }
        std::string why;
        if (!f->load(c, it.value(), ctx, why)) {
            err = ctx.Where() + ": " + why;
            return false;
        }
    }
    // Without this, a later error on the same object would still blame the last field loaded.
    ctx.field.clear();
    return true;
}

// Components listed on an object: each adds a new component, except on a prefab instance
// (overrides), where it first edits the existing component of that class.
bool ApplyComponents(GameObject& g, const json& list, LoadContext& ctx, bool editExisting, std::string& err) {
    if (!list.is_array()) {
        err = ctx.Where() + ": 'components' must be a list";
        return false;
    }
    // Counts the mentions within this one list, so each override starts again from the first
    // component of a class.
    std::map<const ClassInfo*, int> seen;
    for (const json& cj : list) {
        if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
            err = ctx.Where() + ": each component needs a \"type\"";
            return false;
        }
        std::string type = cj["type"].get<std::string>();
        const ClassInfo* cls = Registry::Find(type);
        if (!cls) {
            err = ctx.Where() + ": unknown component type '" + type + "'";
            return false;
        }
        Component* c = nullptr;
        // A new object already has its transform, so an entry of this type edits that one and
        // never adds a second.
        if (cls == &Transform::StaticClass()) {
            c = &g.transform();
        } else if (editExisting) {
            // The n-th mention of a class edits the n-th component of that class.
            int want = seen[cls]++;
            // With two components of a class on the prefab, the second mention has want = 1: the
            // first match lowers it to 0 and the second is taken. A third mention finds none left
            // and falls through to create a new component. IsA lets the name of a base class match
            // a derived component.
            for (auto& existing : g.components())
                if (existing->classInfo().IsA(*cls) && want-- == 0) {
                    c = existing.get();
                    break;
                }
        }
        if (!c) {
            // A class without a factory can therefore be edited on a prefab instance that has it,
            // but not added.
            if (!cls->factory) {
                err = ctx.Where() + ": component type '" + type + "' cannot be created from data";
                return false;
            }
            auto made = cls->factory();
            c = made.get();
            // Only the ownership moves; the component stays where it is, so c remains usable for
            // loading its fields below.
            g.AttachForClone(std::move(made));
        }
        if (!ApplyComponentFields(*c, cj, ctx, err)) return false;
    }
    return true;
}

} // namespace

// Works in a fixed order: a clone or a new object, its header, its components, the overrides, then
// the children. Returns a detached tree, or null with err set after destroying what it had made on
// the error paths. References are only collected in ctx; the caller must run ResolveRefs when all
// roots are built.
GameObject* SceneLoader::BuildObject(const json& j, LoadContext& ctx, const std::string& parentPath, std::string& err) {
    // Put back only on success. After a failure the path stays at the failing object, which does
    // no harm as the null return ends the whole load.
    std::string savedPath = ctx.objectPath;
    if (!j.is_object()) {
        err = ctx.Where() + ": expected an object, got " + j.dump().substr(0, 40);
        return nullptr;
    }
    World& world = World::Get();
    GameObject* g = nullptr;
    const bool isInstance = j.contains("prefab");
    std::string name = j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : "";
    ctx.objectPath = parentPath.empty() ? name : parentPath + "/" + name;

    if (isInstance) {
        if (!j["prefab"].is_string()) {
            err = ctx.Where() + ": 'prefab' must be an asset path";
            return nullptr;
        }
        std::string why;
        GameObject* templ = LoadPrefab(j["prefab"].get<std::string>(), why);
        if (!templ) {
            err = ctx.Where() + ": " + why;
            return nullptr;
        }
        // The template's own references were resolved before it was cached, and CloneTree turns
        // those inside the tree towards the copies, so an instance does not point back into its
        // template.
        g = CloneTree(*templ);
        g->SetActiveFlagForClone(templ->activeSelf());
        // An instance without a "name" goes by the prefab's name in error paths, which is also the
        // name the clone carries.
        if (name.empty()) name = g->name;
        ctx.objectPath = parentPath.empty() ? name : parentPath + "/" + name;
    } else {
        g = world.CreateDetached(name.empty() ? "GameObject" : name);
    }
    auto failed = [&]() -> GameObject* {
        world.DestroyImmediate(g);
        return nullptr;
    };
    if (!ApplyObjectHeader(*g, j, ctx, err)) return failed();
    if (j.contains("components") && !ApplyComponents(*g, j["components"], ctx, isInstance, err)) return failed();
    // Kept in a variable because each override below points ctx.objectPath at a child.
    const std::string myPath = ctx.objectPath;
    if (j.contains("overrides")) {
        if (!isInstance || !j["overrides"].is_object()) {
            err = ctx.Where() + ": 'overrides' belongs on a prefab instance and maps child paths to changes";
            return failed();
        }
        for (auto it = j["overrides"].begin(); it != j["overrides"].end(); ++it) {
            // Keys are paths below the instance root: "Body/Head" on Enemy1 is reported as
            // "Enemy1/Body/Head". Overrides run before "children" are added, so they reach what
            // the prefab brought, not the objects listed in the same instance.
            Transform* t = g->transform().Find(it.key());
            ctx.objectPath = myPath + "/" + it.key();
            if (!t) {
                err = ctx.Where() + ": the prefab has no child '" + it.key() + "'";
                return failed();
            }
            const json& o = it.value();
            if (!o.is_object()) {
                err = ctx.Where() + ": an override is an object of changes";
                return failed();
            }
            if (!ApplyObjectHeader(t->gameObject(), o, ctx, err)) return failed();
            if (o.contains("components") && !ApplyComponents(t->gameObject(), o["components"], ctx, true, err))
                return failed();
        }
        ctx.objectPath = myPath;
    }
    if (j.contains("children")) {
        if (!j["children"].is_array()) {
            err = ctx.Where() + ": 'children' must be a list";
            return failed();
        }
        for (const json& cj : j["children"]) {
            // The child is complete before it is adopted. If it fails it has cleaned up after
            // itself, and failed() removes this object, so the failure climbs to the root.
            GameObject* ch = BuildObject(cj, ctx, myPath, err);
            if (!ch) return failed();
            g->AdoptForClone(ch);
        }
    }
    ctx.objectPath = savedPath;
    return g;
}

namespace {
// A prefab path starts below its single root, and "" or "." is the root itself. A scene path
// starts with the name of a root: "Enemy1/Body/Head" splits at index 6 into "Enemy1" and
// "Body/Head".
GameObject* FindExact(const std::vector<GameObject*>& roots, std::string_view path, bool prefab) {
    if (prefab) {
        if (roots.empty()) return nullptr;
        if (path.empty() || path == ".") return roots[0];
        Transform* t = roots[0]->transform().Find(path);
        return t ? &t->gameObject() : nullptr;
    }
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (GameObject* r : roots) {
        if (r->name != first) continue;
        if (slash == std::string_view::npos) return r;
        // Roots may share a name, so when this one lacks the child the search goes on to the next.
        // A path without a slash takes the first root of that name.
        if (Transform* t = r->transform().Find(path.substr(slash + 1))) return &t->gameObject();
    }
    return nullptr;
}
} // namespace

// Must run after all the roots are built, since a reference may name an object that comes later in
// the file. Each entry carries its own "where", as ctx has moved on by now. The list is emptied
// only on success.
bool SceneLoader::ResolveRefs(LoadContext& ctx, const std::vector<GameObject*>& roots, bool prefab, std::string& err) {
    for (auto& r : ctx.refs) {
        if (r.path.empty() && !prefab) continue;  // "" in a scene file means none
        GameObject* target = FindExact(roots, r.path, prefab);
        if (!target) {
            err = r.where + ": no object '" + r.path + "'";
            return false;
        }
        std::string why;
        if (!r.resolve(target, why)) {
            err = r.where + ": " + why;
            return false;
        }
    }
    ctx.refs.clear();
    return true;
}

// Pass roots in empty: references are looked up in the whole vector, and a failure while building
// destroys everything in it. On success it holds the root objects in file order.
bool SceneLoader::BuildScene(const json& doc, const std::string& file, std::vector<GameObject*>& roots, std::string& err) {
    LoadContext ctx;
    ctx.file = file;
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
        err = file + ": a scene file is {\"objects\": [...]}";
        return false;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "objects" && it.key() != "name" && it.key() != "comment") {
            err = file + ": unknown key '" + it.key() + "'";
            return false;
        }
    // Always returns false, so a failing step can clean up and leave in one statement.
    auto cleanup = [&]() {
        for (GameObject* r : roots) World::Get().DestroyImmediate(r);
        roots.clear();
        return false;
    };
    try {
        for (const json& oj : doc["objects"]) {
            GameObject* g = BuildObject(oj, ctx, "", err);
            if (!g) return cleanup();
            roots.push_back(g);
        }
        if (!ResolveRefs(ctx, roots, false, err)) return cleanup();
    } catch (const json::exception& e) {
        // A loader step that read a value without checking its kind: still the file's fault.
        err = ctx.Where() + ": " + e.what();
        return cleanup();
    }
    return true;
}

// ---- prefab store ----------------------------------------------------------------------------

namespace {
// An entry may hold an empty templ. The code below treats that as not loaded: LoadPrefab builds
// the template again and CachedPrefabCount leaves it out.
struct CachedPrefab {
    Ref<GameObject> templ;
    bool referenced = false;  // a reference field holds it
};
std::map<std::string, CachedPrefab>& PrefabCache() {
    static std::map<std::string, CachedPrefab> cache;
    return cache;
}
// Does nothing for a path that is not in the cache.
void MarkReferenced(const std::string& assetPath) {
    if (auto it = PrefabCache().find(assetPath); it != PrefabCache().end()) it->second.referenced = true;
}
// Asset paths of the prefabs being built right now, the outermost first.
std::vector<std::string>& LoadingStack() {
    static std::vector<std::string> stack;
    return stack;
}
} // namespace

GameObject* SceneLoader::LoadPrefab(const std::string& assetPath, std::string& err) {
    auto& cache = PrefabCache();
    if (auto it = cache.find(assetPath); it != cache.end() && it->second.templ) return it->second.templ.get();
    auto& stack = LoadingStack();
    // If a.json holds an instance of b.json and that one holds a.json, the stack is [a, b] when a
    // is asked for again, and the load fails instead of recursing without end. The cache cannot
    // catch this, as an entry is written only when its tree is finished.
    if (std::find(stack.begin(), stack.end(), assetPath) != stack.end()) {
        err = "prefab " + assetPath + " contains itself";
        return nullptr;
    }
    std::string file = Assets::Resolve(assetPath).string();
    json doc;
    if (!ReadJson(file, doc, err)) return nullptr;
    // Pushed after the read, so the early returns above have nothing to pop. Success, failure and
    // a caught JSON exception all meet at the one pop below.
    stack.push_back(assetPath);
    LoadContext ctx;
    ctx.file = file;
    GameObject* g = nullptr;
    try {
        g = BuildObject(doc, ctx, "", err);
        if (g && !ResolveRefs(ctx, {g}, true, err)) {
            World::Get().DestroyImmediate(g);
            g = nullptr;
        }
    } catch (const json::exception& e) {
        err = ctx.Where() + ": " + e.what();
        if (g) World::Get().DestroyImmediate(g);
        g = nullptr;
    }
    stack.pop_back();
    if (!g) return nullptr;
    // Templates sit in the asset store, which never runs.
    World::Get().Integrate(g, World::Get().assetScene());
    // Stored only when the tree is whole, so a failed load is tried again on the next call. If an
    // entry with an empty templ exists it is reused and keeps its referenced mark.
    cache[assetPath].templ = g;
    return g;
}

// Template pointers that LoadPrefab returned earlier must not be used after this.
void SceneLoader::ClearPrefabCache() {
    for (auto& [path, entry] : PrefabCache())
        if (entry.templ) World::Get().DestroyImmediate(entry.templ.get());
    PrefabCache().clear();
}

// Entries with an empty templ are erased as well but not counted: one referenced, one unreferenced
// and one empty entry give 1, and only the first remains. Erasing returns the next iterator, so
// the loop steps forward itself only when it keeps an entry.
int SceneLoader::ReleaseUnusedPrefabs() {
    int dropped = 0;
    auto& cache = PrefabCache();
    for (auto it = cache.begin(); it != cache.end();) {
        if (it->second.referenced && it->second.templ) {
            ++it;
            continue;
        }
        if (GameObject* g = it->second.templ.get()) {
            World::Get().DestroyImmediate(g);
            ++dropped;
        }
        it = cache.erase(it);
    }
    return dropped;
}

int SceneLoader::CachedPrefabCount() {
    int n = 0;
    for (auto& [path, entry] : PrefabCache()) n += entry.templ ? 1 : 0;
    return n;
}

// ---- cloning ---------------------------------------------------------------------------------

namespace {
// The first pass of a clone: makes every object and component and records old to new in the map,
// but copies no component fields. A field may point anywhere in the tree, so all the copies must
// exist before CloneFields runs.
GameObject* CloneShape(const GameObject& src, CloneMap& map) {
    GameObject* g = World::Get().CreateDetached(src.name);
    g->tag = src.tag;
    g->layer = src.layer;
    g->SetActiveFlagForClone(src.activeSelf());
    map.map[&src] = g;
    map.map[&src.transform()] = &g->transform();
    for (auto& c : src.components()) {
        if (c.get() == &src.transform()) continue;
        // Such a component has no copy and gets no entry in the map; CloneFields passes over it.
        if (!c->classInfo().factory) continue;
        auto made = c->classInfo().factory();
        map.map[c.get()] = made.get();
        g->AttachForClone(std::move(made));
    }
    // Children are adopted in source order, because CloneFields pairs the two trees by index.
    for (GameObject* ch : src.children()) {
        GameObject* cc = CloneShape(*ch, map);
        g->AdoptForClone(cc);
    }
    return g;
}

void CloneFields(const GameObject& src, GameObject& dst, const CloneMap& map) {
    dst.transform().SetLocalPosition(src.transform().localPosition());
    dst.transform().SetLocalRotation(src.transform().localRotation());
    dst.transform().SetLocalScale(src.transform().localScale());
    for (auto& c : src.components()) {
        if (c.get() == &src.transform()) continue;
        auto* copy = static_cast<Component*>(map.Map(c.get()));
        // Getting the same pointer back means the component has no copy; going on would copy its
        // fields onto itself.
        if (copy == c.get()) continue;
        // Climbs from the component's own class to its base classes, so inherited fields are
        // copied too.
        for (const ClassInfo* cls = &c->classInfo(); cls; cls = cls->parent)
            for (const FieldInfo& f : cls->fields) f.copy(*copy, *c, map);
    }
    for (size_t i = 0; i < src.children().size(); ++i) CloneFields(*src.children()[i], *dst.children()[i], map);
}
} // namespace

// The map lives for this one call. The result belongs to no scene until the caller integrates it
// or adopts it into another tree.
GameObject* CloneTree(const GameObject& original) {
    CloneMap map;
    GameObject* g = CloneShape(original, map);
    CloneFields(original, *g, map);
    return g;
}

// The suffix is added once: "Enemy" becomes "Enemy(Clone)", and a clone of that keeps the name.
// The tree joins the scene last, when its name and fields are already set.
GameObject* Instantiate(const GameObject& original) {
    GameObject* g = CloneTree(original);
    if (g->name.find("(Clone)") == std::string::npos) g->name += "(Clone)";
    World::Get().Integrate(g, World::Get().activeScene());
    return g;
}

// The pose replaces the one copied from the original before the tree joins the scene; the scale
// stays as copied.
GameObject* Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation) {
    GameObject* g = CloneTree(original);
    if (g->name.find("(Clone)") == std::string::npos) g->name += "(Clone)";
    g->transform().SetLocalPosition(position);
    g->transform().SetLocalRotation(rotation);
    World::Get().Integrate(g, World::Get().activeScene());
    return g;
}

// The copy joins the parent's scene, which need not be the active one. Its local position,
// rotation and scale stay as copied, so they now count from the parent. A null parent acts like
// the overload without one.
GameObject* Instantiate(const GameObject& original, Transform* parent) {
    GameObject* g = CloneTree(original);
    if (g->name.find("(Clone)") == std::string::npos) g->name += "(Clone)";
    if (!parent) {
        World::Get().Integrate(g, World::Get().activeScene());
        return g;
    }
    World::Get().Integrate(g, parent->gameObject().scene(), &parent->gameObject());
    return g;
}

void DontDestroyOnLoad(GameObject* obj) {
    if (!obj) return;
    // Only whole trees move across loads: the root of the given object goes.
    GameObject* root = &obj->transform().root().gameObject();
    World& w = World::Get();
    // Makes a repeated call harmless; without it the root would be listed again among the
    // persistent roots.
    if (root->scene() == w.persistentScene()) return;
    if (Scene* s = root->scene()) {
        auto& roots = const_cast<std::vector<GameObject*>&>(s->roots());
        // The root lists are kept up by hand around MoveToScene: out of the old scene's list here,
        // into the persistent one at the end. An object with no scene skips this step.
        roots.erase(std::remove(roots.begin(), roots.end(), root), roots.end());
    }
    w.MoveToScene(root, w.persistentScene());
    const_cast<std::vector<GameObject*>&>(w.persistentScene()->roots()).push_back(root);
}

} // namespace engine
