#pragma once
// The player's health bar: mirrors the PlayerCharacter's hit points on a slider, reports the loss
// once when they run out, and grants one emergency heal per level when they fall to 25 or less.
#include <optional>

#include "platform/engine/Component.h"
#include "platform/engine/ui/Slider.h"
#include "platform/kit/PlayerCharacter.h"

namespace game {

/// Hit points a scene configuration gives the player, if it sets them (12 and 13: 350, 14: 400).
std::optional<float> ConfiguredHitPoints(int configuration);

class playerHealth : public engine::Behaviour {
    ENGINE_COMPONENT(playerHealth, engine::Behaviour)
public:
    static inline engine::Ref<playerHealth> instance;

    static constexpr float kHealThreshold = 25;
    static constexpr float kHealAmount = 50;

    engine::Ref<kit::PlayerCharacter> player;
    engine::Ref<engine::Slider> healthSlider;  // a slider on this object takes precedence

    void Start() override;
    void Update() override;

    /// Registers the fields, private ones included.
    static void Describe(engine::ClassBuilder<playerHealth>& c);

private:
    bool fail = false;  // the loss has been reported
    bool once = false;  // the emergency heal has been used
    bool ready_ = false;
};

} // namespace game
