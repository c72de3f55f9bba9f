#include "platform/backend/NullBackend.h"

#include "platform/engine/Engine.h"
#include "platform/engine/render/Camera.h"

namespace backend {

void NullBackend::Install() {
    engine::Screen::width = 1280;
    engine::Screen::height = 720;
    engine::Screen::dpi = 96;
    engine::Engine::SetHooks({});
}

} // namespace backend
