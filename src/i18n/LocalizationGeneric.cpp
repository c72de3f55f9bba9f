/*
 * Each frame Update fetches the object's text widget, asks TextFor for the string of the shared
 * selectedLanguage and writes it into the widget. A change of that one static therefore reaches
 * each enabled label at its next Update, with no notification.
 */
#include "i18n/LocalizationGeneric.h"

#include "platform/engine/Codecs.h"
#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/StaticFields.h"
#include "platform/engine/ui/Text.h"

namespace game {

ENGINE_REGISTER(LocalizationGeneric) {
    c.field("englishText", &LocalizationGeneric::englishText, "\"eng\"")
        .field("germanText", &LocalizationGeneric::germanText, "\"eng\"")
        .field("arabicText", &LocalizationGeneric::arabicText, "\"eng\"")
        .field("ChineseText", &LocalizationGeneric::ChineseText, "\"eng\"")
        .field("PortugueseText", &LocalizationGeneric::PortugueseText, "\"eng\"")
        .field("SpanishText", &LocalizationGeneric::SpanishText, "\"eng\"")
        .field("RussianText", &LocalizationGeneric::RussianText, "\"eng\"")
        .field("JapaneseText", &LocalizationGeneric::JapaneseText, "\"eng\"")
        .field("hindiText", &LocalizationGeneric::hindiText, "\"eng\"")
        .field("FrenchText", &LocalizationGeneric::FrenchText, "\"eng\"")
        .field("koreanText", &LocalizationGeneric::koreanText, "\"eng\"");
}

namespace {
// The value is not read; initialising it runs the lambda, which registers the static before the
// program uses it.
[[maybe_unused]] const bool kStaticRegistered = [] {
    engine::StaticFields::Add("LocalizationGeneric.selectedLanguage", &LocalizationGeneric::selectedLanguage);
    return true;
}();
} // namespace

// The pointer returned leads into this component's own fields, so it is valid no longer than the
// component.
const std::string* LocalizationGeneric::TextFor(std::string_view language) const {
    // In the order the languages are compared.
    const std::pair<std::string_view, const std::string*> table[] = {
        {"English", &englishText}, {"German", &germanText},   {"Arabic", &arabicText},   {"Chinese", &ChineseText},
        {"Portuguese", &PortugueseText}, {"Spanish", &SpanishText}, {"Russian", &RussianText}, {"Japanese", &JapaneseText},
        {"Hindi", &hindiText},     {"French", &FrenchText},   {"Korean", &koreanText},
    };
    for (const auto& [name, text] : table)
        if (language == name) return text;
    // Null keeps an unknown language apart from a translation that is an empty string.
    return nullptr;
}

void LocalizationGeneric::Update() {
    auto* widget = GetComponent<engine::Text>();
    if (!widget) {
        // Update comes back here every frame, so the flag limits the error to one per component.
        if (!reportedNoText_) {
            reportedNoText_ = true;
            engine::Debug::LogError("LocalizationGeneric on " + gameObject().path() +
                                    ": the object has no Text to translate; it is left alone");
        }
        return;
    }
    // With an unknown language the widget keeps the text it already has.
    if (const std::string* text = TextFor(selectedLanguage)) widget->text = *text;
}

} // namespace game
