/*
 * Reads material files into shared objects and stores their named colours and floats. LoadAsset
 * looks in a cache by path, then reads and parses the file, and caches it only on success, so a
 * file that failed is read again at the next request. Holders of a path share one object, and a
 * setter called on it shows for all of them; Instantiate gives a separate one. The cache has no
 * lock, so calls that touch it must not overlap on different threads.
 */
#include "platform/engine/render/Material.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "platform/engine/Assets.h"
#include "platform/engine/Codecs.h"
#include "platform/engine/Debug.h"
#include "platform/engine/SceneLoader.h"

namespace engine {

namespace {

// The map is made on first use and not destroyed at exit, so it stays usable while other static
// objects are being torn down.
std::unordered_map<std::string, std::shared_ptr<Material>>& Cache() {
    static auto* cache = new std::unordered_map<std::string, std::shared_ptr<Material>>;
    return *cache;
}

bool ReadColor(const json& j, Color& out, std::string& err) {
    LoadContext ctx;
    return Codec<Color>::FromJson(out, j, ctx, err);
}

// Fills the material key by key and stops at the first bad one, which can leave it half filled;
// LoadAsset then throws it away. Keys not in the file keep the values the material already had. An
// unknown key is an error, so a misspelt one is reported instead of ignored.
bool ParseMaterial(Material& m, const json& doc, std::string& err) {
    if (!doc.is_object()) {
        err = "expected an object {\"shader\", \"color\", ...}";
        return false;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const std::string& k = it.key();
        const json& v = it.value();
        auto text = [&](std::string& into) {
            if (!v.is_string()) {
                err = "'" + k + "': expected text, got " + v.dump();
                return false;
            }
            into = v.get<std::string>();
            return true;
        };
        if (k == "name") {
            if (!text(m.name)) return false;
        } else if (k == "shader") {
            if (!text(m.shader)) return false;
        } else if (k == "mainTexture") {
            if (!text(m.mainTexture)) return false;
        } else if (k == "color") {
            if (!ReadColor(v, m.color, err)) {
                err = "'color': " + err;
                return false;
            }
        } else if (k == "colors" || k == "floats") {
            if (!v.is_object()) {
                err = "'" + k + "': expected {\"_Name\": value, ...}";
                return false;
            }
            for (auto p = v.begin(); p != v.end(); ++p) {
                if (k == "colors") {
                    Color c;
                    if (!ReadColor(p.value(), c, err)) {
                        err = "'colors': '" + p.key() + "': " + err;
                        return false;
                    }
                    // Going through SetColor means a "_Color" listed here lands in the main
                    // colour, the same field the "color" key writes; whichever is read later wins.
                    m.SetColor(p.key(), c);
                } else {
                    if (!p.value().is_number()) {
                        err = "'floats': '" + p.key() + "': expected a number, got " + p.value().dump();
                        return false;
                    }
                    m.SetFloat(p.key(), p.value().get<float>());
                }
            }
        } else {
            err = "unknown key '" + k + "' (known: name, shader, color, mainTexture, colors, floats)";
            return false;
        }
    }
    return true;
}

} // namespace

std::shared_ptr<Material> Material::LoadAsset(const std::string& assetPath, std::string& err) {
    auto& cache = Cache();
    if (auto it = cache.find(assetPath); it != cache.end()) return it->second;
    auto m = std::make_shared<Material>();
    // Set before parsing so that a "name" key can replace it: materials/skin1.json starts out as
    // "skin1".
    m->name = std::filesystem::path(assetPath).stem().string();
    m->assetPath = assetPath;
    json doc;
    std::string why;
    // ReadJson's own messages already carry the file (and line and column).
    if (!SceneLoader::ReadJson(Assets::Resolve(assetPath).string(), doc, why)) {
        err = "Material " + assetPath + ": " + why;
        Debug::LogError(err);
        return nullptr;
    }
    if (!ParseMaterial(*m, doc, why)) {
        err = "Material " + assetPath + ": " + why;
        Debug::LogError(err);
        return nullptr;
    }
    return cache.emplace(assetPath, std::move(m)).first->second;
}

std::shared_ptr<Material> Material::Create(std::string name, std::string shader) {
    auto m = std::make_shared<Material>();
    m->name = std::move(name);
    m->shader = std::move(shader);
    return m;
}

// The copy does not enter the cache, and its record of reported missing properties starts empty,
// so it warns afresh.
std::shared_ptr<Material> Material::Instantiate() const {
    auto m = std::make_shared<Material>();
    m->name = name + " (Instance)";
    m->shader = shader;
    m->color = color;
    m->mainTexture = mainTexture;
    m->assetPath = assetPath;
    m->colors_ = colors_;
    m->floats_ = floats_;
    return m;
}

void Material::ClearCache() { Cache().clear(); }

// A use count of 1 means the cache's own pointer is the last. Copies made by Instantiate do not
// keep their original loaded.
int Material::ReleaseUnused() {
    return static_cast<int>(std::erase_if(Cache(), [](const auto& entry) { return entry.second.use_count() == 1; }));
}

void Material::SetColor(std::string_view property, Color c) {
    if (property == "_Color") {
        color = c;
        return;
    }
    // The map's transparent comparison finds a string_view directly; a std::string is built only
    // when the property is new.
    if (auto it = colors_.find(property); it != colors_.end()) it->second = c;
    else colors_.emplace(std::string(property), c);
}

Color Material::GetColor(std::string_view property) const {
    if (property == "_Color") return color;
    if (auto it = colors_.find(property); it != colors_.end()) return it->second;
    Missing(warnedColors_, "colour", property);
    return Color::clear();
}

void Material::SetFloat(std::string_view property, float v) {
    if (auto it = floats_.find(property); it != floats_.end()) it->second = v;
    else floats_.emplace(std::string(property), v);
}

float Material::GetFloat(std::string_view property) const {
    if (auto it = floats_.find(property); it != floats_.end()) return it->second;
    Missing(warnedFloats_, "float", property);
    return 0.0f;
}

bool Material::HasProperty(std::string_view property) const {
    if (property == "_Color") return true;
    if (property == "_MainTex") return !mainTexture.empty();
    return colors_.count(property) || floats_.count(property);
}

// The getters are const but may be called for every draw, so the names already reported are kept
// in mutable sets to hold the log to one line each. Colours and floats have separate sets: a name
// missing as both is reported twice.
void Material::Missing(std::set<std::string, std::less<>>& warned, const char* kind, std::string_view property) const {
    if (warned.count(property)) return;
    warned.emplace(property);
    Debug::LogWarning("Material '" + name + "'" + (assetPath.empty() ? "" : " (" + assetPath + ")") + " has no " +
                      kind + " property '" + std::string(property) + "'");
}

} // namespace engine
