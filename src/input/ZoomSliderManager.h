#pragma once
// Sits on the scope zoom slider. The slider runs from the current weapon's maxZoomFOV (strongest
// zoom) to its startZoomFOV (weakest) and writes its value into the weapon's zoomFOV, which the aim
// rig applies while the player is zoomed. Every zoom press starts the scope at its weakest zoom.
#include "platform/engine/Component.h"
#include "platform/engine/ui/Slider.h"
#include "weapon/WeaponBehavior.h"

namespace game {

class ZoomSliderManager : public engine::Behaviour {
    ENGINE_COMPONENT(ZoomSliderManager, engine::Behaviour)
public:
    void Start() override;

    /// Bound to the zoom control: takes the current weapon and resets the slider to its range.
    void ZoomPressed();
    /// Bound to the slider's value-changed event.
    void OnZoomValueChange();

    /// Registers the fields, private ones included.
    static void Describe(engine::ClassBuilder<ZoomSliderManager>& c);

private:
    /// zoomFOV back to startZoomFOV, the slider over maxZoomFOV..startZoomFOV at its top.
    void ResetToWeapon();

    engine::Ref<engine::Slider> sd;   // on this object
    engine::Ref<WeaponBehavior> wb;   // the current weapon
};

} // namespace game
