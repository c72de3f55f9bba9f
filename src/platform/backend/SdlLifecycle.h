#pragma once
// SDL's application events (a phone's background, foreground and low-memory notices) and a desktop
// window's focus, as the engine's life-cycle events. The backend only translates; the engine acts.
#include <optional>

#include <SDL.h>

#include "platform/engine/Application.h"

namespace backend {

/// The life-cycle event e stands for, or nullopt for any other event.
std::optional<engine::Application::LifecycleEvent> LifecycleEventOf(const SDL_Event& e);

} // namespace backend
