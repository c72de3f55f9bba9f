#pragma once
// The device bindings of assets/input.json: which keys, mouse motions and gamepad controls drive
// which input-manager buttons and axes.
//
//   {"buttons": {"Jump": ["Space", "pad:a"]},
//    "axes": {"Horizontal": {"negative": ["A"], "positive": ["D"], "pad": "leftx"},
//             "Mouse X": {"mouse": "x", "scale": 0.1, "hold": "Mouse1", "pad": "rightx", "padScale": 8}},
//    "back": ["pad:back"]}
//
// Keys use the engine's key names (Input.h); pad controls are "pad:" and the SDL game-controller
// name. An axis's "pad" is a stick or trigger ("leftx", "righttrigger") or, with "negative" and
// "positive", pad buttons fold into it too. A mouse axis ("x", "y", "wheel") counts only while its
// "hold" key is held, when one is named. Escape is always the back key.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Input.h"

namespace backend {

struct InputMap {
    struct Button {
        std::string name;
        std::vector<engine::KeyCode> keys;
        std::vector<std::string> pad;  // game-controller button names
    };
    struct Axis {
        std::string name;
        std::vector<engine::KeyCode> negative, positive;
        std::vector<std::string> padNegative, padPositive;
        std::string mouse;  // "x", "y", "wheel" or ""
        float scale = 1;    // per mouse pixel (or wheel step)
        engine::KeyCode hold = engine::KeyCode::None;
        std::string pad;    // game-controller axis name or ""
        float padScale = 1;
        float padDeadZone = 0.15f;
    };
    std::vector<Button> buttons;
    std::vector<Axis> axes;
    std::vector<engine::KeyCode> backKeys{engine::KeyCode::Escape};
    std::vector<std::string> backPad;
};

/// Reads input.json text. A bad entry is skipped and described in errors as "FILE: ENTRY: what";
/// a file that is not JSON gives one error and an empty map (Escape stays the back key).
InputMap ParseInputMap(std::string_view text, const std::string& file, std::vector<std::string>& errors);
/// Reads the file and reports every error on the console.
InputMap LoadInputMap(const std::filesystem::path& file);

} // namespace backend
