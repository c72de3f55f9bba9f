#pragma once
// Shows the main menu's reward dialogue on the very first start only, before the menu creates the
// coin balance. The dialogue's button (MainMenuScene::crossRewardDialogue) sets the balance to 500,
// which is what its text promises when the balance starts at 0.
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

namespace game {

class WelcomeGift : public engine::Behaviour {
    ENGINE_COMPONENT(WelcomeGift, engine::Behaviour)
public:
    engine::Ref<engine::GameObject> dialogue;

    /// Before any start step: the menu's start writes the balance's key.
    void Awake() override;
};

} // namespace game
