/*
 * Turns the text of a bindings file into an InputMap, checking each key, button and axis name
 * while parsing so that a misspelling is reported with its place in the file. LoadInputMap reads
 * the file and logs the errors, ParseInputMap walks the three top-level sections, and a Reader
 * checks the entries and appends to the caller's error list. A fault costs the smallest enclosing
 * unit: one button, one axis or the back list is dropped and the rest is still read. What fails
 * altogether yields a default InputMap, whose only binding is Escape as the back key.
 */
#include "platform/backend/InputMap.h"

#include <SDL.h>
#include <nlohmann/json.hpp>

#include "platform/engine/Assets.h"
#include "platform/engine/Debug.h"
#include "platform/engine/SceneLoader.h"

namespace backend {

using json = nlohmann::json;

namespace {

// Holds references to the file name and the error list, so it must not outlive the ParseInputMap
// call that owns or was given them.
class Reader {
public:
    Reader(const std::string& file, std::vector<std::string>& errors) : file_(file), errors_(errors) {}

    void Error(const std::string& entry, const std::string& what) { errors_.push_back(file_ + ": " + entry + ": " + what); }

    // A list of key and pad names ("Space", "pad:a"); false after reporting the first bad one.
    bool Controls(const json& j, const std::string& entry, std::vector<engine::KeyCode>& keys,
                  std::vector<std::string>& pad) {
        // Names found before a bad one have already been appended to keys and pad when this
        // returns false, so callers pass lists they can throw away.
        if (!j.is_array()) {
            Error(entry, "expected a list of key names");
            return false;
        }
        for (size_t i = 0; i < j.size(); ++i) {
            const std::string at = entry + "[" + std::to_string(i) + "]";
            if (!j[i].is_string()) {
                Error(at, "expected a key name");
                return false;
            }
            const std::string name = j[i].get<std::string>();
            // The prefix is cut off before storing: "pad:a" is kept as "a", the form in which SDL
            // names the button when SdlInput handles its events.
            if (name.starts_with("pad:")) {
                const std::string b = name.substr(4);
                if (SDL_GameControllerGetButtonFromString(b.c_str()) == SDL_CONTROLLER_BUTTON_INVALID) {
                    Error(at, "unknown gamepad button '" + b + "'");
                    return false;
                }
                pad.push_back(b);
                continue;
            }
            const engine::KeyCode k = engine::KeyCodeFromName(name);
            if (k == engine::KeyCode::None) {
                Error(at, "unknown key '" + name + "'");
                return false;
            }
            keys.push_back(k);
        }
        return true;
    }

    // Whole numbers pass as well as fractions; out is untouched on failure.
    bool Number(const json& j, const std::string& entry, float& out) {
        if (!j.is_number()) {
            Error(entry, "expected a number");
            return false;
        }
        out = j.get<float>();
        return true;
    }

    // Fills an axis that starts with the struct's defaults, so a setting left out keeps its value
    // there, such as a scale of 1. The first bad setting returns false and the caller discards the
    // half-filled axis.
    bool Axis(const std::string& name, const json& j, InputMap::Axis& a) {
        const std::string entry = "axes." + name;
        if (!j.is_object()) {
            Error(entry, "expected an object");
            return false;
        }
        a.name = name;
        for (auto& [key, v] : j.items()) {
            const std::string at = entry + "." + key;
            if (key == "negative" || key == "positive") {
                // The key picks both target lists together: "negative" fills negative and
                // padNegative, "positive" the other two.
                if (!Controls(v, at, key == "negative" ? a.negative : a.positive,
                              key == "negative" ? a.padNegative : a.padPositive))
                    return false;
            } else if (key == "mouse") {
                // The type is tested first, so a number or a list gets the same message as a wrong
                // word.
                if (!v.is_string() || (v != "x" && v != "y" && v != "wheel")) {
                    Error(at, "expected \"x\", \"y\" or \"wheel\"");
                    return false;
                }
                a.mouse = v.get<std::string>();
            } else if (key == "pad") {
                if (!v.is_string() ||
                    SDL_GameControllerGetAxisFromString(v.get<std::string>().c_str()) == SDL_CONTROLLER_AXIS_INVALID) {
                    // Printed with dump because the value may not be a string at all.
                    Error(at, "unknown gamepad axis " + v.dump());
                    return false;
                }
                a.pad = v.get<std::string>();
            } else if (key == "hold") {
                // A value that is not a string becomes None, so one check covers both a wrong type
                // and an unknown key name.
                a.hold = v.is_string() ? engine::KeyCodeFromName(v.get<std::string>()) : engine::KeyCode::None;
                if (a.hold == engine::KeyCode::None) {
                    Error(at, "unknown key " + v.dump());
                    return false;
                }
            } else if (key == "scale" || key == "padScale" || key == "padDeadZone") {
                // Binds to the field the key names, so the three numeric settings share one check.
                float& f = key == "scale" ? a.scale : key == "padScale" ? a.padScale : a.padDeadZone;
                if (!Number(v, at, f)) return false;
            } else {
                Error(at, "unknown setting (negative, positive, mouse, scale, hold, pad, padScale, padDeadZone)");
                return false;
            }
        }
        return true;
    }

private:
    const std::string& file_;
    std::vector<std::string>& errors_;
};

} // namespace

// Works on text alone, without reading a file; the file argument only labels the messages.
InputMap ParseInputMap(std::string_view text, const std::string& file, std::vector<std::string>& errors) {
    InputMap map;
    json root;
    std::string err;
    if (!engine::SceneLoader::ParseJson(text, file, root, err)) {
        errors.push_back(err);
        return map;
    }
    Reader r(file, errors);
    if (!root.is_object()) {
        r.Error("(top)", "expected an object with \"buttons\", \"axes\" and \"back\"");
        return map;
    }
    for (auto& [key, v] : root.items()) {
        if (key == "buttons") {
            if (!v.is_object()) {
                r.Error("buttons", "expected an object of button names");
                // Skips just this section; the others are still read.
                continue;
            }
            for (auto& [name, list] : v.items()) {
                InputMap::Button b{name, {}, {}};
                // The button joins the map only once its whole list has passed, so one unknown key
                // leaves out the button and not merely that key.
                if (r.Controls(list, "buttons." + name, b.keys, b.pad)) map.buttons.push_back(std::move(b));
            }
        } else if (key == "axes") {
            if (!v.is_object()) {
                r.Error("axes", "expected an object of axis names");
                continue;
            }
            for (auto& [name, a] : v.items()) {
                InputMap::Axis axis;
                if (r.Axis(name, a, axis)) map.axes.push_back(std::move(axis));
            }
        } else if (key == "back") {
            // Read into temporaries so that a bad entry leaves the map's back controls as they
            // were. With ["Q", "pad:back"], backKeys becomes Escape, Q and backPad becomes "back".
            std::vector<engine::KeyCode> keys;
            std::vector<std::string> pad;
            if (!r.Controls(v, "back", keys, pad)) continue;
            map.backKeys.insert(map.backKeys.end(), keys.begin(), keys.end());
            map.backPad = std::move(pad);
        } else {
            r.Error(key, "unknown section (buttons, axes, back)");
        }
    }
    return map;
}

InputMap LoadInputMap(const std::filesystem::path& file) {
    std::string err;
    auto text = engine::Assets::ReadText(file, err);
    if (!text) {
        engine::Debug::LogError("input bindings " + file.string() + ": " + err + "; only Escape and the UI respond");
        return {};
    }
    std::vector<std::string> errors;
    // Errors do not empty the map: the entries that passed are returned and used.
    InputMap map = ParseInputMap(*text, file.string(), errors);
    for (const std::string& e : errors) engine::Debug::LogError(e);
    return map;
}

} // namespace backend
