#pragma once
// The main menu's language component: makes sure the "Language" preference exists when the menu
// starts. Nothing applies the stored language to the texts; they show LocalizationGeneric's
// selected language, English.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/ui/Text.h"

namespace game {

class ChangeLanguage : public engine::Behaviour {
    ENGINE_COMPONENT(ChangeLanguage, engine::Behaviour)
public:
    std::vector<engine::Ref<engine::Text>> texts;  // the menu's texts, wired for a language picker to come

    void Start() override;
};

} // namespace game
