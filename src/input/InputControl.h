#pragma once
// The player's controls as one per-frame snapshot. Each frame it reads the input manager's buttons
// and axes and the on-screen joystick and look pad, and keeps the result in plain fields; the weapon,
// the look control and the character kit read only these fields (the kit those of kit::InputState,
// which this extends: moveX, moveY, crouchHold, sprintHold, jumpPress, zoomHold, mouseWheel,
// selectNextPress and selectPrevPress). The on-screen buttons of the
// gameplay screen call the public operations, which set their fields and nothing else.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/kit/InputState.h"
#include "platform/kit/PlayerCharacter.h"

namespace game {

/// Radial dead zone: below `deadzone` the stick reads (0, 0); above it the length is rescaled so that
/// the edge of the dead zone reads 0 and full deflection reads 1. Direction is kept.
engine::Vector2 ApplyDeadzone(engine::Vector2 v, float deadzone);

/// input * |input| scaled to 60 frames a second: small pad movements are damped, large ones amplified.
float AccelerateInput(float input, float smoothDeltaTime);

class InputControl : public kit::InputState {
    ENGINE_COMPONENT(InputControl, kit::InputState)
public:
    /// The scene's one input state, set when the component is created.
    static inline engine::Ref<InputControl> instance;

    engine::Ref<kit::PlayerCharacter> playerCharacterComponent;  // on this object, taken at Start

    // Set by the on-screen controls.
    bool autoShoot = false;
    bool fireHold = false;   // forced off while the level restarts
    bool reloadPress = false;
    // crouchHold, sprintHold (on from Start until a control turns it off), zoomHold, mouseWheel.

    // Not written here; other components may.
    bool firePress = false;
    bool proneHold = false;
    bool zoomPress = false;
    bool toggleCameraHold = false, toggleCameraDown = false;
    bool moveHold = false, movePress = false, throwHold = false;

    // Buttons, this frame's value only.
    bool fireModePress = false;
    bool jumpHold = false;  // and jumpPress
    bool leanLeftHold = false, leanRightHold = false;
    bool useHold = false, usePress = false, usePressUp = false;
    bool grenadeHold = false;
    bool deadzonePress = false;
    bool meleePress = false;
    bool flashlightPress = false;
    bool holsterPress = false, dropPress = false;
    bool bulletTimePress = false;
    bool helpPress = false, menuPress = false, pausePress = false;
    bool selectGrenPress = false;  // and selectNextPress, selectPrevPress
    bool selectWeap1Press = false, selectWeap2Press = false, selectWeap3Press = false, selectWeap4Press = false,
         selectWeap5Press = false, selectWeap6Press = false, selectWeap7Press = false, selectWeap8Press = false,
         selectWeap9Press = false, selectWeap0Press = false;

    // Digital move keys.
    bool leftHold = false, rightHold = false, forwardHold = false, backHold = false;
    float moveXButton = 0, moveYButton = 0;  // -1, 0 or 1

    float deadzone = 0.15f;  // radius of the analogue dead zone, in stick units

    // Results.
    // moveX, moveY: -1..1
    float lookX = 0, lookY = 0;  // look deltas of this frame

    // Gamepad d-pad.
    bool xboxDpadLeftHold = false, xboxDpadRightHold = false, xboxDpadUpHold = false, xboxDpadDownHold = false;
    bool xboxDpadLeftPress = false, xboxDpadRightPress = false, xboxDpadUpPress = false, xboxDpadDownPress = false;

    void Awake() override;
    void Start() override;
    void Update() override;

    void Fire(bool f);
    void Zoom(bool z);
    void Reload(bool r);
    /// Hides the scope zoom slider first, then stores the cycling value.
    void GunChange(float g);
    void Sprint(bool s);
    void Crouch(bool s);
    void AutoShoot(bool s);

    /// Registers the fields, private ones included, and the operations.
    static void Describe(engine::ClassBuilder<InputControl>& c);

private:
    float AccelerateInput(float input) const;

    engine::Vector2 moveInput;  // on-screen move stick after the dead zone
    engine::Vector2 lookInput;  // on-screen look pad after the dead zone
    // Latches of the d-pad edge detection: set while that direction stays pushed.
    bool xbdpLstate = false, xbdpRstate = false, xbdpUstate = false, xbdpDstate = false;
};

} // namespace game
