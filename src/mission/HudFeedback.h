#pragma once
// What the HUD shows and plays around the rules, without touching them:
// - PauseKey: the "Pause" button of the input map ("P") presses the HUD's pause button, or the
//   pause dialogue's resume button while it is shown.
// - HitFeedback: a small cross at the crosshair for a moment after each hit the player lands, and
//   a distinct sound when the objective counter goes up (a kill).
// - DamageFeedback: when the player is hurt, red screen edges (stronger with the damage), the
//   hit-direction arrow toward the attacker and a short view shake (the picture only: aim and
//   shots are untouched).
// - KillCamHud: hides HUD pieces while the final-kill bullet flies.
// - MagnificationReadout: "×8" beside the scope, from the main camera's field of view.
#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/audio/AudioClip.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "platform/kit/PlayerCharacter.h"

namespace game {

class PauseKey : public engine::Behaviour {
    ENGINE_COMPONENT(PauseKey, engine::Behaviour)
public:
    engine::Ref<engine::Button> pauseButton, resumeButton;
    void Update() override;
};

class HitFeedback : public engine::Behaviour {
    ENGINE_COMPONENT(HitFeedback, engine::Behaviour)
public:
    engine::Ref<kit::PlayerCharacter> player;
    engine::Ref<engine::GameObject> marker;
    float markerSeconds = 0.15f;
    std::shared_ptr<engine::AudioClip> killSound;

    void Start() override;
    void Update() override;

private:
    float seenHit_ = -16;
    float markerUntil_ = -16;  // unscaled time
    int seenKills_ = 0;
};

class DamageFeedback : public engine::Behaviour {
    ENGINE_COMPONENT(DamageFeedback, engine::Behaviour)
public:
    engine::Ref<kit::PlayerCharacter> player;
    engine::Ref<engine::Image> edge;  // the red edge picture over the screen
    float fullDamage = 40;            // hit points that give the strongest edge
    float fadeSeconds = 0.8f;
    float arrowSeconds = 1.5f;
    float shakeDegrees = 0.5f;

    void Update() override;

private:
    float seen_ = -16;
    float strength_ = 0;
    float arrowUntil_ = -16, shakeUntil_ = -16;  // unscaled time
};

class KillCamHud : public engine::Behaviour {
    ENGINE_COMPONENT(KillCamHud, engine::Behaviour)
public:
    std::vector<engine::Ref<engine::GameObject>> hide;
    void LateUpdate() override;

private:
    std::vector<engine::Ref<engine::GameObject>> hidden_;
};

class MagnificationReadout : public engine::Behaviour {
    ENGINE_COMPONENT(MagnificationReadout, engine::Behaviour)
public:
    engine::Ref<engine::Text> text;  // null: the Text on this object
    float normalFOV = 60;           // the field of view that counts as x1
    void LateUpdate() override;
};

} // namespace game
