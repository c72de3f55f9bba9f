/*
 * Keeps a process-wide table from class name to ClassInfo and turns Values into text. Static
 * initialisers fill the table through NewClassInfo and Add, and later lookups go by name through
 * Find. Each ClassInfo points to its parent, so a search for a field or operation climbs from the
 * derived class to the root, where Component's hand-written entry ends the chain.
 */
#include "platform/engine/Registry.h"

#include <algorithm>

#include "platform/engine/Component.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Transform.h"

namespace engine {

namespace {
// A function-local static is built on first use, so registrations run from static initialisers in
// different files find a ready map in any order. std::less<> allows lookup by string_view without
// building a string.
std::map<std::string, ClassInfo*, std::less<>>& Classes() {
    static std::map<std::string, ClassInfo*, std::less<>> classes;
    return classes;
}
} // namespace

// The nearest class wins, so a derived field hides a base field of the same name. The result
// points into the fields vector, so adding fields to that class later can invalidate it.
const FieldInfo* ClassInfo::FindField(std::string_view fieldName) const {
    for (const ClassInfo* c = this; c; c = c->parent)
        for (const FieldInfo& f : c->fields)
            if (f.name == fieldName) return &f;
    return nullptr;
}

const OperationInfo* ClassInfo::FindOperation(std::string_view opName) const {
    for (const ClassInfo* c = this; c; c = c->parent)
        for (const OperationInfo& o : c->operations)
            if (o.name == opName) return &o;
    return nullptr;
}

const ClassInfo* Registry::Find(std::string_view className) {
    auto& m = Classes();
    auto it = m.find(className);
    return it == m.end() ? nullptr : it->second;
}

void Registry::Add(ClassInfo& info) {
    // emplace never overwrites: with a taken name the first entry stays, and adding the same
    // ClassInfo again is harmless.
    auto [it, inserted] = Classes().emplace(info.name, &info);
    // Two classes under one name would make scene files ambiguous; only a programmer can cause it.
    assert(inserted || it->second == &info);
    (void)it;
    (void)inserted;
}

// The map is ordered, so the classes come out sorted by name, not in registration order.
std::vector<const ClassInfo*> Registry::All() {
    std::vector<const ClassInfo*> out;
    for (auto& [name, info] : Classes()) out.push_back(info);
    return out;
}

namespace detail {
ClassInfo& NewClassInfo(const char* name, const ClassInfo* parent) {
    // Lives for the whole process, like the class itself.
    auto* info = new ClassInfo();
    info->name = name;
    info->parent = parent;
    // Add uses the name as its key, so name must be set before this call.
    Registry::Add(*info);
    return *info;
}

Object* ResolveObjectArg(const Value& v) {
    if (auto* r = std::get_if<Ref<Object>>(&v)) return r->get();
    return nullptr;
}
} // namespace detail

const char* ArgKindName(ArgKind k) {
    switch (k) {
    case ArgKind::None: return "none";
    case ArgKind::Bool: return "bool";
    case ArgKind::Int: return "int";
    case ArgKind::Float: return "float";
    case ArgKind::String: return "string";
    case ArgKind::Object: return "object";
    }
    return "?";
}

std::string ValueToText(const Value& v) {
    switch (KindOf(v)) {
    case ArgKind::None: return "";
    case ArgKind::Bool: return std::get<bool>(v) ? "true" : "false";
    case ArgKind::Int: return std::to_string(std::get<int>(v));
    case ArgKind::Float: return FormatNumber(std::get<float>(v));
    case ArgKind::String: return std::get<std::string>(v);
    case ArgKind::Object: {
        // A null reference fails both casts and prints "null"; a component prints the name of its
        // GameObject.
        Object* o = std::get<Ref<Object>>(v).get();
        if (auto* g = dynamic_cast<GameObject*>(o)) return g->name;
        if (auto* c = dynamic_cast<Component*>(o)) return c->gameObject().name;
        return "null";
    }
    }
    return "";
}

// Component and Behaviour are the roots of the class tree; they register by hand since the
// macro needs a parent class.
const ClassInfo& Component::StaticClass() {
    // The lambda runs once, on the first call. factory stays null, so Component can't be created
    // from data.
    static ClassInfo& info = [] () -> ClassInfo& {
        ClassInfo& i = detail::NewClassInfo("Component", nullptr);
        FieldInfo f;
        f.name = "enabled";
        f.typeName = "bool";
        f.doc = "default true";
        f.type = &typeid(bool);
        f.getText = [](const Component& c) { return std::string(c.enabled() ? "true" : "false"); };
        f.setText = [](Component& c, std::string_view s, std::string& err) {
            if (s == "true") c.SetEnabled(true);
            else if (s == "false") c.SetEnabled(false);
            else { err = "expected true or false, got '" + std::string(s) + "'"; return false; }
            return true;
        };
        f.load = [](Component& c, const json& j, LoadContext&, std::string& err) {
            if (!j.is_boolean()) { err = "expected true or false, got " + j.dump(); return false; }
            c.SetEnabled(j.get<bool>());
            return true;
        };
        // Goes through SetEnabled like the loaders, since this field has no address to write to.
        f.copy = [](Component& d, const Component& s, const CloneMap&) { d.SetEnabled(s.enabled()); };
        i.fields.push_back(std::move(f));
        return i;
    }();
    return info;
}
// Forces registration at start-up even if nothing else asks for the class.
[[maybe_unused]] static const ClassInfo& registeredComponent = Component::StaticClass();

ENGINE_REGISTER_ABSTRACT(Behaviour) {}

} // namespace engine
