#pragma once
// The windowed backend: an SDL2 window with an OpenGL ES 3.0 context, the audio device, input from
// keyboard, mouse, touch and gamepads, and the GL renderer. Main thread only.
#include <string>

namespace backend {

struct WindowOptions {
    int width = 1280;
    int height = 720;
    bool hidden = false;  // tests draw without showing anything
    bool audio = true;    // false: the silent null device, as headless
    std::string inputMap;  // input.json to read; empty: assets/input.json
    // A script drives the game: the window's own keys, mouse and touches are not passed on, and the
    // silent audio clock is the simulated one, as in a headless run.
    bool scripted = false;
};

class SdlBackend {
public:
    /// Opens the window, the GL context and the audio device and installs the frame hooks, the
    /// link opener and the screen-capture handler. False with err (nothing left open) when there is
    /// no display or no GL ES 3 context; the caller can then run headless.
    static bool Open(const WindowOptions& options, std::string& err);
    /// Runs frames at the display's pace until the window closes or the game quits.
    static void Run();
    /// One frame of realDelta seconds: events, Engine::Frame, present. False once the run is over.
    static bool Step(double realDelta);
    /// Shows the frame just drawn (scripted runs, which call Engine::Frame themselves).
    static void Present();
    /// Draws the current frame again and writes the captures asked for (a script's screenshot).
    static void RenderNow();
    /// Closes everything Open opened and takes the hooks back out.
    static void Close();
    static bool isOpen();
    /// Switches between a window and the desktop's full screen (F11).
    static void ToggleFullscreen();
    /// Resizes the window to width x height drawable pixels. False with err when the window
    /// system gives it another size (or there is no window).
    static bool SetWindowSize(int width, int height, std::string& err);
};

} // namespace backend
