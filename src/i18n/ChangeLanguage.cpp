/*
 * Gives the Language preference the value "English" when the key is missing and leaves a stored
 * value as it is, logging a different word for each of the two cases.
 */
#include "i18n/ChangeLanguage.h"

#include "core/PrefKeys.h"
#include "platform/engine/Codecs.h"
#include "platform/engine/Debug.h"
#include "platform/engine/PlayerPrefs.h"

namespace game {

ENGINE_REGISTER(ChangeLanguage) {
    c.field("texts", &ChangeLanguage::texts, "[]; the menu's texts");
}

void ChangeLanguage::Start() {
    if (engine::PlayerPrefs::HasKey(PrefKeys::Language)) {
        (void)engine::PlayerPrefs::GetString(PrefKeys::Language);
        engine::Debug::Log("Else");
    } else {
        engine::PlayerPrefs::SetString(PrefKeys::Language, "English");
        engine::Debug::Log("if");
    }
}

} // namespace game
