/*
 * Reads the stored coin balance every frame and writes it to a text with its thousands grouped.
 */
#include "frontend/CoinsDisplay.h"

#include <string>

#include "core/PrefKeys.h"
#include "platform/engine/Codecs.h"
#include "platform/engine/PlayerPrefs.h"

namespace game {

ENGINE_REGISTER(CoinsDisplay) {
    c.field("text", &CoinsDisplay::text, "null; the text on this object");
}

std::string FormatCoins(long long coins) {
    std::string digits = std::to_string(coins < 0 ? -coins : coins);
    std::string out;
    for (size_t k = 0; k < digits.size(); ++k) {
        // A comma goes in wherever a multiple of three digits remains: 1234567 gets one before k =
        // 1 and k = 4. The k > 0 test keeps 123456 from starting with one.
        if (k > 0 && (digits.size() - k) % 3 == 0) out += ',';
        out += digits[k];
    }
    return coins < 0 ? "-" + out : out;
}

void CoinsDisplay::Update() {
    engine::Text* shown = text ? text.get() : GetComponent<engine::Text>();
    if (shown) shown->text = FormatCoins(engine::PlayerPrefs::GetInt(PrefKeys::totalCoins, 0));
}

} // namespace game
