/*
 * Builds game objects with their component lists, passes named operations through the hierarchy,
 * and finds objects by name, path or tag. An object owns its components, while parent and child
 * links are plain pointers. Local state is changed first and the World is then asked to refresh,
 * so the World sees the new state.
 */
#include "platform/engine/GameObject.h"

#include "platform/engine/Transform.h"
#include "platform/engine/World.h"

namespace engine {

// Links the Transform by hand, so it sits first in the component list and the World is not called.
// transform_ only borrows the pointer that the list owns.
GameObject::GameObject(std::string objectName) : name(std::move(objectName)) {
    auto t = std::make_unique<Transform>();
    transform_ = t.get();
    t->gameObject_ = this;
    components_.push_back(std::move(t));
}

GameObject::~GameObject() = default;

void GameObject::SetActive(bool on) {
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    World::Get().RefreshActive(*this);
}

// A root adds no leading slash, so Find treats the result as a suffix: "A/B" also fits an object
// at "X/A/B".
std::string GameObject::path() const {
    if (!parent_) return name;
    return parent_->path() + "/" + name;
}

void GameObject::AddComponentInternal(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->gameObject_ = this;
    raw->sequence_ = World::Get().NextSequence();
    components_.push_back(std::move(c));
    // Comes last so that whatever the refresh triggers sees an owner, a sequence number and a list
    // entry.
    World::Get().RefreshComponent(*raw);
}

// Leaves out the RefreshComponent call that AddComponentInternal makes, so attaching to a
// half-built tree activates nothing.
void GameObject::AttachForClone(std::unique_ptr<Component> c) {
    c->gameObject_ = this;
    c->sequence_ = World::Get().NextSequence();
    components_.push_back(std::move(c));
}

// Expects a child without a parent, as nothing here removes it from an earlier parent's list.
void GameObject::AdoptForClone(GameObject* child) {
    child->parent_ = this;
    children_.push_back(child);
    child->transform().SetLocalPosition(child->transform().localPosition());  // marks dirty
}

Component* GameObject::AddComponent(const ClassInfo& cls) {
    if (!cls.factory) return nullptr;
    auto c = cls.factory();
    Component* raw = c.get();
    AddComponentInternal(std::move(c));
    return raw;
}

Component* GameObject::GetComponent(const ClassInfo& cls) const {
    for (auto& c : components_)
        if (c->classInfo().IsA(cls) && !c->isBeingDestroyed()) return c.get();
    return nullptr;
}

Component* GameObject::GetComponent(std::string_view className) const {
    const ClassInfo* cls = Registry::Find(className);
    return cls ? GetComponent(*cls) : nullptr;
}

bool GameObject::SendMessage(std::string_view operation, const Value& arg) {
    bool any = false;
    // Index loop: a receiver may add components.
    for (size_t i = 0; i < components_.size(); ++i) {
        // Stays valid when the vector grows, because reallocation moves the owning pointers and
        // not the components.
        Component* c = components_[i].get();
        if (const OperationInfo* op = c->classInfo().FindOperation(operation)) {
            op->invoke(*c, arg);
            any = true;
        }
    }
    return any;
}

bool GameObject::SendMessageUpwards(std::string_view operation, const Value& arg) {
    bool any = false;
    Ref<GameObject> g = this;
    while (g) {
        any |= g->SendMessage(operation, arg);
        // Tests the reference again because receivers have just run; if it has become null, the
        // climb ends.
        g = g ? g->parent_ : nullptr;
    }
    return any;
}

bool GameObject::BroadcastMessage(std::string_view operation, const Value& arg) {
    bool any = SendMessage(operation, arg);
    // Works on a copy, so receivers may change the child list. Activity is checked at each child's
    // turn, so one switched off by an earlier sibling is skipped.
    std::vector<Ref<GameObject>> kids(children_.begin(), children_.end());
    for (auto& k : kids)
        if (k && k->activeInHierarchy()) any |= k->BroadcastMessage(operation, arg);
    return any;
}

namespace {
bool PathEndsWith(const GameObject& g, std::string_view path) {
    // Match names from the right: "A/B" matches any object named B whose parent is named A.
    const GameObject* cur = &g;
    while (true) {
        size_t slash = path.rfind('/');
        std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
        if (!cur || cur->name != last) return false;
        if (slash == std::string_view::npos) return true;
        path = path.substr(0, slash);
        cur = cur->parent();
        // For "/A" the first round matches "A" and leaves an empty path, so the match holds only
        // if that object has no parent.
        if (path.empty()) return cur == nullptr;  // leading "/" anchors at a root
    }
}
} // namespace

GameObject* GameObject::Find(std::string_view nameOrPath) {
    GameObject* found = nullptr;
    World::Get().ForEachObject(
        [&](GameObject& g) {
            // The callback cannot stop the walk, so the null check keeps the first match in visit
            // order.
            if (!found && g.activeInHierarchy() && PathEndsWith(g, nameOrPath)) found = &g;
        },
        false);
    return found;
}

GameObject* GameObject::FindWithTag(std::string_view t) {
    GameObject* found = nullptr;
    World::Get().ForEachObject(
        [&](GameObject& g) {
            if (!found && g.activeInHierarchy() && g.tag == t) found = &g;
        },
        false);
    return found;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view t) {
    std::vector<GameObject*> out;
    World::Get().ForEachObject(
        [&](GameObject& g) {
            if (g.activeInHierarchy() && g.tag == t) out.push_back(&g);
        },
        false);
    return out;
}

void Destroy(GameObject* obj) {
    if (obj) World::Get().QueueDestroy(obj);
}
void Destroy(Component* c) {
    if (c) World::Get().QueueDestroy(c);
}
void Destroy(GameObject* obj, float seconds) {
    if (obj) World::Get().QueueDestroy(obj, seconds);
}

GameObject* CreateGameObject(std::string_view name) { return World::Get().CreateGameObject(name); }

namespace detail {
bool PathMatches(const GameObject& g, std::string_view path) { return PathEndsWith(g, path); }
} // namespace detail

} // namespace engine
