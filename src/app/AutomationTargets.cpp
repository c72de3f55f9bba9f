// TARGET forms of the automation language: names and paths, tag:, @CLASS.FIELD, class:, bound:.
#include <cstring>
#include <limits>

#include "app/AutomationDriver.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/engine/render/Camera.h"

namespace app::automation {

using engine::ClassInfo;
using engine::Component;
using engine::GameObject;

namespace {

// Matches whole path segments only. For path Menu/Play and suffix Play, the character at 9 - 4 - 1
// = 4 is the slash, so it matches; for Menu/Replay and suffix play, the character at index 6 is an
// e, so it does not. The size test comes first because it keeps that index from wrapping below
// zero.
bool PathEndsWith(const std::string& path, std::string_view suffix) {
    if (path == suffix) return true;
    return path.size() > suffix.size() && path.ends_with(suffix) && path[path.size() - suffix.size() - 1] == '/';
}

// First active object in scene order that passes, else the first inactive one.
template <class Pred>
GameObject* FirstMatch(Pred&& pred) {
    GameObject* active = nullptr;
    GameObject* inactive = nullptr;
    engine::World::Get().ForEachObject([&](GameObject& g) {
        // The callback cannot stop the walk, so once an active match is held the remaining objects
        // are passed over without calling pred. An inactive match must not end the search, as an
        // active one may still follow.
        if (active || !pred(g)) return;
        if (g.activeInHierarchy()) active = &g;
        else if (!inactive) inactive = &g;
    });
    return active ? active : inactive;
}

// Of several objects with the tag, the one nearest the main camera wins. Without a main camera
// there is no point to measure from, and the first in the list is taken.
GameObject* ByTag(std::string_view tag, std::string& err) {
    auto tagged = GameObject::FindGameObjectsWithTag(tag);
    if (tagged.empty()) {
        err = "no active object with tag '" + std::string(tag) + "'";
        return nullptr;
    }
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return tagged.front();
    const engine::Vector3 eye = cam->transform().position();
    GameObject* best = nullptr;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (GameObject* g : tagged) {
        // Squared distances order the same way as real ones, so no root is needed. The strict
        // comparison below keeps the earlier object on a tie.
        float d = (g->transform().position() - eye).sqrMagnitude();
        if (d < bestDistance) {
            bestDistance = d;
            best = g;
        }
    }
    return best;
}

// Lets a reference to either an object or a component serve as a target. A null pointer fails both
// casts and comes back as null.
GameObject* OwnerOf(engine::Object* o) {
    if (auto* g = dynamic_cast<GameObject*>(o)) return g;
    if (auto* c = dynamic_cast<Component*>(o)) return &c->gameObject();
    return nullptr;
}

GameObject* ByField(std::string_view word, std::string& err) {
    // Splits at the last dot, so everything before it is the class name. The test below refuses a
    // missing dot and an empty name on either side.
    size_t dot = word.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == word.size()) {
        err = "expected @CLASS.FIELD, got '@" + std::string(word) + "'";
        return nullptr;
    }
    std::string_view className = word.substr(0, dot), fieldName = word.substr(dot + 1);
    Component* c = FirstActiveComponent(className, err);
    if (!c) return nullptr;
    const engine::FieldInfo* f = c->classInfo().FindField(fieldName);
    if (!f) {
        err = std::string(className) + " has no field '" + std::string(fieldName) + "'";
        return nullptr;
    }
    // This check must stay ahead of the memcpy below, which reads the field's bytes as an
    // ObjectId; that holds for Ref fields only.
    if (!f->typeName.starts_with("Ref<")) {
        err = std::string(className) + "." + std::string(fieldName) + " is not a reference (" + f->typeName + ")";
        return nullptr;
    }
    GameObject* go = nullptr;
    // A field with an address is read directly as an id and looked up in the object table. One
    // without an address offers only its text, which is taken as a full path and compared exactly,
    // not by suffix as plain names are; an active object is preferred if several share the path.
    if (f->address) {
        // Every Ref<T> is one ObjectId, whatever T is.
        static_assert(sizeof(engine::Ref<engine::Object>) == sizeof(engine::ObjectId));
        engine::ObjectId id;
        std::memcpy(&id, f->address(*c), sizeof id);
        go = OwnerOf(engine::ObjectTable::Get(id));
    } else {
        std::string path = f->getText(*c);
        if (path != "null") go = FirstMatch([&](GameObject& g) { return g.path() == path; });
    }
    if (!go) err = std::string(className) + "." + std::string(fieldName) + " is null";
    return go;
}

GameObject* ByBinding(std::string_view word, std::string& err) {
    std::string argText;
    bool hasArg = false;
    // The argument is cut off before the dot is searched for, so a dot inside it, as in 0.5,
    // cannot disturb the split. For Menu.Open(2), open is 9 and the size 12, so 12 - 9 - 2 = 1
    // character is taken from index 10, giving 2.
    if (word.ends_with(')')) {
        size_t open = word.find('(');
        if (open == std::string_view::npos) {
            err = "expected bound:CLASS.OPERATION(ARG), got 'bound:" + std::string(word) + "'";
            return nullptr;
        }
        argText = std::string(word.substr(open + 1, word.size() - open - 2));
        // Kept apart from argText because empty parentheses are still an argument: Open() searches
        // with an empty text, while Open passes a null pointer.
        hasArg = true;
        word = word.substr(0, open);
    }
    size_t dot = word.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == word.size()) {
        err = "expected bound:CLASS.OPERATION, got 'bound:" + std::string(word) + "'";
        return nullptr;
    }
    std::string_view className = word.substr(0, dot), op = word.substr(dot + 1);
    // Called only for its error, so that a mistyped class is reported as unknown and not as a
    // missing widget.
    if (!FindClass(className, err)) return nullptr;
    BoundWidget w = FindBoundWidget(className, op, hasArg ? &argText : nullptr);
    if (!w.widget) {
        err = "no active widget bound to " + std::string(className) + "." + std::string(op) +
              (hasArg ? "(" + argText + ")" : "");
        return nullptr;
    }
    return &w.widget->gameObject();
}

} // namespace

const ClassInfo* FindClass(std::string_view name, std::string& err) {
    const ClassInfo* cls = engine::Registry::Find(name);
    if (!cls) err = "unknown class '" + std::string(name) + "'";
    return cls;
}

Component* FirstActiveComponent(const ClassInfo& cls) {
    Component* found = nullptr;
    engine::World::Get().ForEachObject(
        [&](GameObject& g) {
            // Once found is set, later objects are skipped, which keeps the first in scene order.
            // An active object without the component leaves found null and the search goes on.
            if (!found && g.activeInHierarchy()) found = g.GetComponent(cls);
        },
        false);
    return found;
}

Component* FirstActiveComponent(std::string_view className, std::string& err) {
    const ClassInfo* cls = FindClass(className, err);
    if (!cls) return nullptr;
    Component* c = FirstActiveComponent(*cls);
    if (!c) err = "no active " + std::string(className);
    return c;
}

// Ties are settled by scene order, then by the order of components on the object, then from the
// component's own class up to its parents. A null argText is handed on to Event::Calls as it is.
// When nothing matches, both pointers in the result are null.
BoundWidget FindBoundWidget(std::string_view className, std::string_view operation, const std::string* argText) {
    BoundWidget found;
    engine::World::Get().ForEachObject(
        [&](GameObject& g) {
            if (found.widget || !g.activeInHierarchy()) return;
            for (auto& comp : g.components()) {
                // Climbing through the parents also finds event fields listed on a base class of
                // the widget.
                for (const ClassInfo* cls = &comp->classInfo(); cls && !found.widget; cls = cls->parent) {
                    for (const engine::FieldInfo& f : cls->fields) {
                        // A field without an address cannot be viewed as an Event, so it is
                        // skipped before the cast below.
                        if (f.type != &typeid(engine::Event) || !f.address) continue;
                        auto* e = static_cast<const engine::Event*>(f.address(*comp));
                        if (e->Calls(className, operation, argText)) {
                            found = {comp.get(), e};
                            break;
                        }
                    }
                }
                if (found.widget) return;
            }
        },
        false);
    return found;
}

// The prefixes are tested before plain names, so an object whose own name begins with tag: is not
// reached by that bare name, though a path starting with its parent's name still reaches it.
GameObject* ResolveTarget(std::string_view target, std::string& err) {
    if (target.empty()) {
        err = "no target given";
        return nullptr;
    }
    if (target.starts_with("tag:")) return ByTag(target.substr(4), err);
    if (target.starts_with("@")) return ByField(target.substr(1), err);
    if (target.starts_with("bound:")) return ByBinding(target.substr(6), err);
    if (target.starts_with("class:")) {
        Component* c = FirstActiveComponent(target.substr(6), err);
        return c ? &c->gameObject() : nullptr;
    }
    // Unlike the class: and bound: forms, a plain name or path can also give an inactive object,
    // but only when no active one matches.
    GameObject* go = FirstMatch([&](GameObject& g) { return PathEndsWith(g.path(), target); });
    if (!go) err = "no object '" + std::string(target) + "'";
    return go;
}

} // namespace app::automation
