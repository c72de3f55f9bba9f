#pragma once
// Every engine object (game object or component) has a generation-checked id in one process-wide
// table, so a Ref to it reads as null once it is destroyed and no use after destroy is possible.
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace engine {

struct ObjectId {
    uint32_t index = 0;  // 0 is never a live object
    uint32_t generation = 0;
    bool operator==(const ObjectId&) const = default;
};

class Object;

class ObjectTable {
public:
    static ObjectId Add(Object* object);
    /// The id stops resolving at once; the object itself is deleted by its owner.
    static void Remove(ObjectId id);
    static Object* Get(ObjectId id) {
        if (id.index == 0 || id.index >= slots_.size()) return nullptr;
        const Slot& s = slots_[id.index];
        return s.generation == id.generation ? s.object : nullptr;
    }
    static size_t LiveCount() { return slots_.size() - 1 - free_.size(); }

private:
    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
    };
    static std::vector<Slot> slots_;
    static std::vector<uint32_t> free_;
};

class Object {
public:
    Object() : id_(ObjectTable::Add(this)) {}
    virtual ~Object() { ObjectTable::Remove(id_); }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId objectId() const { return id_; }
    /// True between Destroy taking effect and the object's deletion (inside OnDestroy).
    bool isBeingDestroyed() const { return beingDestroyed_; }

protected:
    friend class World;
    bool beingDestroyed_ = false;

private:
    ObjectId id_;
};

/// Handle to an engine object; reads as null once the object is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : id_(p ? static_cast<const Object*>(p)->objectId() : ObjectId{}) {}
    Ref(T& p) : id_(static_cast<const Object&>(p).objectId()) {}
    template <class U>
        requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>)
    Ref(const Ref<U>& other) : id_(other.id()) {}

    /// Unchecked conversion; the caller knows the object is a T (or accepts null if not).
    template <class U>
    static Ref<T> FromId(ObjectId id) {
        Ref<T> r;
        r.id_ = id;
        return r;
    }

    T* get() const { return static_cast<T*>(ObjectTable::Get(id_)); }
    T* operator->() const {
        T* p = get();
        assert(p && "dereferencing a null or destroyed Ref");
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* p) const { return get() == p; }
    ObjectId id() const { return id_; }

private:
    template <class>
    friend class Ref;
    ObjectId id_;
};

} // namespace engine
