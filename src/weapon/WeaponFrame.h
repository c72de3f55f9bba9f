#pragma once
// The weapon's per-frame behaviour, as free functions over the weapon record. The frame update
// (WeaponFrame.cpp) keeps the aim ray, shading and readouts current, decides whether the weapon may
// fire, cancels and starts reloads, clicks, switches fire modes and raises or lowers it for
// sprinting; its second half (WeaponTrigger.cpp) turns the trigger into calls of Fire. The late
// update (WeaponLateUpdate.cpp) runs after the camera has moved: scope view, slider, aim test, roll.
#include <string_view>

namespace game {

class WeaponBehavior;

/// The weapon's frame update, in its fixed step order.
void WeaponFrameUpdate(WeaponBehavior& w);
/// The weapon's late update: scope view, head-shot hide, slider, aim test, roll.
void WeaponLateUpdate(WeaponBehavior& w);

namespace weaponframe {

// Steps of the frame update that live in WeaponTrigger.cpp.
/// Pull and release, off-hand melee, trigger dispatch, burst continuation, shooting flag.
void TriggerSteps(WeaponBehavior& w);
/// Health gone: the fire and pull clips stop.
void StopOnDeath(WeaponBehavior& w);
/// Eases the weapon's local angles toward their targets (angular smooth-damp, 0.14 s).
void EaseGunAngles(WeaponBehavior& w);
/// Follows the light base and toggles the light on the flashlight (or zoom) press.
void WeaponLight(WeaponBehavior& w);

/// "PistolSprinting" or "RifleSprinting".
std::string_view SprintClipName(const WeaponBehavior& w);
/// Normalised time of the sprint clip (0 when the weapon has no such clip).
float SprintClipTime(const WeaponBehavior& w);
/// True (after one console error naming the weapon and the missing part) when the rig parts the
/// frame update reads are not wired.
bool MissingRig(const WeaponBehavior& w, std::string_view where);

/// The smoothing time of the weapon's angle easing, seconds.
inline constexpr float kGunAngleSmoothTime = 0.14f;

} // namespace weaponframe
} // namespace game
