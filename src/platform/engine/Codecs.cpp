/*
 * Turns JSON into colours, rotations and event bindings, and fires the events. Loading an event
 * checks component and operation names against the registry straight away, while object paths go
 * to the load context with callbacks that fill in the references. Copying an event passes those
 * references through the clone map. Invoke runs the loaded bindings first and then the listeners
 * added by code. The JSON readers report failure by returning false with a message in err, and may
 * leave the output partly changed.
 */
#include "platform/engine/Codecs.h"

#include <algorithm>
#include <cctype>

#include "platform/engine/Component.h"
#include "platform/engine/World.h"

namespace engine {

namespace detail {

bool ParseFloat(std::string_view s, float& out) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    // from_chars takes neither a leading plus nor surrounding spaces, so both are stripped before
    // the call.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    // Requires the whole text to be used, so "1.5x" fails instead of reading as 1.5.
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool ParseInt(std::string_view s, int& out) {
    // Stricter than ParseFloat: nothing is trimmed, so " 5" and "+5" are refused, as is a number
    // too large for int.
    if (s.empty()) return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

std::vector<std::string_view> SplitNumbers(std::string_view s) {
    std::vector<std::string_view> out;
    size_t i = 0;
    auto sep = [](char c) { return c == ',' || c == ' ' || c == '(' || c == ')' || c == '[' || c == ']' || c == '\t'; };
    while (i < s.size()) {
        while (i < s.size() && sep(s[i])) ++i;
        size_t start = i;
        while (i < s.size() && !sep(s[i])) ++i;
        // The pieces are views into s, so the caller's text must outlive them. Runs of separators
        // count as one and no empty piece is produced: "(1, 2,,3)" gives 1, 2 and 3.
        if (i > start) out.push_back(s.substr(start, i - start));
    }
    return out;
}

bool JsonFloats(const json& j, float* out, size_t n, std::string& err) {
    if (!j.is_array() || j.size() != n) {
        err = "expected a list of " + std::to_string(n) + " numbers, got " + j.dump();
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        if (!j[i].is_number()) {
            err = "expected a list of " + std::to_string(n) + " numbers, got " + j.dump();
            return false;
        }
        // Written as it goes, so [1,"a",3] fails with out[0] already changed.
        out[i] = j[i].get<float>();
    }
    return true;
}

bool PathMatches(const GameObject& g, std::string_view path);

GameObject* FindAnyByPath(std::string_view path) {
    GameObject* found = nullptr;
    World::Get().ForEachObject([&](GameObject& g) {
        // The walk visits the remaining objects even after a match; testing found keeps the first
        // one.
        if (!found && PathMatches(g, path)) found = &g;
    });
    return found;
}

std::string ObjectPathText(const Object* o) {
    if (!o) return "null";
    if (auto* g = dynamic_cast<const GameObject*>(o)) return g->path();
    // A component is named by the object it sits on.
    if (auto* c = dynamic_cast<const Component*>(o)) return c->gameObject().path();
    return "null";
}

} // namespace detail

bool Codec<Color>::FromJson(Color& v, const json& j, LoadContext&, std::string& err) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            auto hex = [&](size_t at) { return static_cast<float>(std::stoi(s.substr(at, 2), nullptr, 16)) / 255.0f; };
            // Checked before hex is called, because stoi throws on "zz" and would read "1g" as 1.
            // "#FF8000" becomes 1, 128/255, 0 with alpha 1.
            bool ok = s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
            if (ok) {
                v = {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
                return true;
            }
        }
        err = "expected a colour [r,g,b,a] or \"#RRGGBB\", got " + j.dump();
        return false;
    }
    if (j.is_array() && j.size() == 3) {
        float rgb[3];
        if (!detail::JsonFloats(j, rgb, 3, err)) return false;
        v = {rgb[0], rgb[1], rgb[2], 1.0f};
        return true;
    }
    // Writes through the colour as four floats in a row, so Color must stay exactly r, g, b, a
    // with nothing in between.
    return detail::JsonFloats(j, reinterpret_cast<float*>(&v), 4, err);
}

bool Codec<Quaternion>::FromJson(Quaternion& v, const json& j, LoadContext&, std::string& err) {
    // The length picks the meaning: four numbers are the quaternion's own components, while other
    // input is tried as three Euler angles.
    if (j.is_array() && j.size() == 4) {
        if (!detail::JsonFloats(j, reinterpret_cast<float*>(&v), 4, err)) return false;
        v.Normalize();
        return true;
    }
    Vector3 e;
    if (!detail::JsonFloats(j, reinterpret_cast<float*>(&e), 3, err)) {
        // Replaces the general message from JsonFloats, so a string or a list of two numbers is
        // answered with the form expected here.
        err = "expected Euler angles [x,y,z] in degrees, got " + j.dump();
        return false;
    }
    v = Quaternion::Euler(e);
    return true;
}

// ---- events ----

namespace {
bool ArgFromJson(const json& j, ArgKind want, Value& out, LoadContext& ctx, std::string& err) {
    switch (want) {
    case ArgKind::None: err = "this operation takes no argument"; return false;
    case ArgKind::Bool:
        // A break in this switch leads to the shared message at the end, which names the wanted
        // kind and shows the value.
        if (!j.is_boolean()) break;
        out = j.get<bool>();
        return true;
    case ArgKind::Int:
        // The range is tested in long long because get<int> would silently narrow a value such as
        // 3000000000.
        if (!j.is_number_integer() || j.get<long long>() < INT32_MIN || j.get<long long>() > INT32_MAX) break;
        out = j.get<int>();
        return true;
    case ArgKind::Float:
        if (!j.is_number()) break;
        out = j.get<float>();
        return true;
    case ArgKind::String:
        if (!j.is_string()) break;
        out = j.get<std::string>();
        return true;
    case ArgKind::Object: {
        if (j.is_null()) {
            // An explicit null is a valid argument: an empty reference, with nothing left to
            // resolve.
            out = Ref<Object>();
            return true;
        }
        if (!j.is_object() || !j.contains("object") || !j["object"].is_string()) break;
        out = Ref<Object>();
        // The callback writes through this address, so the Value must stay where it is until the
        // callback has run.
        Value* slot = &out;
        ctx.AddRef(j["object"].get<std::string>(), [slot](GameObject* go, std::string&) {
            *slot = Ref<Object>(go);
            return true;
        });
        return true;
    }
    }
    err = std::string("expected an argument of kind ") + ArgKindName(want) +
          (want == ArgKind::Object ? " ({\"object\": path})" : "") + ", got " + j.dump();
    return false;
}
} // namespace

bool Codec<Event>::FromJson(Event& v, const json& j, LoadContext& ctx, std::string& err) {
    if (!j.is_array()) {
        err = "an event is a list of bindings";
        return false;
    }
    v.bindings.clear();
    // Sized once, before the loop, because the callbacks registered below keep pointers to these
    // elements and growing the list would move them.
    v.bindings.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        const json& b = j[i];
        std::string at = "binding " + std::to_string(i) + ": ";
        if (!b.is_object() || !b.contains("target") || !b["target"].is_string() || !b.contains("component") ||
            !b["component"].is_string() || !b.contains("operation") || !b["operation"].is_string()) {
            err = at + "needs \"target\", \"component\" and \"operation\"";
            return false;
        }
        Binding& out = v.bindings[i];
        out.component = b["component"].get<std::string>();
        out.operation = b["operation"].get<std::string>();
        // Names are checked here so that a typo is a load error with its binding number; Invoke
        // would just skip the binding.
        const ClassInfo* cls = Registry::Find(out.component);
        if (!cls) {
            err = at + "unknown component type '" + out.component + "'";
            return false;
        }
        const OperationInfo* op = cls->FindOperation(out.operation);
        if (!op) {
            err = at + out.component + " has no operation '" + out.operation + "'";
            return false;
        }
        if (b.contains("arg")) {
            if (!ArgFromJson(b["arg"], op->arg, out.arg, ctx, err)) {
                err = at + out.component + "." + out.operation + ": " + err;
                return false;
            }
            // Without "arg" this stays false, and Invoke passes on the value the event was fired
            // with.
            out.hasArg = true;
        }
        Binding* slot = &out;
        ctx.AddRef(b["target"].get<std::string>(), [slot, cls](GameObject* go, std::string& e) {
            // This check sits in the callback because the object behind the path is known only
            // there.
            if (!go->GetComponent(*cls)) {
                e = "object " + go->path() + " has no " + cls->name;
                return false;
            }
            slot->target = go;
            return true;
        });
    }
    return true;
}

std::string Codec<Event>::ToText(const Event& v) {
    std::string out = "[";
    for (size_t i = 0; i < v.bindings.size(); ++i) {
        const Binding& b = v.bindings[i];
        if (i) out += ";";
        // An empty event gives "[]", and a binding whose target is gone shows "null" in place of
        // its path.
        out += detail::ObjectPathText(b.target.get()) + ":" + b.component + "." + b.operation;
        if (b.hasArg) out += "(" + ValueToText(b.arg) + ")";
    }
    return out + "]";
}

void Codec<Event>::Copy(Event& d, const Event& s, const CloneMap& map) {
    d.bindings = s.bindings;
    for (Binding& b : d.bindings) {
        // The plain copy above still refers to the source's objects, so targets and object
        // arguments are each mapped. The cast relies on the map returning a GameObject for a
        // GameObject. Listeners are not copied; d keeps its own.
        b.target = Ref<GameObject>(static_cast<GameObject*>(map.Map(b.target.get())));
        if (auto* r = std::get_if<Ref<Object>>(&b.arg)) *r = Ref<Object>(map.Map(r->get()));
    }
}

// ---- Event ----

void Event::Invoke(const Value& value) const {
    // Nothing is copied, so firing an event allocates nothing. Bindings are data, fixed once loaded;
    // each is looked up as it runs, so one whose target an earlier handler destroyed is skipped.
    // A handler must not destroy the event's owner at once (Destroy waits for the end of the frame).
    const size_t count = bindings.size();
    // The count taken beforehand leaves out bindings added by a handler, and the second test stops
    // the loop if a handler shortens the list.
    for (size_t i = 0; i < count && i < bindings.size(); ++i) {
        const Binding& b = bindings[i];
        GameObject* go = b.target.get();
        if (!go) continue;
        Component* c = go->GetComponent(b.component);
        if (!c) continue;
        const OperationInfo* op = c->classInfo().FindOperation(b.operation);
        if (!op) continue;
        // An argument written in the data takes precedence over the value passed to Invoke.
        op->invoke(*c, b.hasArg ? b.arg : value);
    }
    // Listeners in the order added, those present when the event fired: one removed by an earlier
    // listener does not run, one added does not run yet. Each runs from its own copy, so it may
    // remove itself.
    const int last = nextId_ - 1;
    for (int after = 0;;) {
        // Finds the next listener by id, not by position, since a handler may change the list.
        // With ids 1, 2, 3, if 1 removes 2 and adds 4, the search after 1 finds 3, and 4 is above
        // last and ends the loop. This needs ids above 0 in ascending order.
        auto it = std::upper_bound(listeners_.begin(), listeners_.end(), after,
                                   [](int id, const auto& l) { return id < l.first; });
        if (it == listeners_.end() || it->first > last) break;
        after = it->first;
        const std::function<void(const Value&)> fn = it->second;
        fn(value);
    }
}

int Event::AddListener(std::function<void(const Value&)> fn) {
    int id = nextId_++;
    // Appending with a growing id keeps the list sorted, which the binary search in Invoke depends
    // on.
    listeners_.emplace_back(id, std::move(fn));
    return id;
}

void Event::RemoveListener(int id) {
    // Erasing keeps the order of the rest, so the list stays sorted; an unknown id changes
    // nothing.
    std::erase_if(listeners_, [id](auto& p) { return p.first == id; });
}

bool Event::Calls(std::string_view component, std::string_view operation, const std::string* argText) const {
    for (const Binding& b : bindings) {
        if (b.component != component || b.operation != operation) continue;
        if (!argText) return true;
        // When argText is given, a binding without its own argument does not match, even if the
        // event would pass it that value at run time.
        if (b.hasArg && ValueToText(b.arg) == *argText) return true;
    }
    return false;
}

} // namespace engine
