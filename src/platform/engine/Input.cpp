/*
 * Keeps one shared table of key, button and axis state, which setters fill between frames and
 * BeginFrame turns into the state of the new frame. Setters write raw values or pending sums, and
 * BeginFrame steps each Control once, so key and button reads stay constant during a frame. A key
 * also feeds the buttons bound to it: SetKey updates the key first, then Refresh recomputes those
 * buttons from all their sources. Setters create a named entry on first use, while reads of an
 * unknown name create nothing and return false or 0.
 */
#include "platform/engine/Input.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <vector>

#include "platform/engine/Time.h"

namespace engine {

namespace {

constexpr size_t kKeyCount = static_cast<size_t>(KeyCode::Count);

// Indexed by KeyCode value, so the order must match the enum. The assert below catches a missing
// name but not two swapped ones.
constexpr const char* kKeyNames[] = {
    "None", "Escape", "Space", "Return", "Tab", "Backspace", "LeftShift", "RightShift", "LeftControl", "LeftAlt",
    "UpArrow", "DownArrow", "LeftArrow", "RightArrow",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U",
    "V", "W", "X", "Y", "Z",
    "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "Mouse0", "Mouse1", "Mouse2",
};
static_assert(std::size(kKeyNames) == kKeyCount, "one name per KeyCode");

// Held state seen by the backend, and what the game sees this frame and saw last frame.
// Transitions are latched so a press and release between two frames are both delivered.
struct Control {
    bool raw = false;
    bool pressed = false;   // went down since the last frame that showed it down
    bool released = false;  // went up since the last frame that showed it up
    bool prev = false;
    bool cur = false;

    // Only a change of raw latches an edge, so repeated writes of the same state (key auto-repeat,
    // say) do not count as new presses.
    void Write(bool held) {
        if (held && !raw) pressed = true;
        if (!held && raw) released = true;
        raw = held;
    }
    // Moves the visible state by at most one transition per call. A tap between two frames leaves
    // pressed and released set with raw false: the first Step shows down, the second takes the
    // released branch and shows up, and the third stays up.
    void Step() {
        prev = cur;
        if (!prev) {
            // A tap shorter than a frame shows down now; its latched release shows next frame.
            cur = pressed || raw;
            pressed = false;
        } else if (released) {
            // A release then re-press keeps `pressed` latched, so the next frame goes down again.
            cur = false;
            released = false;
        } else {
            cur = raw;
        }
    }
    // True for a single frame, because the next Step copies cur into prev.
    bool down() const { return cur && !prev; }
    bool up() const { return !cur && prev; }
};

struct Button {
    Control control;
    bool device = false;
    // Kept apart from device so that letting go of one source does not release a button the other
    // still holds.
    bool virtualHeld = false;
    std::vector<KeyCode> keys;
};

struct Axis {
    float device = 0.0f;
    float deviceDelta = 0.0f;  // this frame's summed motion
    // Collects motion between frames; BeginFrame moves it into deviceDelta and zeroes it, so each
    // motion is reported once.
    float pendingDeviceDelta = 0.0f;
    float virtualValue = 0.0f;
    float virtualOneFrame = 0.0f;  // this frame's
    float pendingVirtualOneFrame = 0.0f;
    // Follows the device part only, and stays 0 for look axes because BeginFrame skips them.
    float smoothed = 0.0f;

    float DevicePart() const { return device + deviceDelta; }
    float VirtualPart() const { return virtualValue + virtualOneFrame; }
};

struct State {
    std::array<Control, kKeyCount> keys{};
    // std::less<> allows lookup by string_view without building a string.
    std::map<std::string, Button, std::less<>> buttons;
    std::map<std::string, Axis, std::less<>> axes;
};

State& S() {
    static State s;
    return s;
}

// Values outside the enum, including negative ones that wrap to a huge size_t, map to slot 0 and
// so cannot index past the arrays.
size_t KeyIndex(KeyCode key) {
    auto i = static_cast<size_t>(key);
    return i < kKeyCount ? i : 0;
}

// try_emplace leaves an existing entry as it is, so this both finds and creates.
Button& ButtonNamed(std::string_view name) { return S().buttons.try_emplace(std::string(name)).first->second; }
Axis& AxisNamed(std::string_view name) { return S().axes.try_emplace(std::string(name)).first->second; }

const Button* FindButton(std::string_view name) {
    auto it = S().buttons.find(name);
    return it == S().buttons.end() ? nullptr : &it->second;
}
const Axis* FindAxis(std::string_view name) {
    auto it = S().axes.find(name);
    return it == S().axes.end() ? nullptr : &it->second;
}

// Reads the keys' raw state, not cur, so a button steps in the same BeginFrame as the key that
// drives it.
void Refresh(Button& b) {
    bool held = b.device || b.virtualHeld;
    for (KeyCode k : b.keys) held = held || S().keys[KeyIndex(k)].raw;
    b.control.Write(held);
}

std::string Lower(std::string_view s) {
    std::string out(s);
    // tolower is undefined for negative char values, hence the cast through unsigned char.
    for (char& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return out;
}

} // namespace

std::span<const char* const> EnumNames(KeyCode*) { return kKeyNames; }

const char* KeyCodeName(KeyCode key) { return kKeyNames[KeyIndex(key)]; }

KeyCode KeyCodeFromName(std::string_view name) {
    static const std::map<std::string, KeyCode, std::less<>> byName = [] {
        std::map<std::string, KeyCode, std::less<>> m;
        // Starts at 1 to leave out "none", which ends up as KeyCode::None through the not-found
        // path anyway.
        for (size_t i = 1; i < kKeyCount; ++i) m.emplace(Lower(kKeyNames[i]), static_cast<KeyCode>(i));
        m.emplace("enter", KeyCode::Return);
        m.emplace("up", KeyCode::UpArrow);
        m.emplace("down", KeyCode::DownArrow);
        m.emplace("left", KeyCode::LeftArrow);
        m.emplace("right", KeyCode::RightArrow);
        // Relies on Alpha0 to Alpha9 being consecutive: "7" becomes Alpha0 + 7, which is Alpha7.
        for (int d = 0; d <= 9; ++d)
            m.emplace(std::to_string(d), static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + d));
        for (int b = 0; b <= 2; ++b)
            m.emplace("mouse " + std::to_string(b), static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + b));
        return m;
    }();
    auto it = byName.find(Lower(name));
    return it == byName.end() ? KeyCode::None : it->second;
}

bool Input::IsLookAxis(std::string_view name) {
    return name == "Mouse X" || name == "Mouse Y" || name == "Mouse ScrollWheel";
}

bool Input::GetButton(std::string_view name) {
    const Button* b = FindButton(name);
    return b && b->control.cur;
}
bool Input::GetButtonDown(std::string_view name) {
    const Button* b = FindButton(name);
    return b && b->control.down();
}
bool Input::GetButtonUp(std::string_view name) {
    const Button* b = FindButton(name);
    return b && b->control.up();
}

float Input::GetAxisRaw(std::string_view name) {
    const Axis* a = FindAxis(name);
    if (!a) return 0.0f;
    // A device value of 0.8 plus a virtual 0.5 is 1.3, which a stick axis reports as 1 and a look
    // axis as 1.3.
    float v = a->DevicePart() + a->VirtualPart();
    return IsLookAxis(name) ? v : Mathf::Clamp(v, -1.0f, 1.0f);
}

float Input::GetAxis(std::string_view name) {
    if (IsLookAxis(name)) return GetAxisRaw(name);
    const Axis* a = FindAxis(name);
    if (!a) return 0.0f;
    return Mathf::Clamp(a->smoothed + a->VirtualPart(), -1.0f, 1.0f);
}

bool Input::GetKey(KeyCode key) { return S().keys[KeyIndex(key)].cur; }
bool Input::GetKeyDown(KeyCode key) { return S().keys[KeyIndex(key)].down(); }
bool Input::GetKeyUp(KeyCode key) { return S().keys[KeyIndex(key)].up(); }

void Input::SetVirtualAxis(std::string_view name, float value) { AxisNamed(name).virtualValue = value; }
void Input::SetVirtualAxisOneFrame(std::string_view name, float value) {
    AxisNamed(name).pendingVirtualOneFrame += value;
}
void Input::SetVirtualButton(std::string_view name, bool held) {
    Button& b = ButtonNamed(name);
    b.virtualHeld = held;
    Refresh(b);
}

void Input::SetKey(KeyCode key, bool held) {
    if (key == KeyCode::None) return;
    // Must come before the loop, since Refresh reads this raw value.
    S().keys[KeyIndex(key)].Write(held);
    for (auto& [name, b] : S().buttons)
        if (std::find(b.keys.begin(), b.keys.end(), key) != b.keys.end()) Refresh(b);
}

void Input::SetButton(std::string_view name, bool held) {
    Button& b = ButtonNamed(name);
    b.device = held;
    Refresh(b);
}

void Input::BindKey(std::string_view button, KeyCode key) {
    Button& b = ButtonNamed(button);
    // A key is bound at most once per button. Binding None adds no key but still creates the
    // button.
    if (key != KeyCode::None && std::find(b.keys.begin(), b.keys.end(), key) == b.keys.end()) b.keys.push_back(key);
    // Picks up a key that is already held, so the button goes down at the next BeginFrame.
    Refresh(b);
}

void Input::ClearBindings() {
    for (auto& [name, b] : S().buttons) {
        b.keys.clear();
        // Latches a release for a button that only its keys were holding; one held by the device
        // or on screen stays down.
        Refresh(b);
    }
}

void Input::SetAxis(std::string_view name, float value) { AxisNamed(name).device = value; }
void Input::AddAxisDelta(std::string_view name, float delta) { AxisNamed(name).pendingDeviceDelta += delta; }

void Input::BeginFrame() { BeginFrame(Time::unscaledDeltaTime); }

void Input::BeginFrame(float deltaTime) {
    State& s = S();
    for (Control& k : s.keys) k.Step();
    for (auto& [name, b] : s.buttons) b.control.Step();
    for (auto& [name, a] : s.axes) {
        a.deviceDelta = a.pendingDeviceDelta;
        a.pendingDeviceDelta = 0.0f;
        a.virtualOneFrame = a.pendingVirtualOneFrame;
        a.pendingVirtualOneFrame = 0.0f;
        if (IsLookAxis(name)) continue;
        // Only the device part is eased; GetAxis adds the virtual part afterwards.
        float target = Mathf::Clamp(a.DevicePart(), -1.0f, 1.0f);
        if (target == 0.0f) {
            a.smoothed = Mathf::MoveTowards(a.smoothed, 0.0f, kAxisGravity * deltaTime);
        } else {
            // Reversing direction starts from rest rather than easing back through zero.
            if (a.smoothed != 0.0f && (a.smoothed > 0.0f) != (target > 0.0f)) a.smoothed = 0.0f;
            // With a deltaTime of 0.1 the step is 0.3, so a full push reads 0.3, 0.6, 0.9, then 1.
            // Flipping to -1 from 0.6 gives -0.3 in that same frame.
            a.smoothed = Mathf::MoveTowards(a.smoothed, target, kAxisSensitivity * deltaTime);
        }
    }
}

// Held controls go straight to up without a "went up" frame, since prev is cleared along with cur.
void Input::Reset() {
    State& s = S();
    s.keys.fill(Control{});
    s.buttons.clear();
    s.axes.clear();
    mousePosition_ = Vector3::zero();
    touchCount_ = 0;
}

} // namespace engine
