#include "platform/engine/World.h"

#include <algorithm>

#include "platform/engine/Capacity.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

namespace engine {

struct World::RoutineEntry {
    Ref<Component> owner;
    const Component* ownerPtr = nullptr;  // identity for lookups, never dereferenced
    std::string name;
    Routine::Handle handle;
    double deadline = 0;
    int queuedFrame = 0;
    bool dead = false;
    bool running = false;
};

struct World::InvokeEntry {
    Ref<Component> owner;
    const Component* ownerPtr = nullptr;
    const OperationInfo* op = nullptr;  // found when the call is asked for; the registry never moves it
    double deadline = 0;
    double repeat = -1;
    int queuedFrame = 0;
    bool zeroDelay = false;
    bool dead = false;
};

namespace {
// Double-precision copies of the clocks, so deadlines do not drift over long sessions.
double GameTime() { return Time::timeAsDouble; }
double RealTime() { return Time::realtimeAsDouble; }
} // namespace

World& World::Get() {
    static World* world = new World();  // never destroyed: objects may outlive static teardown
    return *world;
}

World::World() {
    // Room for a busy level's routines and delayed calls from the start.
    routines_.reserve(128);
    spareRoutines_.reserve(128);
    invokes_.reserve(128);
    persistent_.name = "DontDestroyOnLoad";
    assets_.name = "Assets";
    assets_.live_ = false;
    scenes_.push_back(std::make_unique<Scene>());
    scenes_.back()->name = "Untitled";
    active_ = scenes_.back().get();
}

Scene* World::NewScene(std::string_view name) {
    scenes_.push_back(std::make_unique<Scene>());
    scenes_.back()->name = std::string(name);
    return scenes_.back().get();
}

namespace {
void Walk(GameObject& g, const std::function<void(GameObject&)>& fn, bool includeInactive) {
    if (!includeInactive && !g.activeInHierarchy()) return;
    fn(g);
    // Copy-free walk; callers must not restructure the tree from inside fn.
    for (GameObject* ch : g.children()) Walk(*ch, fn, includeInactive);
}
} // namespace

void World::ForEachObject(const std::function<void(GameObject&)>& fn, bool includeInactive) {
    // The active scene first, then the other loaded ones, then the persistent objects; no list is
    // built, as this runs several times a frame.
    auto walkScene = [&](Scene& s) {
        for (GameObject* r : s.roots_) Walk(*r, fn, includeInactive);
    };
    if (active_) walkScene(*active_);
    for (auto& s : scenes_)
        if (s.get() != active_ && s->live_) walkScene(*s);
    walkScene(persistent_);
}

bool World::WalksBefore(const GameObject& a, const GameObject& b) const {
    auto sceneRank = [this](const Scene* s) -> size_t {
        if (s == active_) return 0;
        for (size_t i = 0; i < scenes_.size(); ++i)
            if (scenes_[i].get() == s) return i + 1;
        return scenes_.size() + 1;  // objects kept across loads walk last
    };
    // Each object's place: its scene, then its index among the siblings at every level from the root.
    auto place = [&](const GameObject& g, size_t* out, size_t& depth) {
        const GameObject* chain[64];
        size_t n = 0;
        for (const GameObject* o = &g; o && n < 64; o = o->parent_) chain[n++] = o;
        depth = 0;
        out[depth++] = sceneRank(chain[n - 1]->scene_);
        for (size_t i = n; i-- > 0;) {
            const GameObject* o = chain[i];
            const auto& siblings = o->parent_ ? o->parent_->children_ : o->scene_->roots_;
            out[depth++] = static_cast<size_t>(std::find(siblings.begin(), siblings.end(), o) - siblings.begin());
        }
    };
    size_t pa[65], pb[65], da = 0, db = 0;
    place(a, pa, da);
    place(b, pb, db);
    // Depth-first: an ancestor walks before its descendants.
    return std::lexicographical_compare(pa, pa + da, pb, pb + db);
}

GameObject* World::CreateDetached(std::string_view name) {
    objects_.push_back(std::make_unique<GameObject>(std::string(name)));
    ++created_;
    GameObject* g = objects_.back().get();
    g->transform_->sequence_ = nextSequence_++;
    return g;
}

GameObject* World::CreateGameObject(std::string_view name) {
    GameObject* g = CreateDetached(name);
    Integrate(g, active_);
    return g;
}

void World::MoveToScene(GameObject* root, Scene* s) {
    std::function<void(GameObject&)> set = [&](GameObject& g) {
        g.scene_ = s;
        for (GameObject* ch : g.children_) set(*ch);
    };
    set(*root);
}

void World::Integrate(GameObject* root, Scene* scene, GameObject* parent) {
    MoveToScene(root, scene);
    root->parent_ = parent;
    if (parent) parent->children_.push_back(root);
    else if (scene) scene->roots_.push_back(root);
    root->transform().MarkDirty();
    RefreshActive(*root);
}

void World::RemoveRoot(GameObject* obj) {
    if (obj->parent_) {
        auto& sib = obj->parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), obj), sib.end());
        obj->parent_ = nullptr;
    } else if (obj->scene_) {
        auto& roots = obj->scene_->roots_;
        roots.erase(std::remove(roots.begin(), roots.end(), obj), roots.end());
    }
}

// ---- activation ------------------------------------------------------------------------------

void World::RefreshActive(GameObject& obj) {
    // Recompute this subtree's activeInHierarchy, delivering callbacks depth-first.
    bool parentActive = obj.parent_ ? obj.parent_->activeInHierarchy_ : (obj.scene_ && obj.scene_->live_);
    bool now = obj.activeSelf_ && parentActive;
    if (now != obj.activeInHierarchy_) {
        obj.activeInHierarchy_ = now;
        if (!now) {
            // Routines stop when their object is deactivated.
            for (auto& c : obj.components_) StopAllRoutines(*c);
        }
        // Index loops: Awake may add components or children.
        for (size_t i = 0; i < obj.components_.size(); ++i) RefreshComponent(*obj.components_[i]);
    }
    // The children as they were, held by reference: a callback may add, move or destroy some. One
    // list per depth of this recursion, kept, so activating a tree allocates nothing once warm.
    // (Read by index: a deeper call may add a level and move the lists.)
    Ref<GameObject> self = &obj;
    const size_t depth = activeDepth_++;
    if (depth == activeScratch_.size()) activeScratch_.emplace_back();
    activeScratch_[depth].assign(obj.children_.begin(), obj.children_.end());
    for (size_t i = 0; i < activeScratch_[depth].size(); ++i)
        if (Ref<GameObject> k = activeScratch_[depth][i]; k && self && k->parent_ == self.get()) RefreshActive(*k);
    activeScratch_[depth].clear();
    --activeDepth_;
}

void World::RefreshComponent(Component& c) {
    GameObject& g = *c.gameObject_;
    if (c.isBeingDestroyed()) return;
    const uint32_t cb = c.classInfo().callbacks;
    if (g.activeInHierarchy_ && !c.awoken_) {
        c.awoken_ = true;
        Ref<Component> keep = &c;
        if (cb & kAwake) c.Awake();
        if (!keep) return;
    }
    bool now = g.activeInHierarchy_ && c.enabled_ && c.awoken_;
    if (now == c.activeAndEnabled_) return;
    c.activeAndEnabled_ = now;
    Ref<Component> keep = &c;
    c.OnActiveAndEnabledChanged(now);
    if (!keep) return;
    if (now) {
        c.enabledCalled_ = true;
        if (cb & kOnEnable) c.OnEnable();
        if (!keep || !c.activeAndEnabled_) return;
        if (c.started_) AddToLists(c);
        else {
            startQueue_.push_back(keep);
            // Its callbacks join their lists when it starts, maybe in a steady frame: room now.
            if (cb & kUpdate) GrowFor(update_.items, update_.items.size() + startQueue_.size());
            if (cb & kLateUpdate) GrowFor(late_.items, late_.items.size() + startQueue_.size());
            if (cb & kFixedUpdate) GrowFor(fixed_.items, fixed_.items.size() + startQueue_.size());
        }
    } else {
        RemoveFromLists(c);
        if (c.enabledCalled_) {
            c.enabledCalled_ = false;
            if (cb & kOnDisable) c.OnDisable();
        }
    }
}

// ---- per-kind lists --------------------------------------------------------------------------

void World::DispatchList::Add(Component* c) {
    if (iterating) {
        pending.push_back(c);
        return;
    }
    auto it = std::lower_bound(items.begin(), items.end(), c,
                               [](Component* a, Component* b) { return a && b ? a->sequence() < b->sequence() : a != nullptr; });
    items.insert(it, c);
}

void World::DispatchList::Remove(Component* c) {
    auto pit = std::find(pending.begin(), pending.end(), c);
    if (pit != pending.end()) pending.erase(pit);
    auto it = std::find(items.begin(), items.end(), c);
    if (it == items.end()) return;
    if (iterating) {
        *it = nullptr;
        holes = true;
    } else {
        items.erase(it);
    }
}

template <class F>
void World::DispatchList::Run(F&& f) {
    // Anything listed may be switched off and on again while the list runs: room for it to wait.
    if (pending.capacity() < items.capacity()) {
        pending.reserve(items.capacity());
        adding.reserve(items.capacity());
    }
    iterating = true;
    const size_t n = items.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = items[i];
        if (c) f(*c);
    }
    iterating = false;
    if (holes) {
        std::erase(items, nullptr);
        holes = false;
    }
    if (!pending.empty()) {
        adding.swap(pending);
        for (Component* c : adding) Add(c);
        adding.clear();
    }
}

void World::AddToLists(Component& c) {
    if (c.inLists_) return;
    c.inLists_ = true;
    const uint32_t cb = c.classInfo().callbacks;
    if (cb & kUpdate) update_.Add(&c);
    if (cb & kLateUpdate) late_.Add(&c);
    if (cb & kFixedUpdate) fixed_.Add(&c);
}

void World::RemoveFromLists(Component& c) {
    if (!c.inLists_) return;
    c.inLists_ = false;
    const uint32_t cb = c.classInfo().callbacks;
    if (cb & kUpdate) update_.Remove(&c);
    if (cb & kLateUpdate) late_.Remove(&c);
    if (cb & kFixedUpdate) fixed_.Remove(&c);
}

void World::RunFixedUpdate() {
    fixed_.Run([](Component& c) { c.FixedUpdate(); });
}

void World::RunStart() {
    // Only those queued before this pass: objects made inside Start start next frame. The two lists
    // trade places, so both keep their room.
    std::vector<Ref<Component>>& queue = startRunning_;
    queue.swap(startQueue_);
    auto order = [](const Ref<Component>& r) { return r ? r->classInfo().startOrder : 0; };
    // Sorted only when start orders differ (a scene load): the sort takes a buffer.
    if (std::adjacent_find(queue.begin(), queue.end(), [&](auto& a, auto& b) { return order(a) > order(b); }) != queue.end())
        std::stable_sort(queue.begin(), queue.end(), [&](auto& a, auto& b) { return order(a) < order(b); });
    for (auto& r : queue) {
        Component* c = r.get();
        if (!c || c->started_ || !c->activeAndEnabled_) continue;
        c->started_ = true;
        if (c->classInfo().callbacks & kStart) c->Start();
        if (r && r->activeAndEnabled_) AddToLists(*r);
    }
    queue.clear();
}

void World::RunUpdate() {
    update_.Run([](Component& c) { c.Update(); });
}

void World::RunLateUpdate() {
    late_.Run([](Component& c) { c.LateUpdate(); });
}

void World::RunApplicationQuit() {
    std::vector<Ref<Component>> all;
    ForEachObject([&](GameObject& g) {
        for (auto& c : g.components_)
            if (c->classInfo().callbacks & kOnApplicationQuit) all.emplace_back(c.get());
    });
    for (auto& r : all)
        if (r) r->OnApplicationQuit();
}

void World::RunApplicationPause(bool paused) {
    std::vector<Ref<Component>> all;
    ForEachObject(
        [&](GameObject& g) {
            for (auto& c : g.components_)
                if ((c->classInfo().callbacks & kOnApplicationPause) && c->activeAndEnabled_) all.emplace_back(c.get());
        },
        false);
    for (auto& r : all)
        if (r && r->activeAndEnabled_) r->OnApplicationPause(paused);
}

// ---- routines --------------------------------------------------------------------------------

bool World::StepRoutine(RoutineEntry& e, bool resume) {
    // Drives the innermost routine of a chain (a routine awaiting another); false when all done.
    // A fixed array: resuming must not allocate in steady play.
    constexpr int kMaxDepth = 32;
    Routine::Handle chain[kMaxDepth];
    int depth = 0;
    chain[depth++] = e.handle;
    while (true) {
        auto& p = chain[depth - 1].promise();
        if (p.waitKind == WaitKind::Child && p.child && p.childStarted) {
            assert(depth < kMaxDepth && "routines nested too deeply");
            chain[depth++] = p.child;
        } else {
            break;
        }
    }
    e.running = true;
    if (resume) chain[depth - 1].resume();
    while (!e.dead) {
        Routine::Handle leaf = chain[depth - 1];
        if (leaf.done()) {
            if (--depth == 0) break;
            auto& pp = chain[depth - 1].promise();
            pp.child.destroy();
            pp.child = {};
            pp.waitKind = WaitKind::None;
            chain[depth - 1].resume();
            continue;
        }
        auto& p = leaf.promise();
        if (p.waitKind == WaitKind::Child && p.child && !p.childStarted) {
            assert(depth < kMaxDepth && "routines nested too deeply");
            p.childStarted = true;
            chain[depth++] = p.child;
            p.child.resume();
            continue;
        }
        switch (p.waitKind) {
        case WaitKind::Scaled: e.deadline = GameTime() + p.waitSeconds; break;
        case WaitKind::Realtime: e.deadline = RealTime() + p.waitSeconds; break;
        default: break;
        }
        e.queuedFrame = Time::frameCount;
        e.running = false;
        return true;
    }
    e.running = false;
    return false;
}

void World::StartRoutine(Component& owner, std::string_view name, Routine routine) {
    if (!routine.valid()) return;
    // Entries of finished routines are used again (their name keeps its room).
    std::unique_ptr<RoutineEntry> e;
    if (spareRoutines_.empty()) {
        e = std::make_unique<RoutineEntry>();
    } else {
        e = std::move(spareRoutines_.back());
        spareRoutines_.pop_back();
    }
    e->owner = &owner;
    e->ownerPtr = &owner;
    e->name.assign(name);
    e->handle = routine.Release();
    e->deadline = 0;
    e->queuedFrame = 0;
    e->dead = e->running = false;
    RoutineEntry* raw = e.get();
    routines_.push_back(std::move(e));
    // A routine ending in a later frame hands its entry back there.
    GrowFor(spareRoutines_, routines_.size() + spareRoutines_.size());
    // Runs at once, inside this call, up to its first wait.
    if (!StepRoutine(*raw, true)) raw->dead = true;
    if (raw->dead && raw->handle) {
        raw->handle.destroy();
        raw->handle = {};
    }
}

void World::RunRoutines() {
    const size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineEntry* e = routines_[i].get();
        if (e->dead) continue;
        if (!e->owner) {
            e->dead = true;
            continue;
        }
        if (Time::frameCount <= e->queuedFrame) continue;
        // Find the wait of the innermost routine.
        Routine::Handle leaf = e->handle;
        while (leaf.promise().waitKind == WaitKind::Child && leaf.promise().child) leaf = leaf.promise().child;
        auto& p = leaf.promise();
        bool due = false;
        switch (p.waitKind) {
        case WaitKind::Scaled: due = GameTime() >= e->deadline - 1e-9; break;
        case WaitKind::Realtime: due = RealTime() >= e->deadline - 1e-9; break;
        case WaitKind::Until: due = !p.until || p.until(); break;
        default: due = true; break;
        }
        if (!due || e->dead) continue;
        if (!StepRoutine(*e, true)) e->dead = true;
    }
    size_t kept = 0;
    for (size_t i = 0; i < routines_.size(); ++i) {
        std::unique_ptr<RoutineEntry>& e = routines_[i];
        if (e->dead && !e->running) {
            if (e->handle) e->handle.destroy();
            e->handle = {};
            e->owner = nullptr;
            spareRoutines_.push_back(std::move(e));
        } else {
            if (kept != i) routines_[kept] = std::move(e);
            ++kept;
        }
    }
    routines_.resize(kept);
}

void World::StopRoutines(const Component& owner, std::string_view name) {
    for (auto& e : routines_)
        if (!e->dead && e->ownerPtr == &owner && e->name == name) {
            e->dead = true;
            if (!e->running && e->handle) {
                e->handle.destroy();
                e->handle = {};
            }
        }
}

void World::StopAllRoutines(const Component& owner) {
    for (auto& e : routines_)
        if (!e->dead && e->ownerPtr == &owner) {
            e->dead = true;
            if (!e->running && e->handle) {
                e->handle.destroy();
                e->handle = {};
            }
        }
}

bool World::IsRoutineRunning(const Component& owner, std::string_view name) const {
    for (auto& e : routines_)
        if (!e->dead && e->ownerPtr == &owner && e->name == name) return true;
    return false;
}

size_t World::runningRoutineCount() const {
    size_t n = 0;
    for (auto& e : routines_) n += e->dead ? 0 : 1;
    return n;
}

// ---- delayed calls ---------------------------------------------------------------------------

void World::AddInvoke(Component& owner, std::string_view op, float seconds, float repeat) {
    const OperationInfo* info = owner.classInfo().FindOperation(op);
    if (!info) {
        Debug::LogError(Concat("Invoke: ", owner.classInfo().name, " has no operation '", op, "'"));
        return;
    }
    InvokeEntry e;
    e.owner = &owner;
    e.ownerPtr = &owner;
    e.op = info;
    e.deadline = GameTime() + std::max(0.0f, seconds);
    e.repeat = repeat;
    e.queuedFrame = Time::frameCount;
    e.zeroDelay = seconds <= 0;
    invokes_.push_back(std::move(e));
}

void World::RunInvokes() {
    const size_t n = invokes_.size();
    for (size_t i = 0; i < n; ++i) {
        if (invokes_[i].dead) continue;
        Component* c = invokes_[i].owner.get();
        if (!c) {
            invokes_[i].dead = true;
            continue;
        }
        bool due = GameTime() >= invokes_[i].deadline - 1e-9 &&
                   (!invokes_[i].zeroDelay || Time::frameCount > invokes_[i].queuedFrame);
        if (!due) continue;
        const OperationInfo* op = invokes_[i].op;  // the call may add invokes and move the list
        if (invokes_[i].repeat > 0) {
            invokes_[i].deadline += invokes_[i].repeat;
            invokes_[i].zeroDelay = false;
        } else {
            invokes_[i].dead = true;
        }
        op->invoke(*c, {});
    }
    std::erase_if(invokes_, [](const InvokeEntry& e) { return e.dead; });
}

void World::CancelInvokes(const Component& owner, std::string_view op) {
    for (auto& e : invokes_)
        if (e.ownerPtr == &owner && (op.empty() || e.op->name == op)) e.dead = true;
}

bool World::IsInvoking(const Component& owner, std::string_view op) const {
    for (auto& e : invokes_)
        if (!e.dead && e.ownerPtr == &owner && (op.empty() || e.op->name == op)) return true;
    return false;
}

// ---- destruction -----------------------------------------------------------------------------

void World::QueueDestroy(GameObject* obj) {
    if (!obj || obj->destroyQueued_) return;
    obj->destroyQueued_ = true;
    destroyQueue_.emplace_back(obj);
}

void World::QueueDestroy(Component* c) {
    if (!c) return;
    if (dynamic_cast<Transform*>(c)) {
        QueueDestroy(&c->gameObject());
        return;
    }
    componentDestroyQueue_.emplace_back(c);
}

void World::QueueDestroy(GameObject* obj, float seconds) {
    if (!obj) return;
    if (seconds <= 0) {
        QueueDestroy(obj);
        return;
    }
    timedDestroys_.push_back({obj, GameTime() + seconds});
}

void World::RunDelayedDestroys() {
    for (auto& t : timedDestroys_)
        if (t.obj && GameTime() >= t.deadline - 1e-9) {
            QueueDestroy(t.obj.get());
            t.obj = nullptr;
        }
    std::erase_if(timedDestroys_, [](const TimedDestroy& t) { return !t.obj; });
}

void World::FlushDestroyQueue() {
    // Each queued id is looked up again: an earlier destroy in this flush may have taken it.
    // Each queue trades places with its flushing list, so both keep their room.
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        componentFlushing_.swap(componentDestroyQueue_);
        for (auto& r : componentFlushing_)
            if (r) DestroyComponentNow(r.get());
        componentFlushing_.clear();
        objectFlushing_.swap(destroyQueue_);
        for (auto& r : objectFlushing_)
            if (r) DestroyNow(r.get());
        objectFlushing_.clear();
    }
}

void World::DestroyComponentNow(Component* c) {
    Ref<Component> keep = c;
    GameObject& g = c->gameObject();
    if (c->activeAndEnabled_) {
        c->enabled_ = false;
        RefreshComponent(*c);
    }
    if (!keep) return;
    StopAllRoutines(*c);
    CancelInvokes(*c);
    RemoveFromLists(*c);
    c->beingDestroyed_ = true;
    if (c->awoken_ && (c->classInfo().callbacks & kOnDestroy)) c->OnDestroy();
    auto& list = g.components_;
    auto it = std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; });
    if (it != list.end()) list.erase(it);
}

void World::DestroyImmediate(GameObject* obj) { DestroyNow(obj); }

void World::DestroyNow(GameObject* obj) {
    Ref<GameObject> keep = obj;
    // Deactivate the subtree first so OnDisable runs everywhere before any OnDestroy.
    obj->destroyQueued_ = true;
    if (obj->activeInHierarchy_) {
        bool was = obj->activeSelf_;
        obj->activeSelf_ = false;
        RefreshActive(*obj);
        if (!keep) return;
        obj->activeSelf_ = was;
    }
    // The tree, listed once; a list per depth of nested destroys (an OnDestroy may destroy more).
    const size_t depth = destroyDepth_++;
    if (depth == destroyScratch_.size()) destroyScratch_.emplace_back();
    destroyScratch_[depth].clear();
    CollectTree(obj, destroyScratch_[depth]);
    const size_t count = destroyScratch_[depth].size();
    auto at = [&](size_t i) { return destroyScratch_[depth][i]; };
    for (size_t i = 0; i < count; ++i) {
        GameObject* g = at(i);
        g->beingDestroyed_ = true;
        for (auto& c : g->components_) {
            StopAllRoutines(*c);
            CancelInvokes(*c);
            RemoveFromLists(*c);
            c->beingDestroyed_ = true;
        }
    }
    for (size_t i = 0; i < count; ++i)
        for (size_t k = 0; k < at(i)->components_.size(); ++k) {
            Component* c = at(i)->components_[k].get();
            if (c->awoken_ && (c->classInfo().callbacks & kOnDestroy)) c->OnDestroy();
        }
    RemoveRoot(obj);
    // Release ids at once so Refs read null, then free the memory.
    for (size_t i = 0; i < count; ++i) {
        for (auto& c : at(i)->components_) ObjectTable::Remove(c->objectId());
        ObjectTable::Remove(at(i)->objectId());
    }
    std::vector<GameObject*>& all = destroyScratch_[depth];
    std::sort(all.begin(), all.end());
    std::erase_if(objects_, [&](const std::unique_ptr<GameObject>& p) {
        return std::binary_search(all.begin(), all.end(), p.get());
    });
    all.clear();
    --destroyDepth_;
}

void World::CollectTree(GameObject* g, std::vector<GameObject*>& out) {
    out.push_back(g);
    for (GameObject* ch : g->children_) CollectTree(ch, out);
}

void World::UnloadScene(Scene* s) {
    auto roots = s->roots_;
    for (GameObject* r : roots) DestroyNow(r);
    if (s == &persistent_ || s == &assets_) return;
    std::erase_if(scenes_, [s](const std::unique_ptr<Scene>& p) { return p.get() == s; });
    if (active_ == s) active_ = nullptr;
}

void World::Reset() {
    // Held by reference: a root's OnDestroy may destroy or move another root (a pool taking back
    // what it lent out), and a stale pointer must not be destroyed twice.
    auto destroyRoots = [this](Scene& s) {
        std::vector<Ref<GameObject>> roots(s.roots_.begin(), s.roots_.end());
        for (auto& r : roots)
            if (r && !r->beingDestroyed_) DestroyNow(r.get());
    };
    for (auto& s : scenes_) destroyRoots(*s);
    for (Scene* s : {&persistent_, &assets_}) destroyRoots(*s);
    // Detached objects that were never integrated.
    while (!objects_.empty()) DestroyNow(objects_.back().get());
    scenes_.clear();
    scenes_.push_back(std::make_unique<Scene>());
    scenes_.back()->name = "Untitled";
    active_ = scenes_.back().get();
    update_.Clear();
    late_.Clear();
    fixed_.Clear();
    startQueue_.clear();
    for (auto& e : routines_)
        if (e->handle) e->handle.destroy();
    routines_.clear();
    invokes_.clear();
    destroyQueue_.clear();
    componentDestroyQueue_.clear();
    timedDestroys_.clear();
}

} // namespace engine
