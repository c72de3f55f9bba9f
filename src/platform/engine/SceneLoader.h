#pragma once
// Scene and prefab files (JSON) to objects.
//
// An object:  {"name": "Pause", "tag": "Untagged", "layer": 5, "active": true,
//              "position": [0,0,0], "rotation": [0,90,0], "scale": [1,1,1],
//              "components": [{"type": "Button", "onClick": [...]}], "children": [ ... ]}
// A prefab instance: {"prefab": "prefabs/enemy.json", "name": "Enemy1", "position": [...],
//              "components": [{"type": "EnemyAi", "speed": 3}],          (fields of the root's components)
//              "overrides": {"Body/Head": {"layer": 13, "components": [...]}},
//              "children": [ ... ]}                                   (added under the instance root)
// A scene file: {"objects": [ ... ]}. A prefab file: one object.
// "type" names a component's class, so a field of that name goes in "fields":
//              {"type": "Light", "intensity": 1.2, "fields": {"type": "Directional"}}.
// References are object paths from the file's roots (in a prefab, from its root: "" is the root
// itself, "Body/Head" a child); {"asset": "prefabs/x.json"} names a prefab template.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/GameObject.h"

namespace engine {

class Scene;
class LoadContext;

class SceneLoader {
public:
    /// Builds the objects of a scene file, detached (no callbacks yet). On failure returns false,
    /// err names the file, object path and field, and nothing is left behind.
    static bool BuildScene(const nlohmann::json& doc, const std::string& file, std::vector<GameObject*>& roots,
                           std::string& err);
    /// A prefab template from the asset store, loaded on first use; null with err on failure.
    static GameObject* LoadPrefab(const std::string& assetPath, std::string& err);
    /// Drops every prefab template (tests).
    static void ClearPrefabCache();
    /// Drops the templates that only seeded instances in scene and prefab files (a low-memory
    /// warning): nothing live refers to them, and a scene that names them loads them again. The
    /// templates that reference fields hold ({"asset": ...}) stay, as a live component may clone
    /// them at any time. Returns how many were dropped.
    static int ReleaseUnusedPrefabs();
    /// Templates loaded and kept.
    static int CachedPrefabCount();
    /// Reads and parses a JSON file with line/column errors.
    static bool ReadJson(const std::string& file, nlohmann::json& out, std::string& err);
    /// Parses JSON text read from file. Every failure is an err naming the file (and the line and
    /// column where known), never an exception: bad syntax, a number out of range, or nesting deeper
    /// than kMaxJsonDepth (which no data file needs, and which would run the loaders out of stack).
    static bool ParseJson(std::string_view text, const std::string& file, nlohmann::json& out, std::string& err);
    static constexpr int kMaxJsonDepth = 200;
    /// Builds one object tree from JSON, detached; refs are added to ctx.
    static GameObject* BuildObject(const nlohmann::json& j, LoadContext& ctx, const std::string& parentPath,
                                   std::string& err);
    /// Resolves ctx's pending references against these roots.
    static bool ResolveRefs(LoadContext& ctx, const std::vector<GameObject*>& roots, bool prefab, std::string& err);
};

/// Deep copy of an object tree, detached; references inside the tree point to the copies.
GameObject* CloneTree(const GameObject& original);

} // namespace engine
