#pragma once
// The class database: each component class registers its designer fields and bindable operations
// by name, once, beside its definition. Scene files, bindings, messages, Invoke and the automation
// driver all reach components through it.
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/Value.h"

namespace engine {

class Component;
class GameObject;
class LoadContext;
class CloneMap;
using json = nlohmann::json;

struct FieldInfo {
    std::string name;
    std::string typeName;
    std::string doc;  // default and unit, for people reading the table
    const std::type_info* type = nullptr;
    std::function<std::string(const Component&)> getText;
    std::function<bool(Component&, std::string_view, std::string& err)> setText;
    std::function<bool(Component&, const json&, LoadContext&, std::string& err)> load;
    std::function<void(Component& dst, const Component& src, const CloneMap&)> copy;
    std::function<void*(Component&)> address;  // null for computed properties
};

struct OperationInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    const std::type_info* objectType = nullptr;  // for ArgKind::Object: what the object must be
    std::function<void(Component&, const Value&)> invoke;
};

enum CallbackBits : uint32_t {
    kAwake = 1u << 0,
    kOnEnable = 1u << 1,
    kStart = 1u << 2,
    kUpdate = 1u << 3,
    kLateUpdate = 1u << 4,
    kFixedUpdate = 1u << 5,
    kOnDisable = 1u << 6,
    kOnDestroy = 1u << 7,
    kTriggers = 1u << 8,
    kOnApplicationQuit = 1u << 9,
    kOnApplicationPause = 1u << 10,
};

class ClassInfo {
public:
    std::string name;
    const ClassInfo* parent = nullptr;
    std::unique_ptr<Component> (*factory)() = nullptr;  // null for abstract classes
    uint32_t callbacks = 0;
    /// Among the components that start in one frame, lower orders start first; equal orders keep
    /// scene order. Set-up components that others read at their start (a level's handler) go first.
    int startOrder = 0;
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;

    bool IsA(const ClassInfo& other) const {
        for (const ClassInfo* c = this; c; c = c->parent)
            if (c == &other) return true;
        return false;
    }
    /// Searches this class, then its bases.
    const FieldInfo* FindField(std::string_view fieldName) const;
    const OperationInfo* FindOperation(std::string_view opName) const;
};

class Registry {
public:
    static const ClassInfo* Find(std::string_view className);
    static void Add(ClassInfo& info);
    static std::vector<const ClassInfo*> All();
};

// ---- field codecs -------------------------------------------------------------------------------

/// What one field type needs: read from a data file, print, parse, copy into a clone.
/// Specialised for every field type used by components (numbers, text, vectors, refs, lists...).
template <class T, class Enable = void>
struct Codec;

template <class T>
concept HasCodec = requires { Codec<T>::TypeName(); };

class ClassBuilderBase {
public:
    /// See ClassInfo::startOrder.
    ClassBuilderBase& startOrder(int order) {
        info_.startOrder = order;
        return *this;
    }

protected:
    explicit ClassBuilderBase(ClassInfo& info) : info_(info) {}
    ClassInfo& info_;
};

namespace detail {
template <class T>
struct ArgOf {
    static constexpr ArgKind kind = ArgKind::Object;
};
template <>
struct ArgOf<bool> {
    static constexpr ArgKind kind = ArgKind::Bool;
};
template <>
struct ArgOf<int> {
    static constexpr ArgKind kind = ArgKind::Int;
};
template <>
struct ArgOf<float> {
    static constexpr ArgKind kind = ArgKind::Float;
};
template <>
struct ArgOf<std::string> {
    static constexpr ArgKind kind = ArgKind::String;
};

template <class A>
using Bare = std::remove_cvref_t<A>;

Object* ResolveObjectArg(const Value& v);
} // namespace detail

/// Registration helper handed to a class's registration function.
template <class T>
class ClassBuilder : public ClassBuilderBase {
public:
    explicit ClassBuilder(ClassInfo& info) : ClassBuilderBase(info) {}

    /// A stored field; doc gives its default and unit. The member may belong to a base class, so a
    /// class can list its base's fields in its own table and order.
    template <class M, class C>
        requires std::is_base_of_v<C, T>
    ClassBuilder& field(const char* name, M C::*member, const char* doc = "") {
        static_assert(HasCodec<M>, "no Codec for this field type");
        FieldInfo f;
        f.name = name;
        f.typeName = Codec<M>::TypeName();
        f.doc = doc;
        f.type = &typeid(M);
        f.getText = [member](const Component& c) { return Codec<M>::ToText(static_cast<const T&>(c).*member); };
        f.setText = [member](Component& c, std::string_view s, std::string& err) {
            return Codec<M>::FromText(static_cast<T&>(c).*member, s, err);
        };
        f.load = [member](Component& c, const json& j, LoadContext& ctx, std::string& err) {
            return Codec<M>::FromJson(static_cast<T&>(c).*member, j, ctx, err);
        };
        f.copy = [member](Component& d, const Component& s, const CloneMap& map) {
            Codec<M>::Copy(static_cast<T&>(d).*member, static_cast<const T&>(s).*member, map);
        };
        f.address = [member](Component& c) -> void* { return &(static_cast<T&>(c).*member); };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    /// A computed field reached through a getter and a setter (copied into clones through them).
    template <class V>
    ClassBuilder& property(const char* name, std::function<V(const T&)> get, std::function<void(T&, const V&)> set,
                           const char* doc = "") {
        static_assert(HasCodec<V>, "no Codec for this property type");
        FieldInfo f;
        f.name = name;
        f.typeName = Codec<V>::TypeName();
        f.doc = doc;
        f.type = &typeid(V);
        f.getText = [get](const Component& c) { return Codec<V>::ToText(get(static_cast<const T&>(c))); };
        f.setText = [get, set](Component& c, std::string_view s, std::string& err) {
            V v = get(static_cast<const T&>(c));
            if (!Codec<V>::FromText(v, s, err)) return false;
            set(static_cast<T&>(c), v);
            return true;
        };
        f.load = [get, set](Component& c, const json& j, LoadContext& ctx, std::string& err) {
            // Properties hold plain values (no refs), so a temporary is safe.
            V v = get(static_cast<const T&>(c));
            if (!Codec<V>::FromJson(v, j, ctx, err)) return false;
            set(static_cast<T&>(c), v);
            return true;
        };
        f.copy = [get, set](Component& d, const Component& s, const CloneMap&) {
            set(static_cast<T&>(d), get(static_cast<const T&>(s)));
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    /// A bindable operation: no argument, or one bool / int / float / string / object argument.
    /// Whatever it returns is ignored.
    template <class R, class C>
        requires std::is_base_of_v<C, T>
    ClassBuilder& op(const char* name, R (C::*fn)()) {
        OperationInfo o;
        o.name = name;
        o.arg = ArgKind::None;
        o.invoke = [fn](Component& c, const Value&) { (void)(static_cast<T&>(c).*fn)(); };
        info_.operations.push_back(std::move(o));
        return *this;
    }

    template <class R, class C, class A>
        requires std::is_base_of_v<C, T>
    ClassBuilder& op(const char* name, R (C::*fn)(A)) {
        using B = detail::Bare<A>;
        OperationInfo o;
        o.name = name;
        o.arg = detail::ArgOf<B>::kind;
        if constexpr (detail::ArgOf<B>::kind == ArgKind::Object) {
            o.objectType = &typeid(std::remove_pointer_t<B>);
            o.invoke = [fn](Component& c, const Value& v) {
                (void)(static_cast<T&>(c).*fn)(ObjectArg<B>(v));
            };
        } else {
            o.invoke = [fn](Component& c, const Value& v) {
                const B* a = std::get_if<B>(&v);
                (void)(static_cast<T&>(c).*fn)(a ? *a : B{});
            };
        }
        info_.operations.push_back(std::move(o));
        return *this;
    }

private:
    template <class B>
    static B ObjectArg(const Value& v) {
        Object* o = detail::ResolveObjectArg(v);
        if constexpr (std::is_pointer_v<B>) {
            return dynamic_cast<B>(o);
        } else {
            // Ref<U>
            using U = std::remove_pointer_t<decltype(std::declval<B>().get())>;
            return B(dynamic_cast<U*>(o));
        }
    }
};

namespace detail {
template <class T, class Base>
uint32_t CallbackMask();
ClassInfo& NewClassInfo(const char* name, const ClassInfo* parent);
/// A template, so that an abstract class's branch is discarded rather than compiled.
template <class T, bool Creatable>
std::unique_ptr<Component> (*FactoryFor())() {
    if constexpr (Creatable) return []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
    else return nullptr;
}
} // namespace detail

} // namespace engine

/// In a component class body: ENGINE_COMPONENT(WeaponBehavior, engine::Behaviour)
#define ENGINE_COMPONENT(Class, Base)                                  \
public:                                                                \
    using Super = Base;                                                \
    /* The name alone, usable while the class's own table is still being built. */ \
    static constexpr const char* StaticClassName() { return #Class; }  \
    static const ::engine::ClassInfo& StaticClass();                   \
    const ::engine::ClassInfo& classInfo() const override { return StaticClass(); } \
                                                                       \
private:

/// In the class's .cpp, once: ENGINE_REGISTER(WeaponBehavior) { c.field(...); c.op(...); }
/// The body receives `c`, an engine::ClassBuilder<Class>&.
#define ENGINE_REGISTER(Class) ENGINE_REGISTER_IMPL(Class, true)
/// Same for a class that cannot be created from data (abstract bases).
#define ENGINE_REGISTER_ABSTRACT(Class) ENGINE_REGISTER_IMPL(Class, false)

#define ENGINE_REGISTER_IMPL(Class, Creatable)                                                     \
    static void Register_##Class(::engine::ClassBuilder<Class>& c);                                \
    const ::engine::ClassInfo& Class::StaticClass() {                                              \
        static ::engine::ClassInfo& info = [] () -> ::engine::ClassInfo& {                         \
            ::engine::ClassInfo& i = ::engine::detail::NewClassInfo(#Class, &Class::Super::StaticClass()); \
            i.factory = ::engine::detail::FactoryFor<Class, Creatable>();                          \
            i.callbacks = ::engine::detail::CallbackMask<Class, Class::Super>();                   \
            ::engine::ClassBuilder<Class> b(i);                                                    \
            Register_##Class(b);                                                                   \
            return i;                                                                              \
        }();                                                                                       \
        return info;                                                                               \
    }                                                                                              \
    [[maybe_unused]] static const ::engine::ClassInfo& registered_##Class = Class::StaticClass();  \
    static void Register_##Class([[maybe_unused]] ::engine::ClassBuilder<Class>& c)
