/*
 * Keeps the slider and the weapon's zoomFOV in step. A reset copies startZoomFOV into the weapon
 * and derives the slider's ends and position from it; later slider moves write back the other way.
 * The weapon is looked up at Start and at each zoom press, so a weapon change between presses is
 * not noticed until the next one.
 */
#include "input/ZoomSliderManager.h"

#include "platform/engine/Codecs.h"
#include "platform/engine/Debug.h"
#include "platform/engine/World.h"

namespace game {

void ZoomSliderManager::Describe(engine::ClassBuilder<ZoomSliderManager>& c) {
    c.field("sd", &ZoomSliderManager::sd, "the Slider on this object, taken at Start")
        .field("wb", &ZoomSliderManager::wb, "the first active WeaponBehavior, taken at Start and on zoom")
        .op("ZoomPressed", &ZoomSliderManager::ZoomPressed)
        .op("OnZoomValueChange", &ZoomSliderManager::OnZoomValueChange);
}

ENGINE_REGISTER(ZoomSliderManager) { ZoomSliderManager::Describe(c); }

void ZoomSliderManager::Start() {
    sd = GetComponent<engine::Slider>();
    wb = engine::FindObjectOfType<WeaponBehavior>();
    if (!sd) {
        engine::Debug::LogError("ZoomSliderManager on " + gameObject().path() + ": no Slider on this object");
        return;
    }
    if (!wb) {
        engine::Debug::LogError("ZoomSliderManager on " + gameObject().path() + ": no active WeaponBehavior in the scene");
        return;
    }
    ResetToWeapon();
    engine::Debug::Log(engine::Concat(sd->value()));
}

void ZoomSliderManager::ZoomPressed() {
    if (!sd) return;
    wb = engine::FindObjectOfType<WeaponBehavior>();
    if (!wb) return;
    ResetToWeapon();
}

void ZoomSliderManager::OnZoomValueChange() {
    engine::Debug::Log("zoom change");
    if (!sd || !wb) return;
    wb->zoomFOV = sd->value();
}

void ZoomSliderManager::ResetToWeapon() {
    // The bound setters may raise the value-changed event on the way; the last SetValue settles it.
    wb->zoomFOV = wb->startZoomFOV;
    sd->SetMaxValue(wb->zoomFOV);
    sd->SetMinValue(wb->maxZoomFOV);
    // Reads the slider's own top rather than zoomFOV, which a value-changed event from the two
    // calls above may have overwritten with an in-between value.
    sd->SetValue(sd->maxValue());
}

} // namespace game
