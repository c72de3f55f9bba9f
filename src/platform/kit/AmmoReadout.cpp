#include "platform/kit/AmmoReadout.h"

#include <string>

#include "platform/engine/Codecs.h"
#include "platform/engine/ui/RectTransform.h"

namespace kit {

ENGINE_REGISTER(AmmoReadout) {
    c.field("clipAmmo", &AmmoReadout::clipAmmo, "0; rounds in the clip")
        .field("spareAmmo", &AmmoReadout::spareAmmo, "0; rounds outside the clip")
        .field("showMags", &AmmoReadout::showMags, "true; the spare count is shown")
        .field("horizontalOffset", &AmmoReadout::horizontalOffset, "0; designer placement")
        .field("verticalOffset", &AmmoReadout::verticalOffset, "0; designer placement")
        .field("horizontalOffsetAmt", &AmmoReadout::horizontalOffsetAmt, "0; in use, the weapon writes it")
        .field("verticalOffsetAmt", &AmmoReadout::verticalOffsetAmt, "0; in use, the weapon writes it")
        .field("text", &AmmoReadout::text, "null: the Text on this object");
}

void AmmoReadout::Update() {
    if (!text) text = GetComponent<engine::Text>();
    engine::Text* t = text.get();
    // A disabled text is the readout hidden (the player character's showAmmo is off).
    if (!t || !t->enabled()) return;
    std::string s = std::to_string(clipAmmo);
    if (showMags) s += " / " + std::to_string(spareAmmo);
    if (t->text != s) t->text = s;
    // The working offsets shift the text from where the designer put it (a melee weapon moves it aside).
    if (auto* rect = t->GetComponent<engine::RectTransform>()) {
        if (!placed_) {
            placed_ = true;
            basePosition_ = rect->anchoredPosition;
        }
        rect->anchoredPosition = basePosition_ + engine::Vector2{horizontalOffsetAmt, verticalOffsetAmt};
    }
}

} // namespace kit
