#pragma once
// One translatable text: the same label in eleven languages, written every frame into the text
// widget of its object in the process-wide selected language. The translations are scene data;
// there is no central table. Put it only on static labels: it overwrites its widget every frame.
#include <string>
#include <string_view>

#include "platform/engine/Component.h"

namespace game {

class LocalizationGeneric : public engine::Behaviour {
    ENGINE_COMPONENT(LocalizationGeneric, engine::Behaviour)
public:
    /// The language every localised text shows. Nothing in the game changes it.
    static inline std::string selectedLanguage = "English";

    std::string englishText = "eng", germanText = "eng", arabicText = "eng", ChineseText = "eng",
                PortugueseText = "eng", SpanishText = "eng", RussianText = "eng", JapaneseText = "eng",
                hindiText = "eng", FrenchText = "eng", koreanText = "eng";

    void Update() override;

    /// The text for a language name (exact, case-sensitive), or null for a name that is none of the eleven.
    const std::string* TextFor(std::string_view language) const;

private:
    bool reportedNoText_ = false;
};

} // namespace game
