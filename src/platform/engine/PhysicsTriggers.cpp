// Which pairs collide (ignored pairs and layers, triggers kept out of the step) and the trigger
// overlaps tested after each step, turned into enter, stay and exit events.
#include <algorithm>
#include <iterator>
#include <utility>

#include "platform/engine/Debug.h"
#include "platform/engine/PhysicsInternal.h"

namespace engine {

namespace {

using PI = PhysicsInternal;

// Gathers the distinct colliders of one object that touch a trigger, for CurrentOverlaps. One
// collector serves many tests, so other must be set and found emptied before each contactPairTest.
struct OverlapCollector : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* other = nullptr;
    std::vector<Collider*>& found;
    explicit OverlapCollector(std::vector<Collider*>& into) : found(into) {}
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        // Bullet also reports points that are near but still apart, with a positive distance. Only
        // touching (0) or penetrating (below 0) points count as an overlap.
        if (cp.getDistance() > 0) return 0;
        // Bullet may pass the two objects in either order, so the side is picked by comparing with
        // other.
        const btCollisionObjectWrapper* w = w0->getCollisionObject() == other ? w0 : w1;
        // One collider can give several contact points, and a compound body several colliders.
        // Four points on one box add it once.
        if (Collider* c = PI::WrapperCollider(w); c && std::find(found.begin(), found.end(), c) == found.end())
            found.push_back(c);
        return 0;
    }
};

} // namespace

// Bullet asks this for broadphase pairs during the step. The cheap tests come first, and the walk
// over ignored pairs runs only for pairs that could really collide.
bool PhysicsInternal::Dispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
    if (querying) return true;
    // Triggers are tested after the step (CurrentOverlaps), never inside it.
    if (a->getInternalType() == btCollisionObject::CO_GHOST_OBJECT || b->getInternalType() == btCollisionObject::CO_GHOST_OBJECT)
        return false;
    if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject()) return false;
    if (ObjectsIgnored(a, b)) return false;
    // Bullet's own rules still apply, such as skipping a pair when both objects are asleep.
    return btCollisionDispatcher::needsCollision(a, b);
}

// ---- ignoring ----

bool PhysicsInternal::PairIgnored(const Collider& a, const Collider& b) {
    // Reads the state without creating it, so the world must already exist.
    const State& s = *state;
    // Each layer has a 32-bit mask of the layers it ignores. If layer 8 ignores layer 9,
    // layerIgnore[8] has bit 9 set. The & 31 keeps both the index and the shift in range.
    if (s.anyLayerIgnore && (s.layerIgnore[a.gameObject().layer & 31] >> (b.gameObject().layer & 31) & 1u)) return true;
    // A pair is stored in the order it was given, so both orders are compared.
    for (auto& [x, y] : s.ignored)
        if ((x == a.objectId() && y == b.objectId()) || (x == b.objectId() && y == a.objectId())) return true;
    return false;
}

// Answers for whole Bullet objects, where PairIgnored answers for two colliders. A body's compound
// stands for several colliders, and one ignored pair among them is enough to skip the pair of
// objects.
bool PhysicsInternal::ObjectsIgnored(const btCollisionObject* a, const btCollisionObject* b) {
    const State& s = *state;
    if (s.anyLayerIgnore) {
        const int la = ObjectLayer(a) & 31, lb = ObjectLayer(b) & 31;
        if (s.layerIgnore[la] >> lb & 1u) return true;
    }
    if (s.ignored.empty()) return false;
    // Calls fn on the object's collider, or on each collider in a body's compound until one
    // returns true. Colliders with a Bullet object of their own are left out, because they are not
    // part of the compound.
    auto each = [](const btCollisionObject* o, auto&& fn) {
        if (Collider* c = AsCollider(o)) return fn(*c);
        if (Rigidbody* rb = AsBody(o))
            for (Collider* c : rb->colliders_)
                if (!c->object_ && fn(*c)) return true;
        return false;
    };
    return each(a, [&](Collider& ca) { return each(b, [&](Collider& cb) { return PairIgnored(ca, cb); }); });
}

void Physics::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
    auto& s = PI::S();
    // Any earlier entry goes first, in either order, so a pair is listed at most once however
    // often it is ignored, and ignore = false needs nothing more.
    std::erase_if(s.ignored, [&](auto& p) {
        return (p.first == a.objectId() && p.second == b.objectId()) || (p.first == b.objectId() && p.second == a.objectId());
    });
    if (!ignore) return;
    s.ignored.push_back({a.objectId(), b.objectId()});
    // Drop any contacts the pair already has; needsCollision keeps them from coming back.
    Flush();
    // A collider without its own object is represented in the world by its body's object. The
    // result is null when neither has been built.
    auto objectOf = [](Collider& c) -> btCollisionObject* {
        if (c.object_) return c.object_;
        return c.body_ ? c.body_->body_ : nullptr;
    };
    btCollisionObject* oa = objectOf(a);
    btCollisionObject* ob = objectOf(b);
    // An object outside the broadphase has no handle, and findPair returns null when the bounding
    // boxes do not overlap. In both cases there are no contacts to drop.
    if (oa && ob && oa->getBroadphaseHandle() && ob->getBroadphaseHandle())
        if (btBroadphasePair* p = s.world.getPairCache()->findPair(oa->getBroadphaseHandle(), ob->getBroadphaseHandle()))
            s.world.getPairCache()->cleanOverlappingPair(*p, &s.dispatcher);
}

// Looks only at pairs set by IgnoreCollision; layers are answered by GetIgnoreLayerCollision.
bool Physics::GetIgnoreCollision(const Collider& a, const Collider& b) {
    if (!PI::state) return false;
    for (auto& [x, y] : PI::state->ignored)
        if ((x == a.objectId() && y == b.objectId()) || (x == b.objectId() && y == a.objectId())) return true;
    return false;
}

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    if (layer1 < 0 || layer1 >= 32 || layer2 < 0 || layer2 >= 32) {
        Debug::LogError(Concat("Physics.IgnoreLayerCollision: layers must be 0..31, got ", layer1, " and ", layer2));
        return;
    }
    auto& s = PI::S();
    // The rule is written into both masks so that a lookup works from either side. For layers 8
    // and 9, b1 is bit 9 in layerIgnore[8] and b2 is bit 8 in layerIgnore[9].
    const uint32_t b1 = 1u << layer2, b2 = 1u << layer1;
    s.layerIgnore[layer1] = ignore ? (s.layerIgnore[layer1] | b1) : (s.layerIgnore[layer1] & ~b1);
    s.layerIgnore[layer2] = ignore ? (s.layerIgnore[layer2] | b2) : (s.layerIgnore[layer2] & ~b2);
    // Recomputed from all masks, so that clearing the last ignored layer pair brings back the
    // quick path in the pair tests.
    s.anyLayerIgnore = std::any_of(std::begin(s.layerIgnore), std::end(s.layerIgnore), [](uint32_t m) { return m != 0; });
    if (!ignore) return;
    // Drops the contacts of existing pairs that are now ignored. Returning false keeps the pair
    // itself in the cache; true would tell Bullet to remove it.
    struct Cleaner : btOverlapCallback {
        btDispatcher* dispatcher;
        btOverlappingPairCache* cache;
        bool processOverlap(btBroadphasePair& pair) override {
            auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
            auto* b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
            if (PI::ObjectsIgnored(a, b)) cache->cleanOverlappingPair(pair, dispatcher);
            return false;
        }
    } cleaner;
    cleaner.dispatcher = &s.dispatcher;
    cleaner.cache = s.world.getPairCache();
    s.world.getPairCache()->processAllOverlappingPairs(&cleaner, &s.dispatcher);
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
    if (!PI::state || layer1 < 0 || layer1 >= 32 || layer2 < 0 || layer2 >= 32) return false;
    return (PI::state->layerIgnore[layer1] >> layer2) & 1u;
}

// ---- triggers ----

void PhysicsInternal::CurrentOverlaps(std::vector<TriggerPair>& out) {
    State& s = S();
    // needsCollision turns down ghost objects, so it has to let pairs through while these tests
    // run. The destructor restores the normal rules on leaving.
    Querying querying(s.dispatcher);
    OverlapCollector cb(s.overlapFound);
    for (Collider* t : s.triggers) {
        auto* ghost = static_cast<btGhostObject*>(t->object_);
        Rigidbody* trb = t->body_;
        // The ghost's list holds objects whose bounding boxes overlap the trigger's. They are only
        // candidates until contactPairTest checks the real shapes.
        for (int i = 0; i < ghost->getNumOverlappingObjects(); ++i) {
            btCollisionObject* o = ghost->getOverlappingObject(i);
            Collider* oc = AsCollider(o);
            // Two triggers see each other; the one created first tests the pair.
            if (oc && oc->object_ && oc->object_->getInternalType() == btCollisionObject::CO_GHOST_OBJECT &&
                oc->sequence() < t->sequence())
                continue;
            Rigidbody* orb = OwnerBody(o);
            if (!trb && !orb) continue;  // static against static
            if (trb && trb == orb) continue;  // a body's own trigger
            cb.other = o;
            cb.found.clear();
            {
                InBullet timed;
                s.world.contactPairTest(ghost, o, cb);
            }
            for (Collider* c : cb.found) {
                // The pair test ran with the ignore rules off, so they are applied here, to each
                // collider found. An ignored collider does not hide the others of the same body.
                if (c == t || PairIgnored(*t, *c)) continue;
                out.push_back({t, c, t->sequence(), c->sequence()});
            }
        }
    }
    // TriggerEvents merges this list with the last one and needs both in creation order. Sorting
    // also puts equal pairs side by side, which std::unique relies on.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

// Records the pair twice with the colliders swapped, so that each of them comes first in one
// event.
void PhysicsInternal::AddEvents(std::vector<TriggerEvent>& events, TriggerEvent::Kind kind, const TriggerPair& p) {
    events.push_back({kind, Ref<Collider>(p.a), Ref<Collider>(p.b)});
    events.push_back({kind, Ref<Collider>(p.b), Ref<Collider>(p.a)});
}

void PhysicsInternal::TriggerEvents(std::vector<TriggerEvent>& events) {
    State& s = S();
    std::vector<TriggerPair>& now = s.overlapsNow;
    now.clear();
    CurrentOverlaps(now);
    size_t i = 0, j = 0;
    // Merges two sorted lists. With old pairs (1,4), (2,5) and new pairs (2,5), (3,6), it gives
    // Exit for (1,4), Stay for (2,5) and Enter for (3,6).
    while (i < s.overlaps.size() || j < now.size()) {
        if (j == now.size() || (i < s.overlaps.size() && s.overlaps[i] < now[j])) {
            AddEvents(events, TriggerEvent::Exit, s.overlaps[i++]);
        } else if (i == s.overlaps.size() || now[j] < s.overlaps[i]) {
            AddEvents(events, TriggerEvent::Enter, now[j++]);
        } else {
            AddEvents(events, TriggerEvent::Stay, now[j]);
            ++i, ++j;
        }
    }
    // This step's pairs become the old ones for the next step. Swapping keeps the storage of both
    // vectors.
    s.overlaps.swap(now);
}

// Removing entries keeps the rest in order, so overlaps stays sorted for the next merge. The exits
// wait in queuedExits until Simulate or ColliderDestroying sends them.
void PhysicsInternal::EndOverlaps(Collider& c) {
    State& s = S();
    std::erase_if(s.overlaps, [&](const TriggerPair& p) {
        if (p.a != &c && p.b != &c) return false;
        AddEvents(s.queuedExits, TriggerEvent::Exit, p);
        return true;
    });
}

// Overlaps hold raw pointers, so an entry left behind would point to a deleted collider at the
// next merge. The state must exist.
void PhysicsInternal::DropOverlaps(Collider& c) {
    std::erase_if(state->overlaps, [&](const TriggerPair& p) { return p.a == &c || p.b == &c; });
}

void Physics::ColliderDestroying(Collider& c) {
    // Refs to a destroyed collider read null by the next dispatch, so its exits go out now,
    // while it still exists (this runs in the end-of-frame destroy pass, not in a Bullet callback).
    if (!PI::state) return;
    auto& q = PI::state->queuedExits;
    // Matching exits leave the queue before they are dispatched, so Simulate does not send them
    // again. The local list also stays unchanged if a handler queues more exits.
    std::vector<TriggerEvent> now;
    std::erase_if(q, [&](const TriggerEvent& e) {
        if (e.trigger.id() != c.objectId() && e.other.id() != c.objectId()) return false;
        now.push_back(e);
        return true;
    });
    if (!now.empty()) World::Get().DispatchTriggers(now);
}

} // namespace engine
