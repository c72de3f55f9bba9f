/*
 * Sets up a run without a window or devices: a fixed screen size, frame hooks around the silent
 * audio device, and two named audio values that automation can reach. Install may be called again;
 * the screen and hooks are then set afresh, while the named values are registered once per
 * process.
 */
#include "platform/backend/NullBackend.h"

#include "platform/engine/AutomationHooks.h"
#include "platform/engine/Codecs.h"
#include "platform/engine/Engine.h"
#include "platform/engine/audio/AudioMixer.h"
#include "platform/sdk/Services.h"
#include "platform/engine/render/Camera.h"

namespace backend {

void NullBackend::Install() {
    engine::Screen::width = 1280;
    engine::Screen::height = 720;
    engine::Screen::dpi = 96;
    // No device: the audio clock follows the simulated real time, and a script can stall it.
    engine::FrameHooks hooks;
    // Services are still pumped at each input poll, although there is no device to read.
    hooks.pollInput = [] { sdk::Services::Pump(); };
    // Must come before SetHooks, since it is given the hooks to complete.
    engine::AudioMixer::InstallNullDevice(hooks);
    engine::Engine::SetHooks(hooks);
    // The static initialiser runs on the first call only, which keeps AddValue from being
    // repeated.
    static const bool stalledHook = [] {
        engine::AutomationHooks::ValueHandler h;
        h.get = [](std::string_view, std::string& out, std::string&) {
            out = engine::AudioMixer::stalled() ? "true" : "false";
            return true;
        };
        h.set = [](std::string_view, std::string_view value, std::string& err) {
            // Only these exact words are accepted; "1" or "True" leaves the state unchanged.
            if (value != "true" && value != "false") {
                err = "expected true or false";
                return false;
            }
            engine::AudioMixer::SetStalled(value == "true");
            return true;
        };
        engine::AutomationHooks::AddValue("audio.stalled", h);
        engine::AutomationHooks::ValueHandler peak;
        peak.get = [](std::string_view, std::string& out, std::string&) {
            out = engine::FormatNumber(engine::AudioMixer::PeakSinceUpdate());
            return true;
        };
        peak.set = [](std::string_view name, std::string_view, std::string& err) {
            err = std::string(name) + " can only be read";
            return false;
        };
        engine::AutomationHooks::AddValue("audio.peak", peak);
        return true;
    }();
    (void)stalledHook;
}

} // namespace backend
