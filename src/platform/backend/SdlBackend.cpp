#include "platform/backend/SdlBackend.h"

#include <SDL.h>
#include <epoxy/gl.h>
// Static: other files of the program may compile their own copy of stb.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/backend/SdlInput.h"
#include "platform/backend/SdlLifecycle.h"
#include "platform/backend/SystemOpener.h"
#include "platform/backend/UiPointer.h"
#include "platform/backend/gl/GlRenderer.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Application.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/ScreenCapture.h"
#include "platform/engine/audio/AudioMixer.h"
#include "platform/engine/render/Camera.h"
#include "platform/sdk/Services.h"

namespace backend {

namespace {

struct PendingCapture {
    std::filesystem::path file;
    int superSize = 1;
};

struct State {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    SDL_AudioDeviceID audio = 0;
    bool audioInit = false;      // the audio subsystem is up (with or without a device)
    bool audioDeferred = false;  // wanted, opened after the first frame
    int shownFrames = 0;
    engine::FrameHooks hooks;    // as installed, so the deferred device can replace the silent one
    std::unique_ptr<gl::GlRenderer> renderer;
    SdlInput input;
    std::vector<PendingCapture> captures;
    int savedWidth = 0, savedHeight = 0;  // the screen before the window, given back on Close
    float savedDpi = 0;
    bool closed = false;
    bool quitDelivered = false;
    bool scripted = false;
    int lowMemoryHandler = 0;
    Uint64 lastCounter = 0;
};

State& S() {
    static State s;
    return s;
}

void UpdateScreen() {
    State& s = S();
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(s.window, &w, &h);
    if (w > 0 && h > 0) {
        engine::Screen::width = w;
        engine::Screen::height = h;
    }
    float ddpi = 0;
    if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(s.window), &ddpi, nullptr, nullptr) == 0 && ddpi > 0)
        engine::Screen::dpi = ddpi;
}

int QuietStderr() {
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
        dup2(null, STDERR_FILENO);
        close(null);
    }
    return saved;
}

void RestoreStderr(int saved) {
    if (saved < 0) return;
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
}

void AudioCallback(void*, Uint8* stream, int len) {
    auto* out = reinterpret_cast<float*>(stream);
    engine::AudioMixer::Mix(out, len / static_cast<int>(2 * sizeof(float)), 2, engine::AudioMixer::kDefaultSampleRate);
}

// The device's callback drives the audio clock; without one the clock follows real time.
bool OpenAudio(engine::FrameHooks& hooks, bool wanted) {
    State& s = S();
    std::string why = "disabled";
    if (wanted) {
        // The sound libraries SDL probes print their own failures on stderr; the one line below says it.
        const int savedErr = QuietStderr();
        const bool init = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        if (!init) {
            why = SDL_GetError();
        } else {
            s.audioInit = true;
            SDL_AudioSpec want{}, have{};
            want.freq = engine::AudioMixer::kDefaultSampleRate;
            want.format = AUDIO_F32SYS;
            want.channels = 2;
            want.samples = 512;
            want.callback = AudioCallback;
            // No changes allowed: SDL converts to whatever the hardware takes.
            s.audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
            // Without a device the subsystem stays up until Close: shutting it down here waits for
            // SDL's device watcher, a tenth of a second at start-up.
            if (s.audio == 0) why = SDL_GetError();
        }
        RestoreStderr(savedErr);
    }
    if (s.audio != 0) {
        hooks.advanceAudio = [](double) { engine::AudioMixer::Update(); };
        SDL_PauseAudioDevice(s.audio, 0);
        return true;
    }
    engine::AudioMixer::InstallNullDevice(hooks);
    if (!S().scripted) engine::Debug::LogWarning("no audio device (" + why + "); the game runs silent");
    return false;
}

// The device is asked for once the first frame is on the screen, so its start-up does not hold the
// frame back; until then the silent device keeps the audio clock.
void OpenDeferredAudio() {
    State& s = S();
    if (!s.audioDeferred || s.shownFrames == 0) return;
    s.audioDeferred = false;
    OpenAudio(s.hooks, true);
    engine::Engine::SetHooks(s.hooks);
}

// Rows top to bottom, as PNG wants them.
void WriteCapture(const PendingCapture& c) {
    State& s = S();
    const int w = engine::Screen::width * c.superSize, h = engine::Screen::height * c.superSize;
    std::vector<unsigned char> rgba;
    std::string err;
    if (!s.renderer->Capture(w, h, rgba, err)) {
        engine::Debug::LogError("screenshot " + c.file.string() + ": " + err);
        engine::ScreenCapture::ReportWritten(c.file, false, err);
        return;
    }
    std::error_code ec;
    if (c.file.has_parent_path()) std::filesystem::create_directories(c.file.parent_path(), ec);
    errno = 0;
    if (!stbi_write_png(c.file.string().c_str(), w, h, 4, rgba.data(), w * 4)) {
        err = std::string("cannot write the file") + (errno ? std::string(" (") + std::strerror(errno) + ")" : "");
        engine::Debug::LogError("screenshot " + c.file.string() + ": " + err);
        engine::ScreenCapture::ReportWritten(c.file, false, err);
        return;
    }
    engine::ScreenCapture::ReportWritten(c.file, true);
}

void Render() {
    State& s = S();
    s.renderer->Draw(engine::Screen::width, engine::Screen::height);
    // Captures asked for during this frame's updates see this frame.
    for (const PendingCapture& c : s.captures) WriteCapture(c);
    s.captures.clear();
}

void HandleWindowEvent(const SDL_WindowEvent& e) {
    if (e.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.event == SDL_WINDOWEVENT_RESIZED ||
        e.event == SDL_WINDOWEVENT_DISPLAY_CHANGED)
        UpdateScreen();
}

void PollEvents() {
    State& s = S();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // A script plays the life cycle itself: the window's own focus must not pause its run.
        if (!s.scripted)
            if (auto life = LifecycleEventOf(e)) engine::Application::Notify(*life);
        switch (e.type) {
            case SDL_QUIT: s.closed = true; break;
            case SDL_WINDOWEVENT: HandleWindowEvent(e.window); break;
            case SDL_KEYDOWN:
                if (e.key.keysym.scancode == SDL_SCANCODE_F11 && !e.key.repeat) SdlBackend::ToggleFullscreen();
                if (!s.scripted) s.input.Handle(e, s.window);
                break;
            default:
                if (!s.scripted) s.input.Handle(e, s.window);
                break;
        }
    }
    s.input.EndPoll();
    sdk::Services::Pump();
}

void CloseContext() {
    State& s = S();
    if (s.context) SDL_GL_DeleteContext(s.context);
    if (s.window) SDL_DestroyWindow(s.window);
    s.context = nullptr;
    s.window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

} // namespace

bool SdlBackend::Open(const WindowOptions& options, std::string& err) {
    State& s = S();
    if (s.window) {
        err = "the window is already open";
        return false;
    }
    // Only the display the environment names: SDL would otherwise go on to the console's
    // framebuffer or an off-screen driver. SDL_VIDEODRIVER still overrides. A phone has exactly
    // one display, SDL's own, and no such variables.
#ifndef __ANDROID__
    if (!std::getenv("SDL_VIDEODRIVER")) {
        std::string drivers;
        if (const char* w = std::getenv("WAYLAND_DISPLAY"); w && *w) drivers = "wayland";
        if (const char* x = std::getenv("DISPLAY"); x && *x) drivers += drivers.empty() ? "x11" : ",x11";
        if (drivers.empty()) {
            err = "no display (DISPLAY and WAYLAND_DISPLAY are unset)";
            return false;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        err = std::string("no display: ") + SDL_GetError();
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    // With a stencil the screen's depth is the common 24+8, which a depth copy for soft
    // particles can match.
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
    s.window = SDL_CreateWindow("Longshot", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                options.height, flags);
    if (!s.window) {
        err = std::string("cannot open a window: ") + SDL_GetError();
        CloseContext();
        return false;
    }
    s.context = SDL_GL_CreateContext(s.window);
    if (!s.context) {
        err = std::string("no OpenGL ES 3.0 context: ") + SDL_GetError();
        CloseContext();
        return false;
    }
    if (epoxy_gl_version() < 30) {
        err = "no OpenGL ES 3.0 context: the driver offers version " + std::to_string(epoxy_gl_version() / 10) + "." +
              std::to_string(epoxy_gl_version() % 10);
        CloseContext();
        return false;
    }
    // Adaptive vsync where the driver has it, else plain vsync.
    if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    s.renderer = std::make_unique<gl::GlRenderer>();
    if (!s.renderer->Init(err)) {
        s.renderer.reset();
        CloseContext();
        return false;
    }
    s.savedWidth = engine::Screen::width;
    s.savedHeight = engine::Screen::height;
    s.savedDpi = engine::Screen::dpi;
    UpdateScreen();

    s.input.Install(LoadInputMap(options.inputMap.empty() ? engine::Assets::Resolve("input.json")
                                                          : std::filesystem::path(options.inputMap)));
    engine::FrameHooks hooks;
    hooks.pollInput = PollEvents;
    hooks.render = Render;
    s.scripted = options.scripted;
    const bool audio = options.audio && !options.scripted;
    s.audioDeferred = audio;
    if (audio) engine::AudioMixer::InstallNullDevice(hooks);
    else OpenAudio(hooks, false);
    s.hooks = hooks;
    engine::Engine::SetHooks(hooks);
    engine::Application::SetOpener([](const std::string& url) { OpenWithSystem(url); });
    engine::ScreenCapture::SetHandler([](const std::filesystem::path& file, int superSize) {
        S().captures.push_back({file, superSize});
    });
    s.lowMemoryHandler = engine::Application::AddLowMemoryHandler([] {
        const int n = S().renderer ? S().renderer->ReleaseTextures() : 0;
        return std::to_string(n) + (n == 1 ? " texture" : " textures");
    });
    s.closed = false;
    s.quitDelivered = false;
    s.lastCounter = 0;
    s.shownFrames = 0;
    return true;
}

bool SdlBackend::isOpen() { return S().window != nullptr; }

void SdlBackend::Present() {
    if (State& s = S(); s.window) SDL_GL_SwapWindow(s.window);
}

void SdlBackend::RenderNow() {
    if (S().window) Render();
}

void SdlBackend::ToggleFullscreen() {
    State& s = S();
    if (!s.window) return;
    const bool full = (SDL_GetWindowFlags(s.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(s.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    UpdateScreen();
}

bool SdlBackend::SetWindowSize(int width, int height, std::string& err) {
    State& s = S();
    if (!s.window) {
        err = "there is no window";
        return false;
    }
    SDL_SetWindowSize(s.window, width, height);
    SDL_PumpEvents();
    UpdateScreen();
    if (engine::Screen::width != width || engine::Screen::height != height) {
        err = "the window is " + std::to_string(engine::Screen::width) + " x " + std::to_string(engine::Screen::height) +
              " pixels, not " + std::to_string(width) + " x " + std::to_string(height);
        return false;
    }
    return true;
}

bool SdlBackend::Step(double realDelta) {
    State& s = S();
    if (!s.window || s.quitDelivered) return false;
    OpenDeferredAudio();  // after the first frame was shown
    engine::Engine::Frame(realDelta);
    SDL_GL_SwapWindow(s.window);
    ++s.shownFrames;
    if (s.closed || engine::Engine::quitRequested()) {
        // Closing the window is the player quitting: OnApplicationQuit runs once.
        s.quitDelivered = true;
        engine::Engine::Quit();
        return false;
    }
    return true;
}

namespace {
// The start-up benchmark (bench_coldstart) names a file descriptor in LONGSHOT_STARTUP_PROBE: the
// moment the first frame is shown goes there (CLOCK_MONOTONIC nanoseconds) and the game ends.
int StartupProbe() {
    const char* fd = std::getenv("LONGSHOT_STARTUP_PROBE");
    if (!fd || !*fd) return -1;
    char* end = nullptr;
    const long n = std::strtol(fd, &end, 10);
    return *end == '\0' && n > 2 ? static_cast<int>(n) : -1;
}

void ReportFirstFrame(int fd) {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const std::string line = "first-frame " + std::to_string(static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec) + "\n";
    if (write(fd, line.data(), line.size()) < 0) engine::Debug::LogWarning("LONGSHOT_STARTUP_PROBE: cannot write");
    close(fd);
    engine::Engine::RequestQuit();
}
} // namespace

void SdlBackend::Run() {
    State& s = S();
    int probe = StartupProbe();
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    s.lastCounter = SDL_GetPerformanceCounter();
    SDL_DisplayMode mode{};
    const int refresh = SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(s.window), &mode) == 0 && mode.refresh_rate > 0
                            ? mode.refresh_rate
                            : 60;
    const double shortest = 1.0 / refresh;
    double delta = shortest;
    while (Step(delta)) {
        if (probe >= 0) {
            glFinish();
            ReportFirstFrame(std::exchange(probe, -1));
        }
        Uint64 now = SDL_GetPerformanceCounter();
        delta = static_cast<double>(now - s.lastCounter) / frequency;
        // Where the swap does not wait for the display (no vsync, Xvfb), hold to its rate.
        if (delta < shortest) {
            SDL_Delay(static_cast<Uint32>((shortest - delta) * 1000));
            now = SDL_GetPerformanceCounter();
            delta = static_cast<double>(now - s.lastCounter) / frequency;
        }
        s.lastCounter = now;
    }
}

void SdlBackend::Close() {
    State& s = S();
    if (!s.window) return;
    s.scripted = false;
    if (s.audio != 0) SDL_CloseAudioDevice(s.audio);
    s.audio = 0;
    if (s.audioInit) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s.audioInit = false;
    s.audioDeferred = false;
    engine::Engine::SetHooks({});
    engine::Application::RemoveLowMemoryHandler(s.lowMemoryHandler);
    s.lowMemoryHandler = 0;
    engine::Application::SetOpener(nullptr);
    engine::ScreenCapture::SetHandler(nullptr);
    s.captures.clear();
    s.input.Close();
    engine::Input::Reset();  // keys held when the window went away are not held any more
    UiPointer::Reset();
    if (s.renderer) s.renderer->Shutdown();
    s.renderer.reset();
    CloseContext();
    engine::Screen::width = s.savedWidth;
    engine::Screen::height = s.savedHeight;
    engine::Screen::dpi = s.savedDpi;
}

} // namespace backend
