/*
 * Shows shots and blasts with pooled objects. The public calls pick a pool slot, mostly by the tag
 * of what was hit, and take an object through SpawnEffect. Impacts, marks, spatters and explosions
 * then wait in pending_ with a due time, while tracers go into tracers_ and fly a path whose end
 * was measured at the shot. Update works through both lists and gives back what is finished. A
 * pool index of 0 means no such effect, and the counters rise only when an object really came.
 */
#include "platform/kit/ImpactEffects.h"

#include <algorithm>

#include "platform/engine/Codecs.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Rigidbody.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/engine/render/ParticleSystem.h"
#include "platform/kit/ObjectPool.h"
#include "platform/kit/PlayerMotor.h"

namespace engine {
/// {"tag": "Metal", "impactPoolIndex": 3, "markPoolIndex": 4, "meleeImpactPoolIndex": 0, "spatterPoolIndex": 0}
template <>
struct Codec<kit::SurfaceEffect> {
    static std::string TypeName() { return "surface effect"; }
    static bool FromJson(kit::SurfaceEffect& v, const json& j, LoadContext&, std::string& err) {
        if (!j.is_object()) {
            err = "expected {\"tag\", \"impactPoolIndex\", \"markPoolIndex\", \"meleeImpactPoolIndex\", "
                  "\"spatterPoolIndex\"}, got " +
                  j.dump();
            return false;
        }
        // Keys may come in any order. One that is left out keeps the value v already has, and keys
        // read before a failing one have already been stored.
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& k = it.key();
            if (k == "tag") {
                if (!it->is_string()) { err = "\"tag\" must be text, got " + it->dump(); return false; }
                v.tag = it->get<std::string>();
                continue;
            }
            // The four index keys share one check and one store through this pointer; null marks a
            // key that is not known.
            int* slot = k == "impactPoolIndex" ? &v.impactPoolIndex
                        : k == "markPoolIndex" ? &v.markPoolIndex
                        : k == "meleeImpactPoolIndex" ? &v.meleeImpactPoolIndex
                        : k == "spatterPoolIndex" ? &v.spatterPoolIndex
                                                  : nullptr;
            if (!slot) {
                err = "unknown key '" + k + "' (tag, impactPoolIndex, markPoolIndex, meleeImpactPoolIndex, spatterPoolIndex)";
                return false;
            }
            // The type is tested first because reading text as a number would throw. The value is
            // read as long long so that 5000000000 is refused and not cut down to fit an int; -1
            // and 2.0 are refused too.
            if (!it->is_number_integer() || it->get<long long>() < 0 || it->get<long long>() > 1000000) {
                err = "\"" + k + "\" must be a pool index (a whole number from 0), got " + it->dump();
                return false;
            }
            *slot = it->get<int>();
        }
        return true;
    }
    // The indices come in the order impact, mark, melee impact, spatter, so the JSON example above
    // reads 'Metal':3/4/0/0.
    static std::string ToText(const kit::SurfaceEffect& v) {
        return "'" + v.tag + "':" + std::to_string(v.impactPoolIndex) + "/" + std::to_string(v.markPoolIndex) + "/" +
               std::to_string(v.meleeImpactPoolIndex) + "/" + std::to_string(v.spatterPoolIndex);
    }
    static bool FromText(kit::SurfaceEffect&, std::string_view, std::string& err) {
        err = "surface effects cannot be set from text";
        return false;
    }
    static void Copy(kit::SurfaceEffect& d, const kit::SurfaceEffect& s, const CloneMap&) { d = s; }
};
} // namespace engine

namespace kit {

using engine::Vector3;

namespace {
/// Distance to the first solid surface along the ray (trigger volumes are seen through, and own's
/// colliders are not tested), or range.
float SolidDistance(Vector3 origin, Vector3 dir, float range, const engine::Transform* own) {
    float travelled = 0;
    // Each trigger volume met uses up one of four rays; after the fourth the way counts as clear
    // and range is returned.
    for (int i = 0; i < 4 && travelled < range; ++i) {
        engine::RaycastHit hit;
        if (!engine::Physics::Raycast(origin + dir * travelled, dir, hit, range - travelled,
                                      engine::Physics::DefaultRaycastLayers, own))
            break;
        travelled += hit.distance;
        if (hit.collider && !hit.collider->isTrigger) return travelled;
        // The next ray starts 1 cm past the trigger's face so that it does not meet the same face
        // again. With that face at 3 m and a wall at 10 m, travelled goes to 3.01, the next ray
        // adds 6.99 and the result is 10.
        travelled += 0.01f;
    }
    return range;
}
} // namespace

ENGINE_REGISTER(ImpactEffects) {
    c.field("surfaces", &ImpactEffects::surfaces, "[]; per surface tag, \"\" for the default")
        .field("tracerPoolIndex", &ImpactEffects::tracerPoolIndex, "0; 0: no tracers")
        .field("explosionPoolIndex", &ImpactEffects::explosionPoolIndex, "0; 0: no explosion effect")
        .field("markLifetime", &ImpactEffects::markLifetime, "10; s before a mark goes back to the pool")
        .field("spatterRange", &ImpactEffects::spatterRange, "2.5; m behind a hit body that blood reaches a wall")
        .field("tracerSpeed", &ImpactEffects::tracerSpeed, "300; m/s")
        .field("tracerLength", &ImpactEffects::tracerLength, "4; m, the drawn streak")
        .field("tracerRange", &ImpactEffects::tracerRange, "500; m a tracer flies when it hits nothing")
        .field("effectLifetime", &ImpactEffects::effectLifetime, "2; s before an impact or explosion is returned")
        .field("impactsShown", &ImpactEffects::impactsShown, "0; run-time count")
        .field("marksShown", &ImpactEffects::marksShown, "0; run-time count")
        .field("spattersShown", &ImpactEffects::spattersShown, "0; run-time count")
        .field("tracersShown", &ImpactEffects::tracersShown, "0; run-time count")
        .field("explosionsShown", &ImpactEffects::explosionsShown, "0; run-time count");
}

void ImpactEffects::Awake() {
    // Room for a busy firefight, so shots do not allocate.
    pending_.reserve(128);
    tracers_.reserve(32);
    // Written as a negation so that NaN is caught as well. At speed 0 a tracer would never reach
    // its end, so it would never go back to the pool.
    if (!(tracerSpeed > 0)) {
        engine::Debug::LogError("ImpactEffects '" + gameObject().path() + "': tracerSpeed " +
                                engine::FormatNumber(tracerSpeed) + " is not above 0; set to 300");
        tracerSpeed = 300;
    }
}

const SurfaceEffect* ImpactEffects::SurfaceFor(const std::string& surfaceTag) const {
    const SurfaceEffect* fallback = nullptr;
    // An exact match wins even when a default stands before it in the list, and of several
    // defaults the first counts. The pointer returned goes into surfaces, so it holds only until
    // that vector changes.
    for (const SurfaceEffect& s : surfaces) {
        if (s.tag == surfaceTag) return &s;
        if (s.tag.empty() && !fallback) fallback = &s;
    }
    return fallback;
}

engine::GameObject* ImpactEffects::SpawnEffect(int poolIndex, Vector3 position, engine::Quaternion rotation) {
    // Null comes back for slot 0, for a missing pool and when the pool gives nothing; callers take
    // it as "not shown" and neither count nor queue anything.
    if (poolIndex == 0) return nullptr;
    ObjectPool* pool = ObjectPool::instance;
    if (!pool) {
        // The pool is looked for again at each call, but its absence is logged once, not at every
        // shot.
        if (!reportedNoPool_)
            engine::Debug::LogError("ImpactEffects '" + gameObject().path() +
                                    "': there is no ObjectPool; impacts, marks and tracers are not shown");
        reportedNoPool_ = true;
        return nullptr;
    }
    engine::GameObject* obj = pool->Spawn(poolIndex, position, rotation);
    if (!obj) return nullptr;
    // A pooled puff plays its burst each time it is spawned.
    ForEachInTree<engine::ParticleSystem>(*obj, [](engine::ParticleSystem& ps) {
        if (!ps.gameObject().activeInHierarchy()) return;
        // Particles left from the object's last use are removed before the new burst.
        ps.Clear();
        // The emission rate serves as the size of the burst: a rate of 30 puts out 30 particles at
        // once.
        ps.Emit(engine::Mathf::RoundToInt(ps.emissionRate));
    });
    return obj;
}

void ImpactEffects::ReturnLater(engine::GameObject* obj, float seconds) {
    // The entries are not in order of time, as a mark may wait 10 s and an impact queued after it
    // 2 s, so Update has to look at the whole list. The due time is a double because a float would
    // lose fractions of a second in a long session.
    pending_.push_back({engine::Ref<engine::GameObject>(obj), engine::Time::timeAsDouble + seconds});
}

void ImpactEffects::ReturnNow(engine::GameObject* obj) {
    if (!obj) return;
    // Without a pool to take it back the object is destroyed, so it does not stay in the scene.
    if (ObjectPool::instance) ObjectPool::instance->Return(obj);
    else engine::Destroy(obj);
}

void ImpactEffects::ImpactEffect(engine::Collider* collider, Vector3 point, bool /*npcAttack*/, bool melee,
                                 Vector3 normal) {
    // A hit without a collider is looked up under the empty tag and so gets the default surface.
    const SurfaceEffect* surface = SurfaceFor(collider ? collider->gameObject().tag : std::string());
    if (!surface) return;
    // A melee hit falls back to the shot's impact when it has no slot of its own. If that is 0
    // too, SpawnEffect gives null and nothing is shown.
    const int index = melee && surface->meleeImpactPoolIndex != 0 ? surface->meleeImpactPoolIndex
                                                                  : surface->impactPoolIndex;
    engine::GameObject* effect = SpawnEffect(index, point, engine::Quaternion::LookRotation(normal));
    if (!effect) return;
    ++impactsShown;
    ReturnLater(effect, effectLifetime);
}

void ImpactEffects::BulletMarks(const engine::RaycastHit& hit, bool melee) {
    engine::Collider* collider = hit.collider.get();
    // A blade leaves no hole; moving bodies would carry a mark off the wall it seemed to be on.
    if (melee || !collider || collider->isTrigger || hit.rigidbody()) return;
    const std::string& tag = collider->gameObject().tag;
    // Tested before the table is read, so a mark index given to these two surfaces has no effect
    // here.
    if (tag == "Flesh" || tag == "Water") return;
    const SurfaceEffect* surface = SurfaceFor(tag);
    if (!surface || surface->markPoolIndex == 0) return;
    if (StickMark(surface->markPoolIndex, hit, *collider)) ++marksShown;
}

bool ImpactEffects::StickMark(int poolIndex, const engine::RaycastHit& on, engine::Collider& onto) {
    // Lifted off the surface a little so it does not flicker into it.
    engine::GameObject* mark = SpawnEffect(poolIndex, on.point + on.normal * 0.005f,
                                           engine::Quaternion::LookRotation(on.normal));
    if (!mark) return false;
    // As a child of the surface the mark also shares its end: if the surface is destroyed first,
    // Update finds the reference empty and drops the entry without a return.
    mark->transform().SetParent(&onto.transform(), true);
    ReturnLater(mark, markLifetime);
    return true;
}

void ImpactEffects::BloodSpatter(engine::Collider* victim, Vector3 point, Vector3 direction) {
    if (!victim) return;
    const SurfaceEffect* surface = SurfaceFor(victim->gameObject().tag);
    const Vector3 dir = direction.normalized();
    if (!surface || surface->spatterPoolIndex == 0 || dir == Vector3::zero()) return;
    // Thrown on through the body: past the character's own colliders (and any other body in the
    // way) to the first solid surface.
    engine::RaycastHit wall;
    Vector3 from = point + dir * 0.01f;
    float left = spatterRange;
    // Up to four rays share spatterRange. With 2.5 m and a body met after 0.5 m, the next ray has
    // 1.99 m left. The loop is left by break only with a hit in wall that is neither a tagged body
    // nor a trigger.
    for (int pass = 0;; ++pass) {
        if (pass == 4 || !engine::Physics::Raycast(from, dir, wall, left)) return;
        engine::Collider* c = wall.collider.get();
        const bool body = c && (c->gameObject().CompareTag("Flesh") || c->gameObject().CompareTag("Head"));
        // A hit without a collider also breaks out here and is turned away by the test after the
        // loop.
        if (!body && !(c && c->isTrigger)) break;
        left -= wall.distance + 0.01f;
        if (left <= 0) return;
        from = wall.point + dir * 0.01f;
    }
    engine::Collider* onto = wall.collider.get();
    // An object with a rigidbody stops the blood but takes no mark, for the same reason as in
    // BulletMarks.
    if (!onto || onto->isTrigger || wall.rigidbody()) return;
    if (onto->gameObject().CompareTag("Water")) return;
    if (StickMark(surface->spatterPoolIndex, wall, *onto)) ++spattersShown;
}

bool ImpactEffects::UnderWater() {
    // The search is repeated while there is no PlayerMotor; once found, the reference is used
    // without searching. BulletTracers asks only for the player's shots, so other shooters never
    // cause the search.
    if (!playerMotor_) playerMotor_ = engine::FindObjectOfType<PlayerMotor>();
    return playerMotor_ && playerMotor_->holdingBreath;
}

void ImpactEffects::BulletTracers(Vector3 direction, Vector3 startPos, float length, float swimLength,
                                  bool isPlayer) {
    const Vector3 dir = direction.normalized();
    if (tracerPoolIndex == 0 || dir == Vector3::zero()) return;
    // Kept at zero or more so that the tail of the streak cannot start behind startPos.
    const float hidden = std::max(0.0f, isPlayer && UnderWater() ? swimLength : length);
    // The player's tracer starts inside the player, who carries these effects.
    const float end = SolidDistance(startPos, dir, tracerRange, isPlayer ? &transform() : nullptr);
    if (end <= hidden) return;  // it would end before it is ever seen
    engine::GameObject* obj = SpawnEffect(tracerPoolIndex, startPos, engine::Quaternion::LookRotation(dir));
    if (!obj) return;
    auto* line = obj->GetComponentInChildren<engine::LineRenderer>();
    if (!line) {
        engine::Debug::LogError("ImpactEffects '" + gameObject().path() + "': tracer template in pool slot " +
                                std::to_string(tracerPoolIndex) + " has no LineRenderer; no tracers shown");
        ReturnNow(obj);
        // Slot 0 switches tracers off, so the error above is logged once and later shots return
        // early.
        tracerPoolIndex = 0;
        return;
    }
    // A pooled line may still hold the points of its last flight, so it stays off until Update has
    // set new ones.
    line->SetEnabled(false);
    ++tracersShown;
    tracers_.push_back({engine::Ref<engine::GameObject>(obj), engine::Ref<engine::LineRenderer>(line), startPos, dir,
                        0.0f, hidden, end});
}

void ImpactEffects::ExplosionEffect(Vector3 position) {
    engine::GameObject* effect = SpawnEffect(explosionPoolIndex, position, engine::Quaternion::identity());
    if (!effect) return;
    ++explosionsShown;
    ReturnLater(effect, effectLifetime);
}

void ImpactEffects::Update() {
    const double now = engine::Time::timeAsDouble;
    std::erase_if(pending_, [&](PendingReturn& p) {
        // Must come before the time test, since there is no object left to return.
        if (!p.obj) return true;  // gone with what it was stuck to
        if (now < p.at) return false;
        ReturnNow(p.obj.get());
        return true;
    });

    const float step = tracerSpeed * engine::Time::deltaTime;
    // Example with a step of 5 m, hidden 2, tracerLength 4 and end 12: the frames draw 2 to 5, 6
    // to 10 and 11 to 12 m, and on the fourth the tail is at 16, past the end, so the tracer is
    // returned.
    std::erase_if(tracers_, [&](TracerFlight& t) {
        if (!t.obj || !t.line) return true;
        t.travelled += step;
        const float head = std::min(t.travelled, t.end);
        // Taken from travelled and not from head, so the tail keeps moving after the head has
        // stopped and the streak shrinks into what it hit.
        const float tail = std::max(t.hidden, t.travelled - tracerLength);
        if (tail >= t.end) {
            ReturnNow(t.obj.get());
            return true;
        }
        // False while the head is still within the hidden metres; the line then stays off.
        const bool shown = head > tail;
        if (shown) {
            t.line->SetPosition(0, t.start + t.direction * tail);
            t.line->SetPosition(1, t.start + t.direction * head);
            t.obj->transform().SetPosition(t.start + t.direction * head);
        }
        if (t.line->enabled() != shown) t.line->SetEnabled(shown);
        return false;
    });
}

} // namespace kit
