/*
 * Drives the static Input state one simulated frame at a time and checks what each frame reports.
 * A test writes key, button or axis values, calls BeginFrame with a time step in seconds, and then
 * reads the state; a write shows up in the frame that BeginFrame opens, not at once. Input is
 * shared by the whole process, so the fixture resets it around each test, and tables of
 * independent rows reset it between rows too. The key name test at the end needs no frames and
 * checks the mapping between codes and names.
 */
#include "platform/engine/Input.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace engine;

namespace {

class InputTest : public testing::Test {
protected:
    void SetUp() override { Input::Reset(); }
    void TearDown() override { Input::Reset(); }
};

// One control written three ways: a key, a named device button, an on-screen button.
struct Source {
    const char* name;
    std::function<void(bool)> write;
    // held is the state during a frame; down and up are the changes that frame reports. The
    // virtual button has its own writer but is read through the same GetButton calls as the device
    // button.
    std::function<bool()> held, down, up;
};

std::vector<Source> Sources() {
    return {
        {"key", [](bool h) { Input::SetKey(KeyCode::Space, h); }, [] { return Input::GetKey(KeyCode::Space); },
         [] { return Input::GetKeyDown(KeyCode::Space); }, [] { return Input::GetKeyUp(KeyCode::Space); }},
        {"button", [](bool h) { Input::SetButton("Fire1", h); }, [] { return Input::GetButton("Fire1"); },
         [] { return Input::GetButtonDown("Fire1"); }, [] { return Input::GetButtonUp("Fire1"); }},
        {"virtual button", [](bool h) { Input::SetVirtualButton("Fire Mode", h); },
         [] { return Input::GetButton("Fire Mode"); }, [] { return Input::GetButtonDown("Fire Mode"); },
         [] { return Input::GetButtonUp("Fire Mode"); }},
    };
}

// Per frame: D went down, U went up, H held, - idle.
std::string Trace(const Source& s, const std::vector<std::vector<bool>>& writesBeforeEachFrame) {
    std::string out;
    for (const auto& writes : writesBeforeEachFrame) {
        // All writes of one inner list land before a single BeginFrame. An empty list writes
        // nothing, so the last written state carries over into that frame.
        for (bool w : writes) s.write(w);
        Input::BeginFrame(1.0f / 60.0f);
        bool h = s.held(), d = s.down(), u = s.up();
        // A frame reports one change at most. Without this check a frame with both would print D
        // and hide the U.
        EXPECT_FALSE(d && u);
        // The changes are tested before the held state, because a frame can be both down and held
        // and must then print D.
        out += d ? 'D' : u ? 'U' : h ? 'H' : '-';
    }
    return out;
}

} // namespace

// Changes made between two frames are not lost but handed out one per frame. A tap {true, false}
// reads D in the first frame and U in the next, and {true, false, true} needs three frames, D, U,
// D, before it settles on H.
TEST_F(InputTest, DownAndUpLastExactlyOneFramePerChange) {
    struct Case {
        const char* what;
        std::vector<std::vector<bool>> writes;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"held three frames", {{true}, {}, {}, {false}, {}}, "DHHU-"},
        {"tap shorter than a frame", {{true, false}, {}, {}}, "DU-"},
        {"release and press again between frames", {{true}, {}, {false, true}, {}, {}}, "DHUDH"},
        {"press, release, press between frames", {{true, false, true}, {}, {}}, "DUDH"},
        {"repeated writes of the same state", {{true, true}, {true}, {false, false}, {}}, "DHU-"},
    };
    for (const Source& s : Sources()) {
        for (const Case& c : cases) {
            // A row can end with the control still held, as "DUDH" does, and would leak that into
            // the next row.
            Input::Reset();
            // Copied so that it can be padded with empty frames up to the expected length: "press,
            // release, press" lists three frames but needs four to play out its changes.
            auto writes = c.writes;
            while (writes.size() < c.expected.size()) writes.push_back({});
            EXPECT_EQ(Trace(s, writes), c.expected) << s.name << ": " << c.what;
        }
    }
}

TEST_F(InputTest, ButtonHeldWhileAnyOfItsSourcesHolds) {
    Input::BindKey("Jump", KeyCode::Space);
    Input::SetKey(KeyCode::Space, true);
    Input::BeginFrame(0.02f);
    EXPECT_TRUE(Input::GetButtonDown("Jump"));

    // The on-screen button takes over and the key lets go before the same BeginFrame, so the
    // button stays held and must not report an up.
    Input::SetVirtualButton("Jump", true);
    Input::SetKey(KeyCode::Space, false);
    Input::BeginFrame(0.02f);
    EXPECT_TRUE(Input::GetButton("Jump"));
    EXPECT_FALSE(Input::GetButtonUp("Jump"));

    // The key is already released, so this lets go of the last source and the up is due now.
    Input::SetVirtualButton("Jump", false);
    Input::BeginFrame(0.02f);
    EXPECT_TRUE(Input::GetButtonUp("Jump"));
}

// Names that were never written or bound read as false or zero, and so does KeyCode::None.
TEST_F(InputTest, UnknownNamesReadAsIdle) {
    Input::BeginFrame(0.02f);
    EXPECT_FALSE(Input::GetButton("Reload"));
    EXPECT_FALSE(Input::GetButtonDown("Reload"));
    EXPECT_FALSE(Input::GetButtonUp("Reload"));
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
    EXPECT_EQ(Input::GetAxisRaw("Mouse X"), 0.0f);
    EXPECT_FALSE(Input::GetKey(KeyCode::None));
}

TEST_F(InputTest, AxisMovesTowardRawAndSnapsThroughZeroOnReversal) {
    // dt 0.1 s at 3 units/s: steps of 0.3.
    struct Step {
        float device;
        float expected;
    };
    // The rows are consecutive frames of one run, so their order matters and there is no reset
    // between them. The fourth step would reach 0.9 + 0.3 = 1.2 but stops at the raw value 1.0.
    const std::vector<Step> steps = {
        {1.0f, 0.3f}, {1.0f, 0.6f}, {1.0f, 0.9f}, {1.0f, 1.0f},
        {-1.0f, -0.3f},  // reversing restarts from zero instead of easing back through it
        {-1.0f, -0.6f},
        {0.0f, -0.3f},   // released: gravity pulls back toward zero
        {0.0f, 0.0f},  {0.0f, 0.0f},
        {0.5f, 0.3f},  {0.5f, 0.5f},  // never past the raw value
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        Input::SetAxis("Horizontal", steps[i].device);
        Input::BeginFrame(0.1f);
        // The smoothed value is a sum of float steps and needs a tolerance; the raw value is the
        // number just written and must match exactly.
        EXPECT_NEAR(Input::GetAxis("Horizontal"), steps[i].expected, 1e-5f) << "frame " << i;
        EXPECT_EQ(Input::GetAxisRaw("Horizontal"), steps[i].device) << "frame " << i;
    }
}

TEST_F(InputTest, LookAxesAreNeitherSmoothedNorClamped) {
    Input::SetAxis("Mouse X", 5.0f);
    Input::SetAxis("Horizontal", 5.0f);
    Input::BeginFrame(0.1f);
    EXPECT_EQ(Input::GetAxis("Mouse X"), 5.0f);
    EXPECT_EQ(Input::GetAxisRaw("Mouse X"), 5.0f);
    // The same input of 5 is cut to 1 on a stick axis, while the look axis above passes it on
    // whole.
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 1.0f);
}

TEST_F(InputTest, OneFrameAxisValuesLastOneFrameAndAddUp) {
    Input::SetVirtualAxisOneFrame("Mouse X", 2.0f);
    Input::SetVirtualAxisOneFrame("Mouse X", 1.5f);
    Input::AddAxisDelta("Mouse Y", -4.0f);
    Input::SetVirtualAxisOneFrame("Horizontal", 0.5f);
    // Not visible before the frame that reports it.
    EXPECT_EQ(Input::GetAxis("Mouse X"), 0.0f);

    // The two one-frame writes to "Mouse X" add up, 2.0 + 1.5 = 3.5, instead of the second
    // replacing the first.
    Input::BeginFrame(1.0f / 60.0f);
    EXPECT_EQ(Input::GetAxis("Mouse X"), 3.5f);
    EXPECT_EQ(Input::GetAxis("Mouse Y"), -4.0f);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.5f);  // on-screen values are not smoothed

    // Nothing was written since the last frame, so all three values drop straight to zero.
    Input::BeginFrame(1.0f / 60.0f);
    EXPECT_EQ(Input::GetAxis("Mouse X"), 0.0f);
    EXPECT_EQ(Input::GetAxis("Mouse Y"), 0.0f);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
}

TEST_F(InputTest, VirtualAxisAddsToDeviceAndStickAxesClamp) {
    struct Case {
        const char* axis;
        float device, held;
        float expected;
    };
    const std::vector<Case> cases = {
        {"Vertical", 0.0f, 0.7f, 0.7f},
        {"Vertical", 0.8f, 0.5f, 1.0f},
        {"Vertical", -0.8f, 0.5f, -0.3f},
        {"Mouse Y", 3.0f, 2.0f, 5.0f},
    };
    for (const Case& c : cases) {
        Input::Reset();
        Input::SetAxis(c.axis, c.device);
        // Written once and still expected in all three frames below, unlike the one-frame values.
        // Device and on-screen values are added before the clamp: 0.8 + 0.5 = 1.3 reads as 1.0,
        // and -0.8 + 0.5 as -0.3.
        Input::SetVirtualAxis(c.axis, c.held);
        for (int i = 0; i < 3; ++i) {
            Input::BeginFrame(1.0f);  // long frames: smoothing has caught up
            EXPECT_NEAR(Input::GetAxisRaw(c.axis), c.expected, 1e-5f) << c.axis << " " << c.device << "+" << c.held;
            EXPECT_NEAR(Input::GetAxis(c.axis), c.expected, 1e-5f) << c.axis << " " << c.device << "+" << c.held;
        }
    }
}

// An unknown name, an empty one and "none" all give KeyCode::None, so a caller can't tell them
// apart by the result.
TEST(KeyCodeNames, ParsesNamesCaseInsensitivelyWithAliases) {
    struct Case {
        const char* name;
        KeyCode key;
    };
    const std::vector<Case> cases = {
        {"escape", KeyCode::Escape},   {"ESCAPE", KeyCode::Escape},    {"space", KeyCode::Space},
        {"LeftShift", KeyCode::LeftShift}, {"leftshift", KeyCode::LeftShift}, {"a", KeyCode::A},
        {"Z", KeyCode::Z},             {"alpha5", KeyCode::Alpha5},    {"5", KeyCode::Alpha5},
        {"f12", KeyCode::F12},         {"enter", KeyCode::Return},     {"return", KeyCode::Return},
        {"up", KeyCode::UpArrow},      {"mouse 0", KeyCode::Mouse0},   {"Mouse1", KeyCode::Mouse1},
        {"Fire1", KeyCode::None},      {"", KeyCode::None},            {"none", KeyCode::None},
    };
    for (const Case& c : cases) EXPECT_EQ(KeyCodeFromName(c.name), c.key) << "'" << c.name << "'";

    // Each code from 1 up to Count must survive the trip to its name and back. Two codes that
    // shared a name would fail here, since the name can lead back to one of them at most.
    for (int k = 1; k < static_cast<int>(KeyCode::Count); ++k) {
        auto key = static_cast<KeyCode>(k);
        EXPECT_EQ(KeyCodeFromName(KeyCodeName(key)), key) << KeyCodeName(key);
    }
}
