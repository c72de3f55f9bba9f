/*
 * Five HUD behaviours that poll game state every frame instead of being called. Hits, damage and
 * kills are noticed by comparing the player's timestamps and the global kill counter with the
 * values last seen. The hit marker, arrow and shake then run until deadlines in real time, so a
 * changed time scale does not stretch them. The bullet's flight and the camera's field of view are
 * read in LateUpdate.
 */
#include "mission/HudFeedback.h"

#include <cmath>
#include <cstdio>

#include "core/Constants.h"
#include "mission/SceneUIManager.h"
#include "mission/hitDirection.h"
#include "platform/engine/Codecs.h"
#include "platform/engine/Input.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Time.h"
#include "platform/engine/render/Camera.h"
#include "weapon/BulletMover.h"

namespace game {

ENGINE_REGISTER(PauseKey) {
    c.field("pauseButton", &PauseKey::pauseButton, "null; the HUD's pause button")
        .field("resumeButton", &PauseKey::resumeButton, "null; the pause dialogue's resume button");
}

ENGINE_REGISTER(HitFeedback) {
    c.field("player", &HitFeedback::player, "null; the PlayerCharacter")
        .field("marker", &HitFeedback::marker, "null; the hit marker shown after a hit")
        .field("markerSeconds", &HitFeedback::markerSeconds, "0.15; s")
        .field("killSound", &HitFeedback::killSound, "null; played on the AudioSource here at each kill");
}

ENGINE_REGISTER(DamageFeedback) {
    c.field("player", &DamageFeedback::player, "null; the PlayerCharacter")
        .field("edge", &DamageFeedback::edge, "null; the red edge image")
        .field("fullDamage", &DamageFeedback::fullDamage, "40; hit points for the strongest edge")
        .field("fadeSeconds", &DamageFeedback::fadeSeconds, "0.8; s")
        .field("arrowSeconds", &DamageFeedback::arrowSeconds, "1.5; s the hit arrow stays")
        .field("shakeDegrees", &DamageFeedback::shakeDegrees, "0.5; the view shake's largest turn");
}

ENGINE_REGISTER(KillCamHud) { c.field("hide", &KillCamHud::hide, "[]; objects hidden while the bullet flies"); }

ENGINE_REGISTER(MagnificationReadout) {
    c.field("text", &MagnificationReadout::text, "null: the Text on this object")
        .field("normalFOV", &MagnificationReadout::normalFOV, "60; degrees seen as x1");
}

namespace {
bool Shown(const engine::Ref<engine::GameObject>& g) { return g && g->activeInHierarchy(); }
} // namespace

void PauseKey::Update() {
    if (!engine::Input::GetButtonDown("Pause")) return;
    SceneUIManager* ui = SceneUIManager::instance.get();
    if (!ui) return;
    // The dialogue decides which button the key stands for, so one key both pauses and resumes. If
    // that button is inactive, or the pause button is not interactable, the press does nothing.
    if (Shown(ui->pauseDialogue)) {
        if (resumeButton && resumeButton->IsActive()) ui->ButtonPressed(resumeButton);
    } else if (pauseButton && pauseButton->IsActive() && pauseButton->interactable) {
        ui->ButtonPressed(pauseButton);
    }
}

void HitFeedback::Start() {
    // Taking over the current values keeps hits and kills from before this start from showing as
    // new.
    if (player) seenHit_ = player->lastHitTime;
    seenKills_ = Constants::killCounter;
    if (marker) marker->SetActive(false);
}

void HitFeedback::Update() {
    const float now = engine::Time::realtimeSinceStartup;
    if (player && player->lastHitTime != seenHit_) {
        seenHit_ = player->lastHitTime;
        markerUntil_ = now + markerSeconds;
    }
    if (marker) {
        const bool show = now < markerUntil_;
        if (marker->activeSelf() != show) marker->SetActive(show);
    }
    // Several kills within one frame give one sound, and a counter set back to a lower value gives
    // none. An unset sound preference reads as 0, which is silent.
    if (Constants::killCounter > seenKills_ && killSound &&
        engine::PlayerPrefs::GetInt(Constants::soundPref, 0) == 1)
        if (auto* source = GetComponent<engine::AudioSource>()) source->PlayOneShot(killSound);
    seenKills_ = Constants::killCounter;
}

void DamageFeedback::Update() {
    const float now = engine::Time::realtimeSinceStartup;
    if (player && player->lastDamageTime != seen_) {
        // With fullDamage 40 a hit of 10 would add 0.25 and is lifted to 0.35, a hit of 20 adds
        // 0.5, and hits in quick succession add up to 1 at most.
        seen_ = player->lastDamageTime;
        // Even a graze shows; a heavy hit turns the edges fully red.
        strength_ = std::min(1.0f, strength_ + std::max(0.35f, player->lastDamageAmount / std::max(1.0f, fullDamage)));
        arrowUntil_ = now + arrowSeconds;
        shakeUntil_ = now + 0.25f;
        if (hitDirection* arrow = hitDirection::instance.get(); arrow && player->lastDamageSource)
            arrow->showHitDirection(player->lastDamageSource, true);
    }
    // arrowUntil_ starts in the past, so an arrow already active before the first damage is hidden
    // here as well.
    if (hitDirection* arrow = hitDirection::instance.get(); arrow && arrow->direction && now >= arrowUntil_ &&
                                                            arrow->direction->gameObject().activeSelf())
        arrow->direction->gameObject().SetActive(false);
    // The fade is linear: with fadeSeconds 0.8 a strength of 0.5 is gone after 0.4 s. The floor of
    // 0.05 keeps a zero setting from dividing by zero.
    strength_ = std::max(0.0f, strength_ - engine::Time::unscaledDeltaTime / std::max(0.05f, fadeSeconds));
    if (edge) {
        edge->color.a = strength_;
        if (edge->gameObject().activeSelf() != (strength_ > 0)) edge->gameObject().SetActive(strength_ > 0);
    }
    if (engine::Camera* cam = engine::Camera::main()) {
        if (now < shakeUntil_) {
            // t falls from 1 to 0 over the quarter second, so the shake dies away: halfway
            // through, a shakeDegrees of 0.5 gives at most 0.25 degrees. The differing sine rates
            // keep the two axes from moving in step.
            const float t = (shakeUntil_ - now) / 0.25f;
            const float k = shakeDegrees * t;
            cam->viewShake = {k * std::sin(now * 91.0f), k * std::sin(now * 67.0f + 1.3f), 0};
        } else {
            // Clears the last offset, which would otherwise leave the view tilted after the shake.
            cam->viewShake = {};
        }
    }
}

void KillCamHud::LateUpdate() {
    const bool flying = BulletMover::InFlight();
    // hidden_ doubles as the state: once it holds something, the hiding is done. It takes only
    // objects that were active, so pieces already hidden before the flight stay hidden after it.
    if (flying && hidden_.empty()) {
        for (auto& g : hide)
            if (g && g->activeSelf()) {
                g->SetActive(false);
                hidden_.push_back(g);
            }
    } else if (!flying && !hidden_.empty()) {
        for (auto& g : hidden_)
            if (g) g->SetActive(true);
        hidden_.clear();
    }
}

void MagnificationReadout::LateUpdate() {
    engine::Text* t = text ? text.get() : GetComponent<engine::Text>();
    const engine::Camera* cam = engine::Camera::main();
    if (!t || !cam || cam->fieldOfView <= 0) return;
    // Magnification is the ratio of the half-angle tangents, not of the angles: with normalFOV 60
    // and a camera at 30 degrees it is 0.577 / 0.268, about 2.15, where the angles alone would
    // give 2.
    const float k = std::tan(normalFOV * 0.5f * engine::Mathf::Deg2Rad) / std::tan(cam->fieldOfView * 0.5f * engine::Mathf::Deg2Rad);
    char buf[32];
    // From 9.95 one decimal would round up to 10.0, so the readout changes to whole numbers there.
    std::snprintf(buf, sizeof buf, k < 9.95f ? "\u00d7%.1f" : "\u00d7%.0f", static_cast<double>(k));
    if (t->text != buf) t->text = buf;
}

} // namespace game
