#pragma once
// Input as the game reads it: keys, named buttons and named axes, each kept as this frame's and the
// previous frame's state so "pressed this frame" is a comparison. Backends (SDL, the automation
// driver) write raw held states between frames; the frame loop calls BeginFrame once after polling.
//
// On-screen controls write virtual buttons and axes, which add to the device's.
// Axis names "Mouse X", "Mouse Y" and "Mouse ScrollWheel" are look axes: never smoothed, never
// clamped (GetAxis == GetAxisRaw). Every other axis is a stick axis: clamped to [-1, 1], and its
// device part is smoothed by GetAxis.
#include <span>
#include <string>
#include <string_view>

#include "platform/engine/Math.h"

namespace engine {

enum class KeyCode {
    None, Escape, Space, Return, Tab, Backspace, LeftShift, RightShift, LeftControl, LeftAlt,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Mouse0, Mouse1, Mouse2,
    Count
};

/// Names in enum order ("Escape", "A", "Alpha0", "Mouse0"); also lets KeyCode fields be registered.
std::span<const char* const> EnumNames(KeyCode*);
/// Case-insensitive: enum names ("escape", "LeftShift") and the aliases "enter", "up", "down",
/// "left", "right", "0".."9", "mouse 0".."mouse 2"; KeyCode::None when unknown.
KeyCode KeyCodeFromName(std::string_view name);
/// The enum name ("LeftShift").
const char* KeyCodeName(KeyCode key);

class Input {
public:
    /// Rate, in units per second, at which GetAxis follows a stick axis's device value.
    static constexpr float kAxisSensitivity = 3.0f;
    static constexpr float kAxisGravity = 3.0f;

    // ---- reading (game code) ----

    /// Held this frame (device or on-screen). Unknown names read false.
    static bool GetButton(std::string_view name);
    /// Went down this frame.
    static bool GetButtonDown(std::string_view name);
    /// Went up this frame.
    static bool GetButtonUp(std::string_view name);

    /// Device value plus virtual value, unsmoothed; clamped to [-1, 1] for stick axes.
    static float GetAxisRaw(std::string_view name);
    /// Like GetAxisRaw, but a stick axis's device part moves toward its raw value at
    /// kAxisSensitivity (kAxisGravity back to 0), jumping to 0 first when the sign flips.
    /// Virtual values from on-screen controls are not smoothed (the joystick shapes its own output).
    static float GetAxis(std::string_view name);

    /// Held this frame.
    static bool GetKey(KeyCode key);
    /// Went down this frame.
    static bool GetKeyDown(KeyCode key);
    /// Went up this frame.
    static bool GetKeyUp(KeyCode key);

    /// Pixels, origin at the bottom left of the screen, z always 0.
    static Vector3 mousePosition() { return mousePosition_; }
    /// Fingers on the screen.
    static int touchCount() { return touchCount_; }

    // ---- on-screen controls ----

    /// Held value of an on-screen axis, added to the device's until changed.
    static void SetVirtualAxis(std::string_view name, float value);
    /// Added to the axis for the next frame only (a look pad's motion); calls before one frame add up.
    static void SetVirtualAxisOneFrame(std::string_view name, float value);
    /// An on-screen button held down or let go; the button reads held while it or the device holds.
    static void SetVirtualButton(std::string_view name, bool held);

    // ---- backend side (step 1 of the frame) ----

    /// A key (or mouse button) held down or let go.
    static void SetKey(KeyCode key, bool held);
    /// A button held by the device directly (a gamepad button, the automation driver's `key "Fire1"`).
    static void SetButton(std::string_view name, bool held);
    /// The button also reads held while this key is held (bindings from input.json).
    static void BindKey(std::string_view button, KeyCode key);
    /// Forgets every key binding.
    static void ClearBindings();
    /// Held value of a device axis (a stick, or keys the backend folds into one).
    static void SetAxis(std::string_view name, float value);
    /// Motion for the coming frame (mouse deltas); summed until the next BeginFrame, then reported
    /// for that one frame.
    static void AddAxisDelta(std::string_view name, float delta);
    /// Pixels, origin at the bottom left (backends with a top-left origin flip y).
    static void SetMousePosition(Vector3 position) { mousePosition_ = position; }
    /// Fingers on the screen.
    static void SetTouchCount(int count) { touchCount_ = count; }

    /// Makes what the backend wrote since the last call this frame's state. A press and a release
    /// both between two calls still read as one frame down, then one frame up.
    /// deltaTime (real seconds) advances the GetAxis smoothing.
    static void BeginFrame(float deltaTime);
    /// Same, with Time::unscaledDeltaTime (the last frame's delta: polling precedes the clock).
    static void BeginFrame();

    /// Forgets every state, binding and virtual value.
    static void Reset();

    /// Look axes are neither smoothed nor clamped.
    static bool IsLookAxis(std::string_view name);

private:
    static inline Vector3 mousePosition_{};
    static inline int touchCount_ = 0;
};

} // namespace engine
