// Scene and prefab files: parsed, built into objects (every component's fields through the class
// database, references resolved), then destroyed. An input with "objects" is a scene; anything
// else goes through the prefab store as prefabs/fuzz.json.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/World.h"

namespace {
fuzz::fs::path assets;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    assets = fuzz::LinkedAssets(fuzz::Scratch("scene"));
    engine::Assets::SetRoot(assets);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::Text(data, size);
    nlohmann::json doc;
    std::string err;
    if (!engine::SceneLoader::ParseJson(text, "fuzz.json", doc, err)) return 0;
    if (doc.is_object() && doc.contains("objects")) {
        std::vector<engine::GameObject*> roots;
        if (engine::SceneLoader::BuildScene(doc, "fuzz.json", roots, err))
            for (engine::GameObject* r : roots) engine::World::Get().DestroyImmediate(r);
    } else {
        fuzz::WriteFile(assets / "prefabs" / "fuzz.json", text);
        engine::SceneLoader::LoadPrefab("prefabs/fuzz.json", err);
    }
    engine::SceneLoader::ClearPrefabCache();
    return 0;
}
