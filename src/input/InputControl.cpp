/*
 * Update builds the frame's input in a fixed sequence: move keys and pads first, then the move and
 * look values derived from them, then the d-pad, then the table of plain buttons. The operations
 * at the end write a separate set of fields that Update leaves alone, except that it forces
 * fireHold off during a restart. Those values therefore last from one call to the next, while the
 * polled ones are replaced on each full Update. Start has to find the PlayerCharacter first,
 * because without it Update stops at its first check.
 */
#include "input/InputControl.h"

#include <cmath>

#include "mission/SceneUIManager.h"
#include "platform/engine/Codecs.h"
#include "platform/engine/Input.h"
#include "platform/engine/Time.h"

namespace game {

namespace {

// Held is true on each frame the button is down, Down on the frame it goes down and Up on the
// frame it is released.
enum class Reading { Held, Down, Up };

// One row of the button table: which field to write, which button to ask for and how to ask. A new
// polled button needs its field, a row here and an entry in Describe.
struct ButtonField {
    // A pointer to member, so one table serves every instance. Fields inherited from
    // kit::InputState, such as jumpPress, fit as well, because a pointer to a base member converts
    // to one of the derived class.
    bool InputControl::*field;
    const char* button;  // input-manager name
    Reading reading;
};

// Frame update step 7, in order.
constexpr ButtonField kButtons[] = {
    {&InputControl::fireModePress, "Fire Mode", Reading::Down},
    {&InputControl::jumpHold, "Jump", Reading::Held},
    {&InputControl::jumpPress, "Jump", Reading::Down},
    {&InputControl::leanLeftHold, "Lean Left", Reading::Held},
    {&InputControl::leanRightHold, "Lean Right", Reading::Held},
    {&InputControl::useHold, "Use", Reading::Held},
    {&InputControl::usePress, "Use", Reading::Down},
    {&InputControl::usePressUp, "Use", Reading::Up},
    {&InputControl::grenadeHold, "Throw Grenade", Reading::Held},
    {&InputControl::meleePress, "Melee Attack", Reading::Down},
    {&InputControl::flashlightPress, "Toggle Flashlight", Reading::Down},
    {&InputControl::holsterPress, "Holster Weapon", Reading::Down},
    {&InputControl::dropPress, "Drop Weapon", Reading::Down},
    {&InputControl::bulletTimePress, "Bullet Time", Reading::Down},
    {&InputControl::deadzonePress, "Toggle Deadzone Aiming", Reading::Down},
    {&InputControl::helpPress, "Help", Reading::Down},
    {&InputControl::menuPress, "Main Menu", Reading::Down},
    {&InputControl::pausePress, "Pause", Reading::Down},
    {&InputControl::selectNextPress, "Select Next Weapon", Reading::Down},
    {&InputControl::selectPrevPress, "Select Previous Weapon", Reading::Down},
    {&InputControl::selectGrenPress, "Select Next Grenade", Reading::Down},
    {&InputControl::selectWeap1Press, "Select Weapon 1", Reading::Down},
    {&InputControl::selectWeap2Press, "Select Weapon 2", Reading::Down},
    {&InputControl::selectWeap3Press, "Select Weapon 3", Reading::Down},
    {&InputControl::selectWeap4Press, "Select Weapon 4", Reading::Down},
    {&InputControl::selectWeap5Press, "Select Weapon 5", Reading::Down},
    {&InputControl::selectWeap6Press, "Select Weapon 6", Reading::Down},
    {&InputControl::selectWeap7Press, "Select Weapon 7", Reading::Down},
    {&InputControl::selectWeap8Press, "Select Weapon 8", Reading::Down},
    {&InputControl::selectWeap9Press, "Select Weapon 9", Reading::Down},
    {&InputControl::selectWeap0Press, "Select Weapon 0", Reading::Down},
};

// Turns one table row into the matching engine query; Update calls it once per row per frame.
bool Read(const ButtonField& b) {
    switch (b.reading) {
        case Reading::Held: return engine::Input::GetButton(b.button);
        case Reading::Down: return engine::Input::GetButtonDown(b.button);
        case Reading::Up: return engine::Input::GetButtonUp(b.button);
    }
    // Reached only with a value outside the three enumerators, since each case above returns.
    return false;
}

// The on-screen joystick and look pad write the engine's virtual axes of these names; the engine
// adds them to the device's, so this is also where a device stick on the same name shows.
float PadAxis(const char* name) { return engine::Input::GetAxis(name); }

// Two opposite keys held together cancel out, just as if neither were down. Left and right give 0,
// right alone gives 1 and left alone gives -1.
float DigitalAxis(bool negative, bool positive) {
    if (positive == negative) return 0;
    return positive ? 1.0f : -1.0f;
}

// One d-pad axis. Pressed is true on the first frame of a push only; the centre re-arms it. The
// opposite pressed flag is cleared too: a smoothed axis can swing from one side to the other
// without a frame at 0, and the old side's press must not outlive its frame.
void DpadAxis(float v, bool& negHold, bool& posHold, bool& negPress, bool& posPress, bool& negLatch,
              bool& posLatch) {
    if (v > 0) {
        posHold = true;
        negHold = false;
        // Clearing the other side's latch lets a swing straight back to that side count as a new
        // push, even without a frame at 0 in between.
        negLatch = false;
        negPress = false;
        // The latch must be read before the next line sets it. If the axis goes 0, 0.4, 1, the
        // frame at 0.4 finds the latch clear and reports a press, and the frame at 1 finds it set
        // and reports none. In the other order no press would ever show.
        posPress = !posLatch;
        posLatch = true;
    } else if (v < 0) {
        negHold = true;
        posHold = false;
        posLatch = false;
        posPress = false;
        // The same edge test for the negative side. A jump from 1 to -1 reports the negative press
        // at once, because this side's latch was cleared while the axis was positive.
        negPress = !negLatch;
        negLatch = true;
    } else {
        // Only an exact 0 counts as the centre; there is no dead zone here, so the smallest
        // deflection already holds a direction.
        negHold = posHold = negPress = posPress = negLatch = posLatch = false;
    }
}

} // namespace

// Works on the length of the vector and not on each axis, so a diagonal push leaves the dead zone
// at the same deflection as a straight one.
engine::Vector2 ApplyDeadzone(engine::Vector2 v, float deadzone) {
    const float m = v.magnitude();
    // A length equal to the dead zone passes this test and comes out as 0 below, so the output has
    // no jump at the edge.
    if (m < deadzone) return engine::Vector2::zero();
    // A dead zone of the whole stick leaves nothing live (and would divide by zero).
    if (deadzone >= 1.0f) return engine::Vector2::zero();
    // With a dead zone of 0.15, (0.6, 0) becomes 0.45 / 0.85, about (0.53, 0). The length is not
    // capped: (1, 1) has length 1.41 and comes out at about 1.49, or 1.05 per axis, which is why
    // the caller clamps moveX and moveY.
    return v.normalized() * ((m - deadzone) / (1.0f - deadzone));
}

// The factors 0.125 and 8 cancel, leaving input * |input| * 60 * smoothDeltaTime. At 60 frames a
// second 0.5 gives 0.25 and 2 gives 4; fabs on one factor keeps the sign, so -0.5 gives -0.25. At
// 30 frames a second the same input gives twice as much per frame.
float AccelerateInput(float input, float smoothDeltaTime) {
    return input * 0.125f * (std::fabs(input) * 8.0f) * smoothDeltaTime * 60.0f;
}

// Being a member, this can name the private pad vectors and d-pad latches. It also lists inherited
// fields such as crouchHold and mouseWheel under this class. Each string documents a field's
// default or source, so it has to change along with the code that writes the field.
void InputControl::Describe(engine::ClassBuilder<InputControl>& c) {
    c.field("playerCharacterComponent", &InputControl::playerCharacterComponent,
            "PlayerCharacter on this object, taken at Start")
        .field("autoShoot", &InputControl::autoShoot, "false; set by AutoShoot")
        .field("fireHold", &InputControl::fireHold, "false; set by Fire, off while restarting")
        .field("firePress", &InputControl::firePress, "false; not written here")
        .field("reloadPress", &InputControl::reloadPress, "false; set by Reload")
        .field("fireModePress", &InputControl::fireModePress, "false; \"Fire Mode\" down this frame")
        .field("jumpHold", &InputControl::jumpHold, "false; \"Jump\" held")
        .field("jumpPress", &InputControl::jumpPress, "false; \"Jump\" down this frame")
        .field("crouchHold", &InputControl::crouchHold, "false; set by Crouch")
        .field("proneHold", &InputControl::proneHold, "false; not written here")
        .field("sprintHold", &InputControl::sprintHold, "true from Start; set by Sprint")
        .field("zoomHold", &InputControl::zoomHold, "false; set by Zoom")
        .field("zoomPress", &InputControl::zoomPress, "false; not written here")
        .field("leanLeftHold", &InputControl::leanLeftHold, "false; \"Lean Left\" held")
        .field("leanRightHold", &InputControl::leanRightHold, "false; \"Lean Right\" held")
        .field("useHold", &InputControl::useHold, "false; \"Use\" held")
        .field("usePress", &InputControl::usePress, "false; \"Use\" down this frame")
        .field("usePressUp", &InputControl::usePressUp, "false; \"Use\" up this frame")
        .field("toggleCameraHold", &InputControl::toggleCameraHold, "false; not written here")
        .field("toggleCameraDown", &InputControl::toggleCameraDown, "false; not written here")
        .field("grenadeHold", &InputControl::grenadeHold, "false; \"Throw Grenade\" held")
        .field("deadzonePress", &InputControl::deadzonePress, "false; \"Toggle Deadzone Aiming\" down this frame")
        .field("meleePress", &InputControl::meleePress, "false; \"Melee Attack\" down this frame")
        .field("flashlightPress", &InputControl::flashlightPress, "false; \"Toggle Flashlight\" down this frame")
        .field("holsterPress", &InputControl::holsterPress, "false; \"Holster Weapon\" down this frame")
        .field("dropPress", &InputControl::dropPress, "false; \"Drop Weapon\" down this frame")
        .field("bulletTimePress", &InputControl::bulletTimePress, "false; \"Bullet Time\" down this frame")
        .field("moveHold", &InputControl::moveHold, "false; not written here")
        .field("movePress", &InputControl::movePress, "false; not written here")
        .field("throwHold", &InputControl::throwHold, "false; not written here")
        .field("helpPress", &InputControl::helpPress, "false; \"Help\" down this frame")
        .field("menuPress", &InputControl::menuPress, "false; \"Main Menu\" down this frame")
        .field("pausePress", &InputControl::pausePress, "false; \"Pause\" down this frame")
        .field("selectNextPress", &InputControl::selectNextPress, "false; \"Select Next Weapon\" down this frame")
        .field("selectPrevPress", &InputControl::selectPrevPress, "false; \"Select Previous Weapon\" down this frame")
        .field("selectGrenPress", &InputControl::selectGrenPress, "false; \"Select Next Grenade\" down this frame")
        .field("selectWeap1Press", &InputControl::selectWeap1Press, "false; \"Select Weapon 1\" down this frame")
        .field("selectWeap2Press", &InputControl::selectWeap2Press, "false; \"Select Weapon 2\" down this frame")
        .field("selectWeap3Press", &InputControl::selectWeap3Press, "false; \"Select Weapon 3\" down this frame")
        .field("selectWeap4Press", &InputControl::selectWeap4Press, "false; \"Select Weapon 4\" down this frame")
        .field("selectWeap5Press", &InputControl::selectWeap5Press, "false; \"Select Weapon 5\" down this frame")
        .field("selectWeap6Press", &InputControl::selectWeap6Press, "false; \"Select Weapon 6\" down this frame")
        .field("selectWeap7Press", &InputControl::selectWeap7Press, "false; \"Select Weapon 7\" down this frame")
        .field("selectWeap8Press", &InputControl::selectWeap8Press, "false; \"Select Weapon 8\" down this frame")
        .field("selectWeap9Press", &InputControl::selectWeap9Press, "false; \"Select Weapon 9\" down this frame")
        .field("selectWeap0Press", &InputControl::selectWeap0Press, "false; \"Select Weapon 0\" down this frame")
        .field("mouseWheel", &InputControl::mouseWheel, "0; set by GunChange")
        .field("leftHold", &InputControl::leftHold, "false; \"Left\" held")
        .field("rightHold", &InputControl::rightHold, "false; \"Right\" held")
        .field("forwardHold", &InputControl::forwardHold, "false; \"Forward\" held")
        .field("backHold", &InputControl::backHold, "false; \"Back\" held")
        .field("moveXButton", &InputControl::moveXButton, "0; -1, 0 or 1 from the move keys")
        .field("moveYButton", &InputControl::moveYButton, "0; -1, 0 or 1 from the move keys")
        .field("deadzone", &InputControl::deadzone, "0.15; stick units")
        .field("moveInput", &InputControl::moveInput, "0,0; move stick after the dead zone")
        .field("lookInput", &InputControl::lookInput, "0,0; look pad after the dead zone")
        .field("moveX", &InputControl::moveX, "0; -1..1")
        .field("moveY", &InputControl::moveY, "0; -1..1")
        .field("lookX", &InputControl::lookX, "0; look delta this frame")
        .field("lookY", &InputControl::lookY, "0; look delta this frame")
        .field("xboxDpadLeftHold", &InputControl::xboxDpadLeftHold, "false")
        .field("xboxDpadRightHold", &InputControl::xboxDpadRightHold, "false")
        .field("xboxDpadUpHold", &InputControl::xboxDpadUpHold, "false")
        .field("xboxDpadDownHold", &InputControl::xboxDpadDownHold, "false")
        .field("xboxDpadLeftPress", &InputControl::xboxDpadLeftPress, "false; first frame of a push")
        .field("xboxDpadRightPress", &InputControl::xboxDpadRightPress, "false; first frame of a push")
        .field("xboxDpadUpPress", &InputControl::xboxDpadUpPress, "false; first frame of a push")
        .field("xboxDpadDownPress", &InputControl::xboxDpadDownPress, "false; first frame of a push")
        .field("xbdpLstate", &InputControl::xbdpLstate, "false; latch")
        .field("xbdpRstate", &InputControl::xbdpRstate, "false; latch")
        .field("xbdpUstate", &InputControl::xbdpUstate, "false; latch")
        .field("xbdpDstate", &InputControl::xbdpDstate, "false; latch")
        .op("Fire", &InputControl::Fire)
        .op("Zoom", &InputControl::Zoom)
        .op("Reload", &InputControl::Reload)
        .op("GunChange", &InputControl::GunChange)
        .op("Sprint", &InputControl::Sprint)
        .op("Crouch", &InputControl::Crouch)
        .op("AutoShoot", &InputControl::AutoShoot);
}

ENGINE_REGISTER(InputControl) { InputControl::Describe(c); }

// Both statics are set in Awake so that they are in place before any Start of the same load looks
// for the input state. If a second component wakes later, it takes over both.
void InputControl::Awake() {
    instance = this;
    active = this;
}

// The PlayerCharacter must sit on this same object. sprintHold is set here at run time, so it
// starts as true whatever value was loaded into the field.
void InputControl::Start() {
    playerCharacterComponent = GetComponent<kit::PlayerCharacter>();
    sprintHold = true;
}

void InputControl::Update() {
    using engine::Input;
    using engine::Mathf;

    // Leaving the level: hold fire and let nothing else through.
    kit::PlayerCharacter* player = playerCharacterComponent.get();
    // A missing PlayerCharacter is handled like a restart. fireHold is cleared again on each such
    // frame, since the fire button can set it between two updates.
    if (!player || player->restarting) {
        fireHold = false;
        return;
    }

    leftHold = Input::GetButton("Left");
    rightHold = Input::GetButton("Right");
    forwardHold = Input::GetButton("Forward");
    backHold = Input::GetButton("Back");
    moveXButton = DigitalAxis(leftHold, rightHold);
    // The negative side comes first in the argument list, so Back gives -1 and Forward gives 1.
    moveYButton = DigitalAxis(backHold, forwardHold);

    moveInput = ApplyDeadzone({PadAxis("Horizontal"), PadAxis("Vertical")}, deadzone);
    // The look pad shares the move stick's dead zone radius, so a drag shorter than 0.15 in a
    // frame adds nothing to lookInput by default.
    lookInput = ApplyDeadzone({PadAxis("Mouse X"), PadAxis("Mouse Y")}, deadzone);

    // Keys and stick add up before the clamp: the right key with the stick at -0.5 gives 0.5, and
    // with the stick at 1 the sum of 2 is cut to 1.
    moveX = Mathf::Clamp(moveXButton + moveInput.x, -1.0f, 1.0f);
    moveY = Mathf::Clamp(moveYButton + moveInput.y, -1.0f, 1.0f);

    // The engine keeps one "Mouse X" / "Mouse Y" for the device and the pad, so a pad drag shows in
    // both terms; the applied view reads the pad alone (SmoothMouseLook).
    lookX = Input::GetAxisRaw("Mouse X") + AccelerateInput(lookInput.x);
    lookY = Input::GetAxisRaw("Mouse Y") + AccelerateInput(lookInput.y);

    // Negative X is left and negative Y is down, so Left and Down take the negative slots here.
    // Hold, press and latch must be passed in the same left/right order, or one side's press would
    // be tested against the other side's latch.
    DpadAxis(Input::GetAxis("Xbox Dpad X"), xboxDpadLeftHold, xboxDpadRightHold, xboxDpadLeftPress,
             xboxDpadRightPress, xbdpLstate, xbdpRstate);
    DpadAxis(Input::GetAxis("Xbox Dpad Y"), xboxDpadDownHold, xboxDpadUpHold, xboxDpadDownPress, xboxDpadUpPress,
             xbdpDstate, xbdpUstate);

    // Each row overwrites its field every frame, so a value set by other code in one of these
    // fields lasts until this loop at the latest.
    for (const ButtonField& b : kButtons) this->*b.field = Read(b);
}

// The game:: qualifier is needed: inside the class the plain name finds this one-argument member,
// which hides the free function.
float InputControl::AccelerateInput(float input) const {
    return game::AccelerateInput(input, engine::Time::smoothDeltaTime);
}

// These operations store the state they are given and start no timer, so a control that passes
// true on press has to pass false on release. Update does not reset reloadPress or zoomHold.
void InputControl::Fire(bool f) { fireHold = f; }
void InputControl::Zoom(bool z) { zoomHold = z; }
void InputControl::Reload(bool r) { reloadPress = r; }

// The value stays in mouseWheel until the next call, as Update does not return it to 0. In a scene
// without a SceneUIManager the slider step is skipped and the value is still stored.
void InputControl::GunChange(float g) {
    if (SceneUIManager::instance) SceneUIManager::instance->ZoomSliderActive(false);
    mouseWheel = g;
}

void InputControl::Sprint(bool s) { sprintHold = s; }
void InputControl::Crouch(bool s) { crouchHold = s; }
void InputControl::AutoShoot(bool s) { autoShoot = s; }

} // namespace game
