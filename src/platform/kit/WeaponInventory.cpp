/*
 * Swaps the active weapon among this object's direct children by lowering one and raising another
 * over several frames. Start collects the weapons, deactivates them and makes the first choice;
 * after that Update turns wheel and button input into CycleWeapon calls. SelectWeapon and
 * CycleWeapon both end in SelectIndex, which keeps one SelectionRoutine running at a time.
 * Whatever ends a switch, the routine or FinishSwitch, must clear switching and pendingWeapon_.
 * weaponOrder and restPositions_ are matched by index.
 */
#include "platform/kit/WeaponInventory.h"

#include <cmath>
#include <string>

#include "platform/engine/Codecs.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Time.h"
#include "platform/engine/render/Camera.h"
#include "platform/kit/CameraRig.h"
#include "platform/kit/GameSlots.h"
#include "platform/kit/InputState.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/Weapon.h"

namespace kit {

ENGINE_REGISTER(WeaponInventory) {
    c.field("ammoReadoutObject", &WeaponInventory::ammoReadoutObject, "null; the HUD ammo object")
        .field("sunLightObj", &WeaponInventory::sunLightObj, "null; the sun, for weapon shading")
        .field("shadeColor", &WeaponInventory::shadeColor, "0.6,0.6,0.6,1; weapon tint in shadow")
        .field("waterMuzzleFlashColor", &WeaponInventory::waterMuzzleFlashColor, "0.5,0.7,1,1")
        .field("grenadeWeapon", &WeaponInventory::grenadeWeapon, "-1; weapon number of the grenade, -1 for none")
        .field("switchTime", &WeaponInventory::switchTime, "0.5; s to lower one weapon and raise the next")
        .field("sprintSwitchDelay", &WeaponInventory::sprintSwitchDelay, "0.3; s after a sprint pose change")
        .field("switchLowerDistance", &WeaponInventory::switchLowerDistance, "0.3; m a switched weapon drops")
        .field("currentWeapon", &WeaponInventory::currentWeapon, "-1; index into weaponOrder, run-time state")
        .field("switching", &WeaponInventory::switching, "false; run-time state")
        .field("displayingGrenade", &WeaponInventory::displayingGrenade, "false")
        .field("offhandThrowActive", &WeaponInventory::offhandThrowActive, "false")
        .field("pullGrenadeState", &WeaponInventory::pullGrenadeState, "false")
        .field("grenadeThrownState", &WeaponInventory::grenadeThrownState, "false")
        .field("sprintSwitchTime", &WeaponInventory::sprintSwitchTime, "-16; s of game time")
        .field("weaponOrder", &WeaponInventory::weaponOrder, "the weapons under this object in child order; run-time state")
        .field("playerCharacter", &WeaponInventory::playerCharacter, "null: found above this object")
        .op("SelectWeapon", &WeaponInventory::SelectWeapon)
        .op("CycleWeapon", &WeaponInventory::CycleWeapon);
}

Weapon* WeaponInventory::CurrentWeapon() const { return WeaponAt(currentWeapon); }

Weapon* WeaponInventory::WeaponAt(int position) const {
    if (position < 0 || static_cast<size_t>(position) >= weaponOrder.size()) return nullptr;
    return weaponOrder[static_cast<size_t>(position)].get();
}

// Refills both lists in one pass so that index i means the same weapon in each. The present
// positions are taken as rest positions, so this must run before a switch has lowered a weapon.
void WeaponInventory::CollectWeapons() {
    weaponOrder.clear();
    restPositions_.clear();
    engine::Transform& t = transform();
    for (int i = 0; i < t.childCount(); ++i) {
        engine::GameObject& child = t.GetChild(i)->gameObject();
        if (auto* w = child.GetComponent<Weapon>()) {
            weaponOrder.emplace_back(w);
            restPositions_.push_back(child.transform().localPosition());
        }
    }
}

void WeaponInventory::Awake() {
    CollectWeapons();
    if (!playerCharacter) playerCharacter = GetComponentInParent<PlayerCharacter>();
}

void WeaponInventory::Start() {
    // Weapons added after Awake (a test or a script building the rig) still count.
    CollectWeapons();
    if (!playerCharacter) playerCharacter = GetComponentInParent<PlayerCharacter>();
    if (!playerCharacter) {
        if (engine::Camera* cam = engine::Camera::main())
            if (auto* rig = cam->GetComponent<CameraRig>(); rig && rig->playerObj)
                playerCharacter = rig->playerObj->GetComponent<PlayerCharacter>();
    }
    for (auto& w : weaponOrder)
        if (w) w->SceneStartSetUp();
    for (auto& w : weaponOrder)
        if (w) w->gameObject().SetActive(false);
    currentWeapon = -1;
    // Takes the wheel's present value as the baseline, so a wheel already off 0 at scene start
    // does not cycle weapons in the first Update.
    if (const InputState* in = InputState::active.get()) lastMouseWheel_ = in->mouseWheel;
    if (GameSlots::startWeaponChoice) GameSlots::startWeaponChoice(*this);
    else if (!weaponOrder.empty() && weaponOrder.front()) SelectIndex(0);
}

// The first match wins if two weapons share a number. Unlike CycleWeapon, this does not check
// haveWeapon.
void WeaponInventory::SelectWeapon(int weaponNumber) {
    for (size_t i = 0; i < weaponOrder.size(); ++i) {
        if (weaponOrder[i] && weaponOrder[i]->weaponNumber == weaponNumber) {
            SelectIndex(static_cast<int>(i));
            return;
        }
    }
}

void WeaponInventory::SelectIndex(int index) {
    if (index == currentWeapon && !switching) return;
    if (switching && index == pendingWeapon_) return;
    if (switching) {
        // A new choice mid-switch: the weapon being raised becomes the one to lower.
        StopCoroutine("SelectionRoutine");
        // The stopped routine never reaches its own clean-up, so position and flags are reset
        // here. currentWeapon changes only halfway through a switch, so a choice made before that
        // lowers the old weapon again, starting from rest.
        FinishSwitch();
    }
    StartCoroutine("SelectionRoutine", SelectionRoutine(index));
}

void WeaponInventory::CycleWeapon(int direction) {
    const int n = static_cast<int>(weaponOrder.size());
    if (n == 0 || direction == 0) return;
    const int step = direction > 0 ? 1 : -1;
    // With nothing current, k = 1 must land on the first weapon going forward and on the last
    // going back: with n = 3, -1 + 1 gives 0, and 0 - 1 wraps to 2.
    const int from = currentWeapon < 0 ? (step > 0 ? -1 : 0) : currentWeapon;
    for (int k = 1; k <= n; ++k) {
        // C++ % keeps the sign of its left side, so n is added before the second %: -2 % 3 is -2,
        // which becomes 1.
        const int i = ((from + step * k) % n + n) % n;
        Weapon* w = weaponOrder[static_cast<size_t>(i)].get();
        if (!w || !w->haveWeapon || !w->cycleSelect) continue;
        if (grenadeWeapon >= 0 && w->weaponNumber == grenadeWeapon) continue;
        if (i != currentWeapon) SelectIndex(i);
        return;
    }
}

// Offsets from the stored rest position, not from where the weapon is now, so repeated calls
// cannot drift. The size check covers the public weaponOrder having grown past restPositions_.
void WeaponInventory::PlaceWeapon(Weapon& w, float lowered) {
    for (size_t i = 0; i < weaponOrder.size(); ++i) {
        if (weaponOrder[i].get() != &w || i >= restPositions_.size()) continue;
        w.transform().SetLocalPosition(restPositions_[i] + engine::Vector3{0, -lowered, 0});
    }
}

void WeaponInventory::FinishSwitch() {
    if (Weapon* w = CurrentWeapon()) PlaceWeapon(*w, 0);
    switching = false;
    pendingWeapon_ = -1;
}

engine::Routine WeaponInventory::SelectionRoutine(int index) {
    switching = true;
    pendingWeapon_ = index;
    // The sprint pose has just changed: let it settle before the weapons move.
    while (engine::Time::time < sprintSwitchTime + sprintSwitchDelay) co_await engine::NextFrame{};
    // Each half of the switch gets half the time: 0.5 s gives 0.25 s down and 0.25 s up. At 0 or
    // less both movement loops are skipped.
    const float half = std::max(switchTime, 0.0f) * 0.5f;
    // Held as a Ref and tested again after each wait, because the weapon may be destroyed between
    // frames.
    engine::Ref<Weapon> old;
    if (Weapon* w = CurrentWeapon()) old = w;
    if (old) {
        old->CancelWeaponPull();
        for (float t = 0; t < half;) {
            co_await engine::NextFrame{};
            t += engine::Time::deltaTime;
            // With half = 0.25 and t = 0.1 the weapon is 0.4 of the way down, 0.12 m of 0.3.
            if (old) PlaceWeapon(*old, switchLowerDistance * engine::Mathf::Clamp01(half > 0 ? t / half : 1));
        }
        if (old) {
            PlaceWeapon(*old, 0);
            old->gameObject().SetActive(false);
        }
    }
    currentWeapon = index;
    engine::Ref<Weapon> next = CurrentWeapon();
    if (!next) {
        switching = false;
        pendingWeapon_ = -1;
        co_return;
    }
    // Lowered before it is activated, so it does not appear at rest first and then jump down.
    PlaceWeapon(*next, half > 0 ? switchLowerDistance : 0);
    next->gameObject().SetActive(true);
    next->InitializeWeapon();  // sees switching still set: the ready clip and sound play
    for (float t = 0; t < half;) {
        co_await engine::NextFrame{};
        t += engine::Time::deltaTime;
        if (next) PlaceWeapon(*next, switchLowerDistance * (1 - engine::Mathf::Clamp01(t / half)));
    }
    if (next) PlaceWeapon(*next, 0);
    switching = false;
    pendingWeapon_ = -1;
}

void WeaponInventory::OnDisable() {
    // Routines stop with the object; a switch cut off there must not leave the weapon locked.
    if (switching) FinishSwitch();
}

void WeaponInventory::Update() {
    if (const InputState* in = InputState::active.get()) {
        // Only a change of the wheel value counts, so a value held over several frames cycles
        // once; the return to 0 is stored but selects nothing.
        if (in->mouseWheel != lastMouseWheel_) {
            lastMouseWheel_ = in->mouseWheel;
            if (in->mouseWheel > 0) CycleWeapon(1);
            else if (in->mouseWheel < 0) CycleWeapon(-1);
        }
        if (in->selectNextPress) CycleWeapon(1);
        if (in->selectPrevPress) CycleWeapon(-1);
    }
    if (GameSlots::inventoryFrame) GameSlots::inventoryFrame(*this);
}

} // namespace kit
