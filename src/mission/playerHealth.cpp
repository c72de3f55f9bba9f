/*
 * Mirrors the player's hit points on a slider and reacts when they run low. Start settles the hit
 * points and the slider, and sets ready_ only when both are there; until then Update does nothing.
 * Update then reports a loss once and grants a single heal with a rewarded-video offer.
 */
#include "mission/playerHealth.h"

#include "core/Constants.h"
#include "mission/SceneUIManager.h"
#include "platform/engine/Codecs.h"
#include "platform/engine/Debug.h"
#include "platform/engine/StaticFields.h"
#include "platform/engine/Time.h"

namespace game {

// An empty result means the level keeps the hit points the player already has; level 14, for one,
// gives 400.
std::optional<float> ConfiguredHitPoints(int configuration) {
    if (configuration == 12 || configuration == 13) return 350.0f;
    if (configuration == 14) return 400.0f;
    return std::nullopt;
}

void playerHealth::Describe(engine::ClassBuilder<playerHealth>& c) {
    c.field("player", &playerHealth::player, "null; the PlayerCharacter whose hit points the bar shows")
        .field("healthSlider", &playerHealth::healthSlider, "null; replaced by a Slider on this object")
        .field("fail", &playerHealth::fail, "false; run-time state")
        .field("once", &playerHealth::once, "false; run-time state");
}

ENGINE_REGISTER(playerHealth) { playerHealth::Describe(c); }

namespace {
[[maybe_unused]] const bool kInstanceRegistered = [] {
    engine::StaticFields::Add("playerHealth.instance", &playerHealth::instance);
    return true;
}();
} // namespace

void playerHealth::Start() {
    instance = this;
    if (!player) {
        engine::Debug::LogError("playerHealth on " + gameObject().path() + ": no player (PlayerCharacter) set");
        return;
    }
    // Must come before SetMaxValue below, which takes these hit points as the full bar: in level
    // 12 the bar runs to 350.
    if (auto hp = ConfiguredHitPoints(Constants::levelSelected)) player->hitPoints = *hp;
    if (engine::Slider* own = GetComponent<engine::Slider>()) healthSlider = own;
    if (!healthSlider) {
        engine::Debug::LogError("playerHealth on " + gameObject().path() + ": no healthSlider set and no Slider on the object");
        return;
    }
    healthSlider->SetMaxValue(player->hitPoints);
    ready_ = true;
}

void playerHealth::Update() {
    if (!ready_ || !player || !healthSlider) return;
    healthSlider->SetValue(player->hitPoints);
    // Both checks use the value read back from the slider, so they follow what the bar shows.
    const float shown = healthSlider->value();
    if (!fail && shown <= 0) {
        if (SceneUIManager* ui = SceneUIManager::instance.get()) ui->GameOver();
        // Latched even without a SceneUIManager, so GameOver is requested at most once.
        fail = true;
    }
    // Also in the frame of a loss, after it has been reported.
    if (shown <= kHealThreshold && !once) {
        // Never cleared here, so a second drop below the threshold brings no heal.
        once = true;
        player->hitPoints += kHealAmount;
        if (SceneUIManager* ui = SceneUIManager::instance.get()) ui->ShowRewardedVideoDialogue(false);
        engine::Time::timeScale = 1;
    }
}

} // namespace game
