#pragma once
// The final-kill bullet: flies from the weapon to the last enemy's hit point (faster over the
// second half), tells its camera to finish the shot when it is close, and kills the enemy when a
// collider of it enters the bullet's trigger volume. One flies at a time; a bullet that has lost
// its target, or has not struck a few seconds after it should have arrived, strikes at once, so
// that no level can stick at its last enemy.
#include <memory>

#include "platform/engine/Collider.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/audio/AudioClip.h"

namespace game {

class BulletMover : public engine::Behaviour {
    ENGINE_COMPONENT(BulletMover, engine::Behaviour)
public:
    bool fire = false;                  // set by BulletFired
    engine::Vector3 targetPoint{};      // world point the bullet flies to
    float distance = 5000;              // current distance to targetPoint
    float targetDistance = 5;           // distance at the moment of firing
    std::shared_ptr<engine::AudioClip> deathSound;  // played when the bullet strikes
    engine::Ref<engine::GameObject> blood;          // template spawned where it strikes
    engine::Ref<engine::GameObject> victim;         // run-time: the enemy it flies to, set at launch
    float flightTime = 0;                           // run-time: s since it was fired

    /// Arms the bullet with its target.
    void BulletFired(engine::Vector3 hitPoint);
    /// A final-kill bullet is under way in this scene (the kit's NPCs hold their fire meanwhile).
    static bool UnderWay();
    /// A fired bullet has not struck yet.
    static bool InFlight();
    /// obj is (part of) the victim of the bullet in flight: hits on it count nothing meanwhile.
    static bool Carrying(const engine::GameObject& obj);

    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    void Strike();
    /// The strike of a bullet that will never meet its victim's colliders.
    void StrikeAtOnce();
    bool struck_ = false;
    bool aimed_ = false;  // a victim was named
    static inline engine::Ref<BulletMover> flying_;
};

} // namespace game
