#pragma once
// The headless backend: a fixed 1280x720 screen, no window, no input device, nothing drawn, no
// audio device. The automation driver writes input and advances the clocks itself.

namespace backend {

class NullBackend {
public:
    /// Sets the screen size and frame hooks that do nothing.
    static void Install();
};

} // namespace backend
