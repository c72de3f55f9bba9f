/*
 * Keeps the settings in one JSON object that files and overrides write and typed getters read.
 * LoadDefaults replaces the tree, so it belongs before MergeFile and Set, whose values it would
 * discard. The getters go through Find and fall back to the caller's default when the key is
 * missing or the type does not fit.
 */
#include "platform/engine/Settings.h"

#include <cmath>
#include <limits>

#include "platform/engine/SceneLoader.h"

namespace engine {

using nlohmann::json;

namespace {
json& Root() {
    static json root = json::object();
    return root;
}

bool ReadObject(const std::filesystem::path& file, json& out, std::string& err) {
    if (!SceneLoader::ReadJson(file.string(), out, err)) return false;
    if (!out.is_object()) {
        err = file.string() + ":1:1: expected a JSON object of settings";
        return false;
    }
    return true;
}

// Recurses only where both sides hold an object; arrays and nulls replace the old value whole.
// {"a":{"x":1,"y":2}} merged with {"a":{"y":3}} gives {"a":{"x":1,"y":3}}.
void Merge(json& dst, const json& src) {
    for (auto it = src.begin(); it != src.end(); ++it) {
        if (it.value().is_object() && dst.contains(it.key()) && dst[it.key()].is_object())
            Merge(dst[it.key()], it.value());
        else
            dst[it.key()] = it.value();
    }
}

// A key names a member directly, or a member object and a key inside it ("ads.banner.High").
const json* Lookup(const json& node, std::string_view key) {
    if (!node.is_object()) return nullptr;
    if (auto it = node.find(key); it != node.end()) return &*it;
    // Tries each dot as the split, shortest prefix first, because member names may contain dots
    // themselves. For "ads.banner.High" it looks in "ads" for "banner.High", then in "ads.banner"
    // for "High".
    for (size_t dot = key.find('.'); dot != std::string_view::npos; dot = key.find('.', dot + 1)) {
        auto it = node.find(key.substr(0, dot));
        if (it == node.end()) continue;
        if (const json* found = Lookup(*it, key.substr(dot + 1))) return found;
    }
    return nullptr;
}
} // namespace

bool Settings::LoadDefaults(const std::filesystem::path& file, std::string& err) {
    json doc;
    if (!ReadObject(file, doc, err)) {
        Root() = json::object();
        return false;
    }
    Root() = std::move(doc);
    return true;
}

bool Settings::MergeFile(const std::filesystem::path& file, std::string& err) {
    json doc;
    if (!ReadObject(file, doc, err)) return false;
    Merge(Root(), doc);
    return true;
}

void Settings::Set(std::string_view key, json value) {
    json* node = &Root();
    size_t start = 0;
    for (size_t dot = key.find('.'); dot != std::string_view::npos; dot = key.find('.', start)) {
        json& child = (*node)[std::string(key.substr(start, dot - start))];
        // A plain value in the middle of the path is replaced by an object, so setting "a.b" over
        // {"a":5} loses the 5.
        if (!child.is_object()) child = json::object();
        node = &child;
        start = dot + 1;
    }
    (*node)[std::string(key.substr(start))] = std::move(value);
}

void Settings::Clear() { Root() = json::object(); }

// The pointer leads into the live tree, so do not keep it across a load, merge, Set or Clear.
const json* Settings::Find(std::string_view key) { return Lookup(Root(), key); }
const json& Settings::All() { return Root(); }
bool Settings::Has(std::string_view key) { return Find(key) != nullptr; }

std::string Settings::GetString(std::string_view key, std::string defaultValue) {
    const json* v = Find(key);
    if (!v) return defaultValue;
    if (v->is_string()) return v->get<std::string>();
    // Numbers and booleans read as their JSON text, such as "5" or "true".
    if (v->is_number() || v->is_boolean()) return v->dump();
    return defaultValue;
}

double Settings::GetDouble(std::string_view key, double defaultValue) {
    const json* v = Find(key);
    return v && v->is_number() ? v->get<double>() : defaultValue;
}

int Settings::GetInt(std::string_view key, int defaultValue) {
    const json* v = Find(key);
    if (!v || !v->is_number()) return defaultValue;
    double d = v->get<double>();
    // The range is checked before the cast, which is undefined for values an int cannot hold. 3.0
    // reads as 3, while 3.5 gives the default.
    if (d != std::floor(d) || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
        return defaultValue;
    return static_cast<int>(d);
}

bool Settings::GetBool(std::string_view key, bool defaultValue) {
    const json* v = Find(key);
    return v && v->is_boolean() ? v->get<bool>() : defaultValue;
}

} // namespace engine
