#pragma once
// SDL's keyboard, mouse, touch and gamepad events written into engine::Input through the bindings
// of an InputMap; presses on the UI go to UiPointer.
#include <array>
#include <map>
#include <string>

#include <SDL.h>

#include "platform/backend/InputMap.h"

namespace backend {

class SdlInput {
public:
    /// Binds the map's keys to its buttons (replacing earlier bindings).
    void Install(InputMap map);
    void Handle(const SDL_Event& e, SDL_Window* window);
    /// After the frame's events: the held state of pad buttons and the axes folded from keys and sticks.
    void EndPoll();
    /// Lets go of every controller.
    void Close();

private:
    engine::Vector2 ToScreen(SDL_Window* window, float x, float y, bool normalised) const;
    void Pointer(int id, engine::Vector2 p, int phase);
    void Key(engine::KeyCode key, bool held);
    /// As the device holds it now (Input's own state is last frame's until BeginFrame).
    bool Held(engine::KeyCode key) const;
    void PadButton(const std::string& name, bool held);
    bool PadHeld(const std::string& name) const;

    InputMap map_;
    std::map<std::string, bool> padButtons_;
    std::map<std::string, float> padAxes_;
    std::map<SDL_JoystickID, SDL_GameController*> controllers_;
    std::map<SDL_FingerID, int> fingers_;
    std::array<bool, static_cast<size_t>(engine::KeyCode::Count)> held_{};
    int nextFinger_ = 1;  // the mouse is pointer 0
    bool mouseOnUi_ = false;
};

/// The engine's key for an SDL scancode (KeyCode::None when it has none).
engine::KeyCode KeyFromScancode(SDL_Scancode code);

} // namespace backend
