/*
 * Holds the accessors in one map sorted by name, which Add fills and the lookups read.
 */
#include "platform/engine/StaticFields.h"

#include <map>

namespace engine {

namespace {
// Ordered, so Names() is stable. Static initialisers of other files register here: construct on first use.
std::map<std::string, StaticFields::Accessor, std::less<>>& Table() {
    static std::map<std::string, StaticFields::Accessor, std::less<>> t;
    return t;
}
} // namespace

void StaticFields::Add(Accessor accessor) {
    std::string key = accessor.name;
    Table()[key] = std::move(accessor);
}

// Map nodes do not move, so the pointer stays valid when other names are added; re-adding the same
// name changes what it points to.
const StaticFields::Accessor* StaticFields::Find(std::string_view name) {
    auto& t = Table();
    auto it = t.find(name);
    return it == t.end() ? nullptr : &it->second;
}

bool StaticFields::HasClass(std::string_view className) {
    // The dot must follow directly, so "Const" does not match "Constants.killCounter".
    for (auto& [name, a] : Table())
        if (name.size() > className.size() && name.starts_with(className) && name[className.size()] == '.') return true;
    return false;
}

std::vector<std::string> StaticFields::Names() {
    std::vector<std::string> out;
    for (auto& [name, a] : Table()) out.push_back(name);
    return out;
}

} // namespace engine
