#pragma once
// The Mountain soldier: walks its spline path, stops at waypoint events to fire at the player once
// the player has fired, and dies into a thrown ragdoll. Its death is the game's main kill event.
// Any damage that reaches it kills it.
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/kit/Damage.h"

namespace engine {
class Animation;
class Renderer;
}
namespace packages {
class PathMover;
}

namespace game {

class EnemyAi : public kit::DamageReceiver {
    ENGINE_COMPONENT(EnemyAi, kit::DamageReceiver)
public:
    static constexpr kit::ReceiverRole kRole = kit::ReceiverRole::Scripted;

    engine::Ref<engine::Animation> anim;  // clips "walk", "run", "shoot"
    engine::Ref<engine::GameObject> player;  // "FPS Player", found at start
    engine::Ref<engine::Renderer> muzzleFlash;  // its object is shown while firing
    engine::Ref<engine::Transform> dead;  // the ragdoll spawned at death
    engine::Ref<engine::Transform> deadReplacement;  // ragdoll template: {"asset": "prefabs/x.json"}
    bool explosionCheck = true;  // throw the whole ragdoll from below the player, else push the chest
    float damagePower = 10;
    bool once = false;  // the switch to running has happened

    void Start() override;
    void LateUpdate() override;

    /// Bound to waypoint events of the path.
    void Attack();
    /// Once per enemy (later calls, such as a second hit in the same frame, do nothing); the
    /// object is gone at the end of the frame.
    void Die();

    kit::ReceiverRole role() const override { return kRole; }
    /// Die, stop the path and disable this component. A blast passes over a disabled enemy: it is
    /// dead already, or frozen waiting for the final-kill bullet.
    void TakeDamage(const kit::Damage& damage) override;

private:
    engine::Routine ResumeRoutine(float seconds);
    packages::PathMover* Mover();
    void Play(const char* clip);
    /// Logs a problem with the enemy's set-up once.
    void Report(bool& reported, const char* what);

    bool dying_ = false;  // Die has run; the object goes at the end of the frame
    bool reportedNoMover_ = false, reportedNoAnim_ = false, reportedNoPlayer_ = false;
    bool reportedNoCharacter_ = false, reportedNoReplacement_ = false;
};

} // namespace game
