#pragma once
// Damage as one value, and the one way to find what takes it. Every receiver (characters and their
// hit zones, the player, props, mines, and any game component that wants hits) derives from
// DamageReceiver and declares its role; shots, blasts, projectiles and melee look receivers up with
// FindReceivers and deliver a Damage to the ones their rule picks.
#include <array>
#include <cstdint>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Rigidbody.h"
#include "platform/engine/Transform.h"

namespace kit {

enum class DamageKind : uint8_t { Bullet, Blast, Melee };

struct Damage {
    float amount = 0;
    engine::Vector3 point{};       // where it landed
    engine::Vector3 direction{};   // of the attack; zero when unknown
    engine::Vector3 sourcePosition{};  // where the attacker stood, when hasSourcePosition
    bool hasSourcePosition = false;
    engine::Ref<engine::Transform> source;  // the attacker; null for none
    DamageKind kind = DamageKind::Bullet;
    bool fromPlayer = false;
    engine::Ref<engine::Rigidbody> hitBody;  // the body part hit, for the ragdoll push; null for none
    engine::Vector3 bodyForce{};             // impulse for the ragdoll; zero: the receiver decides

    /// Just an amount: what messages and data bindings deliver.
    static Damage Amount(float amount) {
        Damage d;
        d.amount = amount;
        return d;
    }
    /// An attack from a known position.
    static Damage From(float amount, engine::Vector3 direction, engine::Vector3 sourcePosition,
                       engine::Ref<engine::Transform> source, DamageKind kind, bool fromPlayer) {
        Damage d;
        d.amount = amount;
        d.direction = direction;
        d.sourcePosition = sourcePosition;
        d.hasSourcePosition = true;
        d.source = source;
        d.kind = kind;
        d.fromPlayer = fromPlayer;
        return d;
    }
};

/// What a receiver is, so that each attack's rule can pick among those on an object.
enum class ReceiverRole : uint8_t {
    Scripted,   // a game's own receiver (a path-walking enemy); blasts kill it
    Character,  // a kit character's health
    HitZone,    // a part of a kit character
    Player,
    Lean,       // the player's lean collider
    Breakable,
    Falling,
    Explosive,
    Mine,
    Count
};

class DamageReceiver : public engine::Behaviour {
    ENGINE_COMPONENT(DamageReceiver, engine::Behaviour)
public:
    virtual ReceiverRole role() const = 0;
    virtual void TakeDamage(const Damage& damage) = 0;
    /// TakeDamage(Damage::Amount(amount)): the form messages and data bindings call ("ApplyDamage").
    void ApplyDamage(float amount) { TakeDamage(Damage::Amount(amount)); }
};

/// The receivers reachable from one object, by role: on the object itself, and the nearest one on
/// the object or an ancestor. Raw pointers for this call only; hold a Ref across anything that can
/// kill or remove them.
struct Receivers {
    std::array<DamageReceiver*, static_cast<size_t>(ReceiverRole::Count)> self{};
    std::array<DamageReceiver*, static_cast<size_t>(ReceiverRole::Count)> above{};

    DamageReceiver* On(ReceiverRole r) const { return self[static_cast<size_t>(r)]; }
    DamageReceiver* Above(ReceiverRole r) const { return above[static_cast<size_t>(r)]; }
    template <class T>
    T* On() const { return dynamic_cast<T*>(On(T::kRole)); }
    template <class T>
    T* Above() const { return dynamic_cast<T*>(Above(T::kRole)); }
};

/// One walk from obj to the root. Components being destroyed are skipped.
Receivers FindReceivers(const engine::GameObject& obj);

} // namespace kit
