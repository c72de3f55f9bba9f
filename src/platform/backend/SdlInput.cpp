/*
 * Translates SDL events into the engine's keys, axes, touches and UI pointers. Install takes the
 * bindings and must come before events are handled; Handle then takes one event at a time, passing
 * on key changes and mouse motion at once but only recording the state of the pad. EndPoll runs
 * after the queue is drained and combines the held keys and pad controls into buttons and axes, so
 * it sees the state after the last event. Close releases the pads and forgets what was held.
 */
#include "platform/backend/SdlInput.h"

#include <cmath>

#include "platform/backend/UiPointer.h"
#include "platform/engine/render/Camera.h"

namespace backend {

using engine::Input;
using engine::KeyCode;
using engine::Vector2;

namespace {
// The mouse is pointer 0; fingers count from 1 so both can be down at once.
constexpr int kMousePointer = 0;
enum Phase { kDown, kMove, kUp };
} // namespace

// Scancodes name key positions, not letters, so bindings stay in place on other keyboard layouts.
// The range cases rely on KeyCode listing its letters, digits and function keys in SDL's order:
// SDL_SCANCODE_D is 3 past A and gives KeyCode::A + 3.
KeyCode KeyFromScancode(SDL_Scancode c) {
    if (c >= SDL_SCANCODE_A && c <= SDL_SCANCODE_Z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (c - SDL_SCANCODE_A));
    if (c >= SDL_SCANCODE_1 && c <= SDL_SCANCODE_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + (c - SDL_SCANCODE_1));
    if (c >= SDL_SCANCODE_F1 && c <= SDL_SCANCODE_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (c - SDL_SCANCODE_F1));
    switch (c) {
        // SDL puts 0 after 9, outside the range above, so it needs its own case.
        case SDL_SCANCODE_0: return KeyCode::Alpha0;
        case SDL_SCANCODE_ESCAPE:
        case SDL_SCANCODE_AC_BACK: return KeyCode::Escape;  // the phone's back key
        case SDL_SCANCODE_SPACE: return KeyCode::Space;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER: return KeyCode::Return;
        case SDL_SCANCODE_TAB: return KeyCode::Tab;
        case SDL_SCANCODE_BACKSPACE: return KeyCode::Backspace;
        case SDL_SCANCODE_LSHIFT: return KeyCode::LeftShift;
        case SDL_SCANCODE_RSHIFT: return KeyCode::RightShift;
        case SDL_SCANCODE_LCTRL: return KeyCode::LeftControl;
        case SDL_SCANCODE_LALT: return KeyCode::LeftAlt;
        case SDL_SCANCODE_UP: return KeyCode::UpArrow;
        case SDL_SCANCODE_DOWN: return KeyCode::DownArrow;
        case SDL_SCANCODE_LEFT: return KeyCode::LeftArrow;
        case SDL_SCANCODE_RIGHT: return KeyCode::RightArrow;
        default: return KeyCode::None;
    }
}

void SdlInput::Install(InputMap map) {
    map_ = std::move(map);
    // Bindings from an earlier Install are dropped first, or they would go on working beside the
    // new ones.
    Input::ClearBindings();
    // Only keys are bound here; a button's pad controls are polled in EndPoll.
    for (const InputMap::Button& b : map_.buttons)
        for (KeyCode k : b.keys) Input::BindKey(b.name, k);
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Converts to drawable pixels with the origin at the bottom left. With a 640x360 window on a
// 1280x720 drawable, the point (100, 50) becomes (200, 620).
Vector2 SdlInput::ToScreen(SDL_Window* window, float x, float y, bool normalised) const {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window, &ww, &wh);
    // Finger positions arrive as fractions of the window, so 0.5 of a 640 wide window is first
    // made 320.
    if (normalised) {
        x *= static_cast<float>(ww);
        y *= static_cast<float>(wh);
    }
    // Window points to drawable pixels (high-DPI), and y up.
    const float sx = static_cast<float>(engine::Screen::width) / static_cast<float>(std::max(ww, 1));
    const float sy = static_cast<float>(engine::Screen::height) / static_cast<float>(std::max(wh, 1));
    return {x * sx, static_cast<float>(engine::Screen::height) - y * sy};
}

void SdlInput::Pointer(int id, Vector2 p, int phase) {
    if (phase == kDown) {
        // Whether the UI took the press is remembered for the mouse alone, because only the mouse
        // also has a button key to hold back.
        const bool taken = UiPointer::Down(id, p);
        if (id == kMousePointer) mouseOnUi_ = taken;
    } else if (phase == kMove) {
        UiPointer::Move(id, p);
    } else {
        UiPointer::Up(id, p);
        if (id == kMousePointer) mouseOnUi_ = false;
    }
}

void SdlInput::Key(KeyCode key, bool held) {
    // None stands for keys without a mapping and must not reach held_ or the engine.
    if (key == KeyCode::None) return;
    // Kept here as well as in the engine because Held answers the hold and axis checks from it.
    held_[static_cast<size_t>(key)] = held;
    Input::SetKey(key, held);
}

bool SdlInput::Held(KeyCode key) const { return held_[static_cast<size_t>(key)]; }

// State is kept by control name, whichever pad sent it. A name listed in backPad also acts as the
// Escape key, pressed and released with the button.
void SdlInput::PadButton(const std::string& name, bool held) {
    padButtons_[name] = held;
    for (const std::string& b : map_.backPad)
        if (b == name) Key(KeyCode::Escape, held);
}

bool SdlInput::PadHeld(const std::string& name) const {
    // A button that has not been pressed yet has no entry and counts as released.
    auto it = padButtons_.find(name);
    return it != padButtons_.end() && it->second;
}

void SdlInput::Handle(const SDL_Event& e, SDL_Window* window) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Auto-repeat is dropped so that a held key gives one press and one release.
            if (e.key.repeat) break;
            Key(KeyFromScancode(e.key.keysym.scancode), e.type == SDL_KEYDOWN);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;  // already seen as a finger
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            if (e.button.button == SDL_BUTTON_LEFT) {
                // Has to run before the test below, which reads the mouseOnUi_ it sets. Releases
                // pass that test regardless, so a press that began in the game cannot leave Mouse0
                // held when it ends over the UI.
                Pointer(kMousePointer, ToScreen(window, static_cast<float>(e.button.x), static_cast<float>(e.button.y), false),
                        down ? kDown : kUp);
                // A click on the UI is the UI's, not the game's fire button.
                if (!mouseOnUi_ || !down) Key(KeyCode::Mouse0, down);
            } else if (e.button.button == SDL_BUTTON_RIGHT) {
                Key(KeyCode::Mouse1, down);
            } else if (e.button.button == SDL_BUTTON_MIDDLE) {
                Key(KeyCode::Mouse2, down);
            }
            break;
        }
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            const Vector2 p = ToScreen(window, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y), false);
            Input::SetMousePosition({p.x, p.y, 0});
            // The UI pointer follows the mouse only while the left button is down; hovering just
            // updates the mouse position.
            if (e.motion.state & SDL_BUTTON_LMASK) Pointer(kMousePointer, p, kMove);
            // Dragging a widget or an on-screen control does not turn the view.
            if (UiPointer::Captured(kMousePointer)) break;
            for (const InputMap::Axis& a : map_.axes) {
                if (a.mouse != "x" && a.mouse != "y") continue;
                // With hold set to Mouse1, motion turns the view only while the right button is
                // down.
                if (a.hold != KeyCode::None && !Held(a.hold)) continue;
                // Screen y grows downwards; the look axis grows upwards.
                const float d = a.mouse == "x" ? static_cast<float>(e.motion.xrel) : -static_cast<float>(e.motion.yrel);
                // A move of 20 pixels to the right at scale 0.1 adds 2.
                Input::AddAxisDelta(a.name, d * a.scale);
            }
            break;
        }
        case SDL_MOUSEWHEEL:
            // A slider that takes the wheel (the scope's zoom) takes it before the axes.
            if (UiPointer::Wheel(e.wheel.preciseY)) break;
            for (const InputMap::Axis& a : map_.axes)
                if (a.mouse == "wheel") Input::AddAxisDelta(a.name, e.wheel.preciseY * a.scale);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (e.type == SDL_FINGERDOWN && !fingers_.count(e.tfinger.fingerId))
                fingers_[e.tfinger.fingerId] = nextFinger_++;
            auto it = fingers_.find(e.tfinger.fingerId);
            // A motion or release of a finger whose press was not seen, or was forgotten by Close,
            // is ignored.
            if (it == fingers_.end()) break;
            const int phase = e.type == SDL_FINGERDOWN ? kDown : e.type == SDL_FINGERMOTION ? kMove : kUp;
            Pointer(it->second, ToScreen(window, e.tfinger.x, e.tfinger.y, true), phase);
            // Erased only after Pointer has used the number, and before the count, so lifting the
            // last finger reports 0 touches.
            if (phase == kUp) fingers_.erase(it);
            Input::SetTouchCount(static_cast<int>(fingers_.size()));
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            // The added event carries a device index but the removed event an instance id, so the
            // pad is filed under its instance id for the lookup below.
            if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which))
                controllers_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c))] = c;
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (auto it = controllers_.find(e.cdevice.which); it != controllers_.end()) {
                SDL_GameControllerClose(it->second);
                controllers_.erase(it);
                // A pad pulled out mid-press lets go of everything it held.
                for (auto& [name, held] : padButtons_)
                    if (held) PadButton(name, false);
                padAxes_.clear();
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            // SDL gives no name for a button it does not know, and such an event is skipped.
            if (const char* name = SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(e.cbutton.button)))
                PadButton(name, e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        case SDL_CONTROLLERAXISMOTION:
            // Scales the signed 16-bit reading to about -1 to 1; 16384 becomes roughly 0.5.
            if (const char* name = SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(e.caxis.axis)))
                padAxes_[name] = static_cast<float>(e.caxis.value) / 32767.0f;
            break;
        default: break;
    }
}

// Works from held state rather than events, so a control kept down still counts in polls that
// bring no event for it.
void SdlInput::EndPoll() {
    for (const InputMap::Button& b : map_.buttons) {
        // A button with keys alone is already served by its bindings and is not overwritten here.
        if (b.pad.empty()) continue;
        bool held = false;
        for (const std::string& p : b.pad) held = held || PadHeld(p);
        Input::SetButton(b.name, held);
    }
    for (const InputMap::Axis& a : map_.axes) {
        // An axis driven only by the mouse got its motion in Handle and is left alone.
        if (a.negative.empty() && a.positive.empty() && a.padNegative.empty() && a.padPositive.empty() && a.pad.empty())
            continue;
        // Opposite controls cancel: A and D held together give 0.
        float v = 0;
        for (KeyCode k : a.positive) v += Held(k) ? 1.0f : 0.0f;
        for (KeyCode k : a.negative) v -= Held(k) ? 1.0f : 0.0f;
        for (const std::string& p : a.padPositive) v += PadHeld(p) ? 1.0f : 0.0f;
        for (const std::string& p : a.padNegative) v -= PadHeld(p) ? 1.0f : 0.0f;
        // Inside the dead zone the stick counts as 0; beyond it the full reading is used, without
        // subtracting the zone. With a zone of 0.15 and padScale 8, 0.1 gives 0 and 0.2 gives 1.6.
        float stick = 0;
        if (!a.pad.empty())
            if (auto it = padAxes_.find(a.pad); it != padAxes_.end() && std::fabs(it->second) > a.padDeadZone)
                stick = it->second * a.padScale;
        if (Input::IsLookAxis(a.name)) {
            // A stick turning the view is motion per frame, like the mouse.
            if (stick != 0) Input::AddAxisDelta(a.name, stick);
            if (v != 0) Input::AddAxisDelta(a.name, v);
        } else {
            // The clamp covers keys and pad buttons: two positive controls held together sum to 2
            // and are cut to 1. The stick is added afterwards, with padScale setting its range.
            Input::SetAxis(a.name, engine::Mathf::Clamp(v, -1.0f, 1.0f) + stick);
        }
    }
}

void SdlInput::Close() {
    // The pads are closed while the controller subsystem is still up; it is shut down last.
    for (auto& [id, c] : controllers_) SDL_GameControllerClose(c);
    controllers_.clear();
    padButtons_.clear();
    padAxes_.clear();
    fingers_.clear();
    // Clears only this class's record; SdlBackend::Close resets the engine's own input state right
    // after.
    held_.fill(false);
    mouseOnUi_ = false;
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

} // namespace backend
