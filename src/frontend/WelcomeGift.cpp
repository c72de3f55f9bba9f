/*
 * Opens the dialogue when no coin balance key is stored yet; a stored balance of 0 still counts as
 * a key.
 */
#include "frontend/WelcomeGift.h"

#include "core/PrefKeys.h"
#include "platform/engine/Codecs.h"
#include "platform/engine/PlayerPrefs.h"

namespace game {

ENGINE_REGISTER(WelcomeGift) {
    c.field("dialogue", &WelcomeGift::dialogue, "null; the reward dialogue shown on the first start");
}

void WelcomeGift::Awake() {
    if (dialogue && !engine::PlayerPrefs::HasKey(PrefKeys::totalCoins)) dialogue->SetActive(true);
}

} // namespace game
