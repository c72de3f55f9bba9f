/*
 * Maps one SDL event to at most one engine life-cycle event and keeps no state between calls.
 */
#include "platform/backend/SdlLifecycle.h"

namespace backend {

std::optional<engine::Application::LifecycleEvent> LifecycleEventOf(const SDL_Event& e) {
    using E = engine::Application::LifecycleEvent;
    switch (e.type) {
    case SDL_APP_WILLENTERBACKGROUND: return E::WillEnterBackground;
    case SDL_APP_DIDENTERBACKGROUND: return E::DidEnterBackground;
    case SDL_APP_WILLENTERFOREGROUND: return E::WillEnterForeground;
    case SDL_APP_DIDENTERFOREGROUND: return E::DidEnterForeground;
    case SDL_APP_LOWMEMORY: return E::LowMemory;
    // SDL reports window changes under one type, so the focus events are picked out by the
    // sub-event; moves, resizes and the rest give nullopt.
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) return E::FocusLost;
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) return E::FocusGained;
        return std::nullopt;
    default: return std::nullopt;
    }
}

} // namespace backend
