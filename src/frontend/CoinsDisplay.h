#pragma once
// Shows the coin balance ("totalCoins") in its text, with thousands separated: the menu's and the
// shop's balance read-out, up to date after a purchase or a win.
#include "platform/engine/Component.h"
#include "platform/engine/ui/Text.h"

namespace game {

/// 1234567 gives "1,234,567"; negative balances keep their sign.
std::string FormatCoins(long long coins);

class CoinsDisplay : public engine::Behaviour {
    ENGINE_COMPONENT(CoinsDisplay, engine::Behaviour)
public:
    engine::Ref<engine::Text> text;  // null: the text on this object

    void Update() override;
};

} // namespace game
