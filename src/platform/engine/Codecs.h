/*
 * Gives each supported field type a Codec specialisation, picked at compile time, with the same
 * set of static functions, so registration code can handle different fields alike. Readers report
 * failure by returning false with a message in err. Codecs for compound types call the codec of
 * what they hold, so a list of references loads, prints and copies by the rules of both. A Ref
 * given as a path is not filled when FromJson returns: it is queued in LoadContext, and the field
 * must stay at the same address until the queue is resolved. Cloning needs the CloneMap filled
 * first, because Ref's Copy looks up its target there.
 */
#pragma once
// Field codecs: how each field type is read from a data file, printed, parsed from text (automation
// `set`) and copied into a clone. Include this in the .cpp that registers a class's fields.
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/engine/Debug.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Registry.h"

namespace engine {

class Transform;

/// Where a value is being read from, for error messages, and the references to resolve once the
/// whole scene or prefab is built.
class LoadContext {
public:
    using Resolver = std::function<bool(GameObject* target, std::string& err)>;
    struct PendingRef {
        std::string path;  // object path relative to the file's roots; empty means null
        // Receives the object found for path and writes it into the waiting field; returns false
        // with a message when that object cannot fill the field.
        Resolver resolve;
        std::string where;  // "file: object path: field"
    };

    std::string file;
    std::string objectPath;
    std::string field;

    std::string Where() const;
    // Where() is evaluated now, not when the reference is resolved: by then file, objectPath and
    // field may describe something else, and an error would name the wrong place.
    void AddRef(std::string path, Resolver r) { refs.push_back({std::move(path), std::move(r), Where()}); }
    /// A prefab asset (kept loaded as a template); null with err set when it cannot be read.
    GameObject* LoadPrefab(const std::string& assetPath, std::string& err);

    std::vector<PendingRef> refs;
};

/// Source object -> its copy, for remapping references inside an instantiated tree.
class CloneMap {
public:
    std::unordered_map<const Object*, Object*> map;
    // An object that is not in the map comes back unchanged, so a reference to something outside
    // the copied tree still points at the original. A null reference stays null in the same way.
    Object* Map(Object* o) const {
        auto it = map.find(o);
        return it == map.end() ? o : it->second;
    }
};

namespace detail {
bool ParseFloat(std::string_view s, float& out);
bool ParseInt(std::string_view s, int& out);
std::vector<std::string_view> SplitNumbers(std::string_view s);  // "1,2,3" or "1 2 3" or "(1, 2, 3)"
bool JsonFloats(const json& j, float* out, size_t n, std::string& err);
/// Active-or-not object by path in live scenes (automation `set` of a reference field).
GameObject* FindAnyByPath(std::string_view path);
std::string ObjectPathText(const Object* o);
} // namespace detail

// ---- scalars ----

template <>
struct Codec<bool> {
    static std::string TypeName() { return "bool"; }
    static bool FromJson(bool& v, const json& j, LoadContext&, std::string& err) {
        if (j.is_boolean()) { v = j.get<bool>(); return true; }
        // Whole numbers 0 and 1 count as false and true; 2 or 1.0 falls through to the error.
        if (j.is_number_integer() && (j.get<long long>() == 0 || j.get<long long>() == 1)) { v = j.get<long long>() == 1; return true; }
        err = "expected true or false, got " + j.dump();
        return false;
    }
    static std::string ToText(bool v) { return v ? "true" : "false"; }
    static bool FromText(bool& v, std::string_view s, std::string& err) {
        if (s == "true" || s == "1") { v = true; return true; }
        if (s == "false" || s == "0") { v = false; return true; }
        err = "expected true or false, got '" + std::string(s) + "'";
        return false;
    }
    static void Copy(bool& d, const bool& s, const CloneMap&) { d = s; }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static std::string TypeName() { return "int"; }
    static bool FromJson(T& v, const json& j, LoadContext&, std::string& err) {
        if (j.is_number_integer()) {
            long long x = j.is_number_unsigned() ? static_cast<long long>(j.get<unsigned long long>()) : j.get<long long>();
            // The lower bound is compared as signed, so for an unsigned T the minimum is 0 and -1
            // is refused. The upper bound is compared as unsigned long long, because the maximum
            // of a 64-bit unsigned T would turn into -1 as a long long; the x > 0 test keeps
            // negative values out of that comparison, where they would look huge. For an 8-bit
            // unsigned T, 255 passes and 256 does not.
            if (x < static_cast<long long>(std::numeric_limits<T>::min()) ||
                (x > 0 && static_cast<unsigned long long>(x) > static_cast<unsigned long long>(std::numeric_limits<T>::max()))) {
                err = j.dump() + " is out of range";
                return false;
            }
            v = static_cast<T>(x);
            return true;
        }
        // A number written with a decimal point or exponent is accepted when it has no fraction:
        // 3.0 loads as 3, while 3.5 goes on to the error below.
        if (j.is_number_float() && std::floor(j.get<double>()) == j.get<double>()) {
            // Casting a double the type cannot hold is undefined: 1e30 is out of range, not a number.
            const double d = j.get<double>();
            // The upper test is "at or past max + 1" because the maximum of a 64-bit type has no
            // exact double: it rounds up to 2^63 for a signed type, and a plain "greater than"
            // would let 2^63 through to the cast. For a 32-bit int the limit is 2147483648.0, so
            // 2147483647.0 still passes.
            if (d < static_cast<double>(std::numeric_limits<T>::min()) ||
                d >= static_cast<double>(std::numeric_limits<T>::max()) + 1.0) {
                err = j.dump() + " is out of range";
                return false;
            }
            v = static_cast<T>(d);
            return true;
        }
        err = "expected a whole number, got " + j.dump();
        return false;
    }
    static std::string ToText(T v) { return std::to_string(v); }
    static bool FromText(T& v, std::string_view s, std::string& err) {
        T x{};
        // from_chars takes no leading spaces or plus sign, and stops at the first character that
        // does not belong to the number.
        auto r = std::from_chars(s.data(), s.data() + s.size(), x);
        if (r.ec == std::errc::result_out_of_range) {
            err = "'" + std::string(s) + "' is out of range";
            return false;
        }
        // The end pointer must reach the end of the text, or "12abc" would be taken as 12. This
        // also refuses "12.0", which the JSON reader accepts. v is written after both checks, so a
        // failed `set` leaves the field as it was.
        if (r.ec != std::errc() || r.ptr != s.data() + s.size()) {
            err = "expected a whole number, got '" + std::string(s) + "'";
            return false;
        }
        v = x;
        return true;
    }
    static void Copy(T& d, const T& s, const CloneMap&) { d = s; }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static std::string TypeName() { return "float"; }
    static bool FromJson(T& v, const json& j, LoadContext&, std::string& err) {
        if (j.is_number()) { v = static_cast<T>(j.get<double>()); return true; }
        err = "expected a number, got " + j.dump();
        return false;
    }
    static std::string ToText(T v) { return FormatNumber(v); }
    static bool FromText(T& v, std::string_view s, std::string& err) {
        float f;
        if (!detail::ParseFloat(s, f)) { err = "expected a number, got '" + std::string(s) + "'"; return false; }
        v = static_cast<T>(f);
        return true;
    }
    static void Copy(T& d, const T& s, const CloneMap&) { d = s; }
};

template <>
struct Codec<std::string> {
    static std::string TypeName() { return "string"; }
    static bool FromJson(std::string& v, const json& j, LoadContext&, std::string& err) {
        if (j.is_string()) { v = j.get<std::string>(); return true; }
        err = "expected text, got " + j.dump();
        return false;
    }
    static std::string ToText(const std::string& v) { return v; }
    static bool FromText(std::string& v, std::string_view s, std::string&) { v = std::string(s); return true; }
    static void Copy(std::string& d, const std::string& s, const CloneMap&) { d = s; }
};

// ---- vectors, rotations, colours (arrays of numbers in data; "x,y,z" in text) ----

template <class T, size_t N>
struct FloatTupleCodec {
    // Views the value as a plain array of floats. T must therefore consist of exactly N floats in
    // a row, in the order they appear in data, with nothing before or between them; adding a
    // member or a virtual function to such a type breaks its loading and printing.
    static float* Data(T& v) { return reinterpret_cast<float*>(&v); }
    static const float* Data(const T& v) { return reinterpret_cast<const float*>(&v); }
    static bool FromJson(T& v, const json& j, LoadContext&, std::string& err) { return detail::JsonFloats(j, Data(v), N, err); }
    static std::string ToText(const T& v) {
        std::string out;
        for (size_t i = 0; i < N; ++i) {
            if (i) out += ",";
            out += FormatNumber(Data(v)[i]);
        }
        return out;
    }
    static bool FromText(T& v, std::string_view s, std::string& err) {
        auto parts = detail::SplitNumbers(s);
        // The count must match exactly: "1,2" for a Vector3 is an error, not a vector with a zero
        // filled in.
        if (parts.size() != N) { err = "expected " + std::to_string(N) + " numbers, got '" + std::string(s) + "'"; return false; }
        for (size_t i = 0; i < N; ++i)
            if (!detail::ParseFloat(parts[i], Data(v)[i])) { err = "bad number '" + std::string(parts[i]) + "'"; return false; }
        return true;
    }
    static void Copy(T& d, const T& s, const CloneMap&) { d = s; }
};

template <>
struct Codec<Vector2> : FloatTupleCodec<Vector2, 2> {
    static std::string TypeName() { return "Vector2"; }
};
template <>
struct Codec<Vector3> : FloatTupleCodec<Vector3, 3> {
    static std::string TypeName() { return "Vector3"; }
};
template <>
struct Codec<Vector4> : FloatTupleCodec<Vector4, 4> {
    static std::string TypeName() { return "Vector4"; }
};
// The FromJson declared here hides the one from FloatTupleCodec, because colours in data may also
// have three numbers or be a hex string. Text still goes through the base class, so `set` needs
// all four numbers.
template <>
struct Codec<Color> : FloatTupleCodec<Color, 4> {
    static std::string TypeName() { return "Color"; }
    /// [r,g,b], [r,g,b,a] or "#RRGGBB" / "#RRGGBBAA".
    static bool FromJson(Color& v, const json& j, LoadContext& ctx, std::string& err);
};
/// Rotations are Euler angles in degrees in data and text ([x,y,z]); [x,y,z,w] is a raw quaternion.
template <>
struct Codec<Quaternion> {
    static std::string TypeName() { return "Quaternion"; }
    static bool FromJson(Quaternion& v, const json& j, LoadContext& ctx, std::string& err);
    // Different angles can describe the same rotation, so the text printed here need not match the
    // angles that were loaded or set: 370 degrees about an axis is the same turn as 10.
    static std::string ToText(const Quaternion& v) { return Codec<Vector3>::ToText(v.eulerAngles()); }
    static bool FromText(Quaternion& v, std::string_view s, std::string& err) {
        Vector3 e;
        if (!Codec<Vector3>::FromText(e, s, err)) return false;
        v = Quaternion::Euler(e);
        return true;
    }
    static void Copy(Quaternion& d, const Quaternion& s, const CloneMap&) { d = s; }
};

/// A ray: "origin=x,y,z direction=x,y,z" in text, {"origin": [..], "direction": [..]} in data.
template <>
struct Codec<Ray> {
    static std::string TypeName() { return "Ray"; }
    static bool FromJson(Ray& v, const json& j, LoadContext& ctx, std::string& err) {
        // Both keys are checked before the lookups below, since operator[] on a const json object
        // requires the key to exist.
        if (!j.is_object() || !j.contains("origin") || !j.contains("direction")) {
            err = "expected {\"origin\": [x,y,z], \"direction\": [x,y,z]}, got " + j.dump();
            return false;
        }
        // Both parts are read into locals first, so a bad direction does not leave the ray with a
        // new origin and its old direction.
        Vector3 o, d;
        if (!Codec<Vector3>::FromJson(o, j["origin"], ctx, err) || !Codec<Vector3>::FromJson(d, j["direction"], ctx, err))
            return false;
        v = Ray(o, d);
        return true;
    }
    static std::string ToText(const Ray& v) {
        return "origin=" + Codec<Vector3>::ToText(v.origin) + " direction=" + Codec<Vector3>::ToText(v.direction);
    }
    static bool FromText(Ray& v, std::string_view s, std::string& err) {
        // The leading space is part of the second key, so it marks where the first vector ends.
        // "origin=" must be at position 0, which also means that d is at least 7 and the
        // subtraction below cannot wrap.
        const size_t o = s.find("origin="), d = s.find(" direction=");
        if (o != 0 || d == std::string_view::npos) {
            err = "expected 'origin=x,y,z direction=x,y,z', got '" + std::string(s) + "'";
            return false;
        }
        // 7 and 11 are the lengths of "origin=" and " direction=". In "origin=0,1,0
        // direction=0,0,1" the second key starts at d = 12, so the first vector is the 5
        // characters from 7, "0,1,0", and the second starts at 23, "0,0,1".
        Vector3 origin, direction;
        if (!Codec<Vector3>::FromText(origin, s.substr(7, d - 7), err) ||
            !Codec<Vector3>::FromText(direction, s.substr(d + 11), err))
            return false;
        v = Ray(origin, direction);
        return true;
    }
    static void Copy(Ray& d, const Ray& s, const CloneMap&) { d = s; }
};

// ---- references ----

namespace detail {
// Turns the object that a path or prefab leads to into what a Ref<T> stores: the object itself for
// GameObject and Object, otherwise its component of type T. Null means either no object or no such
// component, and callers turn it into an error.
template <class T>
T* AsTarget(GameObject* go) {
    if (!go) return nullptr;
    if constexpr (std::is_same_v<T, GameObject> || std::is_same_v<T, Object>) {
        return go;
    } else {
        return go->GetComponent<T>();
    }
}
template <class T>
std::string TargetTypeName() {
    if constexpr (std::is_same_v<T, GameObject> || std::is_same_v<T, Object>) return "GameObject";
    else return T::StaticClassName();  // not StaticClass(): classes may refer to each other
}
} // namespace detail

/// A reference field: an object path in data ("Canvas/Pause"; null for none), or {"asset": "prefabs/x.json"}
/// for a prefab template. For a component type the object must carry that component.
template <class T>
struct Codec<Ref<T>> {
    static std::string TypeName() { return "Ref<" + detail::TargetTypeName<T>() + ">"; }
    static bool FromJson(Ref<T>& v, const json& j, LoadContext& ctx, std::string& err) {
        // Cleared first, so a field whose path is still pending, or whose prefab fails to load,
        // reads as null and does not keep an earlier target.
        v = nullptr;
        if (j.is_null()) return true;
        if (j.is_object() && j.contains("asset") && j["asset"].is_string()) {
            // Unlike a path, a prefab is loaded and checked on the spot, so its errors come back
            // from this call.
            GameObject* prefab = ctx.LoadPrefab(j["asset"].get<std::string>(), err);
            if (!prefab) return false;
            T* t = detail::AsTarget<T>(prefab);
            if (!t) { err = "prefab " + j["asset"].get<std::string>() + " has no " + detail::TargetTypeName<T>(); return false; }
            v = t;
            return true;
        }
        if (!j.is_string()) { err = "expected an object path, null or {\"asset\": ...}, got " + j.dump(); return false; }
        // The object named by the path may not exist yet, so the address of the field is kept and
        // written to later. The owner of v must not move or be destroyed before then. Returning
        // true below means that the path was queued, not that it leads anywhere; a missing
        // component is reported by the resolver.
        Ref<T>* slot = &v;
        ctx.AddRef(j.get<std::string>(), [slot](GameObject* go, std::string& e) {
            T* t = detail::AsTarget<T>(go);
            if (!t) { e = "object " + detail::ObjectPathText(go) + " has no " + detail::TargetTypeName<T>(); return false; }
            *slot = t;
            return true;
        });
        return true;
    }
    static std::string ToText(const Ref<T>& v) { return detail::ObjectPathText(v.get()); }
    static bool FromText(Ref<T>& v, std::string_view s, std::string& err) {
        if (s == "null" || s.empty()) { v = nullptr; return true; }
        // `set` runs against live scenes, so the path is looked up at once and nothing is queued.
        // When the lookup fails v keeps its old target, whereas FromJson has already cleared it by
        // that point.
        GameObject* go = detail::FindAnyByPath(s);
        T* t = detail::AsTarget<T>(go);
        if (!t) { err = "no object '" + std::string(s) + "' with " + detail::TargetTypeName<T>(); return false; }
        v = t;
        return true;
    }
    static void Copy(Ref<T>& d, const Ref<T>& s, const CloneMap& map) {
        // The cast relies on the map pairing an object with a copy of the same class. A target
        // inside the copied tree is swapped for its copy; one outside it is kept as it is.
        d = Ref<T>(static_cast<T*>(map.Map(s.get())));
    }
};

// ---- lists ----

template <class T>
struct Codec<std::vector<T>> {
    static std::string TypeName() { return "list<" + Codec<T>::TypeName() + ">"; }
    static bool FromJson(std::vector<T>& v, const json& j, LoadContext& ctx, std::string& err) {
        if (!j.is_array()) { err = "expected a list, got " + j.dump(); return false; }
        // Clearing before the resize gives default elements, so nothing from an earlier list shows
        // through. Once loaded, the list must not grow or shrink until pending references are
        // resolved, since that could move the elements they point to.
        v.clear();
        v.resize(j.size());  // sized first: pending references point into the elements
        for (size_t i = 0; i < j.size(); ++i) {
            // Each level puts its index in front of the message, so an error in a nested list
            // reads like "item 0: item 2: expected a number, got ...".
            if (!Codec<T>::FromJson(v[i], j[i], ctx, err)) { err = "item " + std::to_string(i) + ": " + err; return false; }
        }
        return true;
    }
    static std::string ToText(const std::vector<T>& v) {
        std::string out = "[";
        for (size_t i = 0; i < v.size(); ++i) {
            // Elements are separated by semicolons because vectors already use commas inside. A
            // list of the whole numbers 1 and 2 prints as "[1;2]".
            if (i) out += ";";
            out += Codec<T>::ToText(v[i]);
        }
        return out + "]";
    }
    static bool FromText(std::vector<T>&, std::string_view, std::string& err) {
        err = "lists cannot be set from text";
        return false;
    }
    static void Copy(std::vector<T>& d, const std::vector<T>& s, const CloneMap& map) {
        d.resize(s.size());
        // Copies element by element through the codec, not by assigning the vector, so that
        // references held in a list are remapped to the cloned objects too.
        for (size_t i = 0; i < s.size(); ++i) Codec<T>::Copy(d[i], s[i], map);
    }
};

// ---- enums: declare names once with ENGINE_ENUM(Type, "A", "B", ...) next to the enum ----

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E* e) { EnumNames(e); };

// Applies to enums for which EnumNames can be found from the enum's own namespace, so ENGINE_ENUM
// has to be used in that namespace. The index of a name in the list is taken as the enumerator's
// value: the enum must count up from 0 without gaps, in the same order as its names.
template <class E>
struct Codec<E, std::enable_if_t<NamedEnum<E>>> {
    static std::span<const char* const> Names() { return EnumNames(static_cast<E*>(nullptr)); }
    static std::string TypeName() { return "enum"; }
    static bool FromText(E& v, std::string_view s, std::string& err) {
        auto names = Names();
        // Exact, case-sensitive match on the names first, where the position found becomes the
        // value.
        for (size_t i = 0; i < names.size(); ++i)
            if (s == names[i]) { v = static_cast<E>(i); return true; }
        // An index is accepted as well, but only inside the list: with names "A" and "B", "1"
        // gives B and "2" is an error that lists both names.
        int n;
        if (detail::ParseInt(s, n) && n >= 0 && n < static_cast<int>(names.size())) { v = static_cast<E>(n); return true; }
        err = "unknown value '" + std::string(s) + "' (one of:";
        for (auto* nm : names) err += std::string(" ") + nm;
        err += ")";
        return false;
    }
    static bool FromJson(E& v, const json& j, LoadContext&, std::string& err) {
        if (j.is_string()) return FromText(v, j.get<std::string>(), err);
        if (j.is_number_integer()) return FromText(v, std::to_string(j.get<int>()), err);
        err = "expected a name, got " + j.dump();
        return false;
    }
    static std::string ToText(E v) {
        auto names = Names();
        auto i = static_cast<size_t>(v);
        // A value without a name prints as its number, so names is not read past its end.
        return i < names.size() ? names[i] : std::to_string(i);
    }
    static void Copy(E& d, const E& s, const CloneMap&) { d = s; }
};

// The pointer parameter picks the overload for the enum and is not read, which is why Names() can
// pass null. The array is static so that the returned span stays valid after the call, and the
// function is inline so that the macro can sit in a header included by several .cpp files.
#define ENGINE_ENUM(Enum, ...)                                                   \
    inline std::span<const char* const> EnumNames(Enum*) {                       \
        static const char* const names[] = {__VA_ARGS__};                        \
        return names;                                                            \
    }

// ---- assets: shared_ptr<A> where A has `static std::shared_ptr<A> LoadAsset(const std::string&, std::string& err)`
//      and a `std::string assetPath` member ----

template <class A>
struct Codec<std::shared_ptr<A>, std::enable_if_t<std::is_class_v<A>>> {
    static std::string TypeName() { return "asset"; }
    static bool FromJson(std::shared_ptr<A>& v, const json& j, LoadContext&, std::string& err) {
        if (j.is_null()) { v.reset(); return true; }
        if (!j.is_string()) { err = "expected an asset path, got " + j.dump(); return false; }
        // The asset is loaded right here, with no pending step as for object references. On
        // failure the field ends up null, not with its earlier asset.
        v = A::LoadAsset(j.get<std::string>(), err);
        return v != nullptr;
    }
    static std::string ToText(const std::shared_ptr<A>& v) { return v ? v->assetPath : "null"; }
    static bool FromText(std::shared_ptr<A>& v, std::string_view s, std::string& err) {
        // Matches what ToText prints for an empty field, so that printed value can be set again.
        if (s == "null") { v.reset(); return true; }
        v = A::LoadAsset(std::string(s), err);
        return v != nullptr;
    }
    // The clone shares the loaded asset with its source; the asset itself is not duplicated.
    static void Copy(std::shared_ptr<A>& d, const std::shared_ptr<A>& s, const CloneMap&) { d = s; }
};

// ---- events bound in data ----

/// [{"target": "Canvas/Manager", "component": "SceneUIManager", "operation": "ButtonPressed",
///   "arg": {"object": "Canvas/Pause"}}]; arg may be a bool, number, text, or {"object": path}.
template <>
struct Codec<Event> {
    static std::string TypeName() { return "event"; }
    static bool FromJson(Event& v, const json& j, LoadContext& ctx, std::string& err);
    static std::string ToText(const Event& v);
    static bool FromText(Event&, std::string_view, std::string& err) {
        err = "events cannot be set from text";
        return false;
    }
    static void Copy(Event& d, const Event& s, const CloneMap& map);
};

} // namespace engine
