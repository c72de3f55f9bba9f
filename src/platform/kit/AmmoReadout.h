#pragma once
// The HUD's ammunition numbers: rounds in the clip and spare rounds, written into a text widget
// every frame; the working offsets place the text, showMags shows the spare count.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/ui/Text.h"

namespace kit {

class AmmoReadout : public engine::Behaviour {
    ENGINE_COMPONENT(AmmoReadout, engine::Behaviour)
public:
    int clipAmmo = 0;
    int spareAmmo = 0;
    bool showMags = true;
    float horizontalOffset = 0, verticalOffset = 0;        // designer placement
    float horizontalOffsetAmt = 0, verticalOffsetAmt = 0;  // in use (the weapon writes them)
    engine::Ref<engine::Text> text;  // null: the Text on this object

    void Update() override;

private:
    bool placed_ = false;
    engine::Vector2 basePosition_{};  // the text's designer position, before the working offsets
};

} // namespace kit
