// Names for `get` and `set` (AUTOMATION.md, "Names for set and get"). Dotted names are read from the
// right: the last words are fixed (field, class), whatever is left is the TARGET, dots and all.
#include <cmath>

#include "app/AutomationDriver.h"
#include "platform/engine/AutomationHooks.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Settings.h"
#include "platform/engine/Application.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/StaticFields.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/ScrollRect.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Text.h"

namespace app::automation {

using engine::Component;
using engine::GameObject;

namespace {

// Shortcuts to the player's and scene's components.
struct Shortcut {
    std::string_view prefix;
    std::string_view className;
};
// Dispatch compares the text before the first dot with these prefixes for equality, after the
// built-in families have had their turn. Whatever follows that dot is the field name, read or
// written on the first active component of the class.
constexpr Shortcut kShortcuts[] = {
    {"weapon", "WeaponBehavior"}, {"player", "PlayerCharacter"}, {"motor", "PlayerMotor"},
    {"aimrig", "AimRig"},         {"inventory", "WeaponInventory"}, {"input", "InputControl"},
    {"look", "SmoothMouseLook"},
};

// Names answered by services through AutomationHooks, and what to say when the service is absent.
struct ServiceName {
    std::string_view name;  // a prefix when it ends in '.'
    std::string_view missing;
};
// Looked at only when no hook answers the name. An entry ending in a dot covers every name beneath
// it, while "audio.peak" matches that exact name and not "audio.peaks".
constexpr ServiceName kServiceNames[] = {
    {"remote.", "no remote configuration service in this build"},
    {"ads.", "no advert service in this build"},
    {"audio.stalled", "no audio clock in this build"},
    {"audio.peak", "no audio mixer in this build"},
};

enum class Op { Get, Set };

// One get or set on its way through the handlers. The name and value are views and out and err are
// references to strings held by the caller, so a Request must not outlive the call that made it.
// Handlers return true on success; on failure they return false and leave the reason in err.
struct Request {
    Op op;
    std::string_view name;
    std::string_view value;  // for Set
    std::string& out;
    std::string& err;
};

// Returns false, as BadName does, so that a handler can set the message and fail in a single
// return statement.
bool ReadOnly(Request& r) {
    r.err = std::string(r.name) + " can only be read";
    return false;
}

// Parses the value of a set. On false the message is already in err, so callers just return and
// leave their target alone.
bool Number(Request& r, double& v) {
    if (ParseNumber(r.value, v)) return true;
    r.err = "expected a number, got '" + std::string(r.value) + "'";
    return false;
}

bool Bool(Request& r, bool& v) {
    if (ParseBool(r.value, v)) return true;
    r.err = "expected true or false, got '" + std::string(r.value) + "'";
    return false;
}

// Splits "TARGET.last" at the last dot; false when there is no TARGET part.
bool SplitLast(std::string_view s, std::string_view& head, std::string_view& last) {
    // Searching from the right keeps dots inside the target: "Panel.v2.active" gives head
    // "Panel.v2" and last "active". Both parts must be non-empty, so "active", ".active" and
    // "Panel." are all refused.
    size_t dot = s.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == s.size()) return false;
    head = s.substr(0, dot);
    last = s.substr(dot + 1);
    return true;
}

// Quotes the full name as the caller gave it, not the shortened rest that the handler was working
// on.
bool BadName(Request& r, const char* form) {
    r.err = "expected a name of the form " + std::string(form) + ", got '" + std::string(r.name) + "'";
    return false;
}

// Resolves the target and fetches its W in one step. A null result has two causes: the target was
// not resolved, where the message is left to ResolveTarget, or the object has no such component,
// where the message names the object's path.
template <class W>
W* Widget(std::string_view target, const char* kind, std::string& err) {
    GameObject* go = ResolveTarget(target, err);
    if (!go) return nullptr;
    W* w = go->GetComponent<W>();
    if (!w) err = go->path() + " has no " + kind;
    return w;
}

// Last step of both the component names and the shortcuts. The field is looked up in the class
// information of the actual component, and conversion to and from text is left to the field
// itself. A refused write is reported as "CLASS.FIELD: reason".
bool Field(Request& r, Component& c, std::string_view fieldName) {
    const engine::FieldInfo* f = c.classInfo().FindField(fieldName);
    if (!f) {
        r.err = c.classInfo().name + " has no field '" + std::string(fieldName) + "'";
        return false;
    }
    if (r.op == Op::Get) {
        r.out = f->getText(c);
        return true;
    }
    std::string why;
    if (f->setText(c, r.value, why)) return true;
    r.err = c.classInfo().name + "." + std::string(fieldName) + ": " + why;
    return false;
}

// A setting by its key: read as its JSON text; written from true, false, a number or text.
bool SettingValue(Request& r, std::string_view key) {
    if (r.op == Op::Get) {
        const nlohmann::json* v = engine::Settings::Find(key);
        // Strings come out bare, without JSON quotes; other types are dumped as JSON. A key that
        // is not set reads as "null", the same text as a stored JSON null.
        r.out = !v ? "null" : v->is_string() ? v->get<std::string>() : v->dump();
        return true;
    }
    double d;
    // The order of these tests decides the stored type: exactly "true" or "false" becomes a
    // boolean, then whatever parses as a number becomes a double, and the remainder is kept as
    // text. So "1" is stored as a number, and no value is rejected.
    if (r.value == "true" || r.value == "false") engine::Settings::Set(key, r.value == "true");
    else if (ParseNumber(r.value, d)) engine::Settings::Set(key, d);
    else engine::Settings::Set(key, std::string(r.value));
    return true;
}

bool Prefs(Request& r, std::string_view rest) {
    // Split at the first dot, not the last, because here the fixed word comes first and the key
    // may hold dots: "int.demo.count" gives type "int" and key "demo.count". An empty key is
    // refused.
    size_t dot = rest.find('.');
    if (dot == std::string_view::npos || dot + 1 == rest.size()) return BadName(r, "prefs.int.KEY");
    std::string_view type = rest.substr(0, dot), key = rest.substr(dot + 1);
    using engine::PlayerPrefs;
    // Answers whether the key exists, which reading its value cannot tell apart from a default.
    if (type == "has") {
        if (r.op == Op::Set) return ReadOnly(r);
        r.out = PlayerPrefs::HasKey(key) ? "true" : "false";
        return true;
    }
    if (type == "int") {
        if (r.op == Op::Get) {
            r.out = std::to_string(PlayerPrefs::GetInt(key));
            return true;
        }
        long long n;
        // The range is tested while the number is still a long long, before the cast to 32 bits.
        // 2147483647 is accepted and 2147483648 is refused instead of being stored as a different
        // number.
        if (!ParseInt(r.value, n) || n < INT32_MIN || n > INT32_MAX) {
            r.err = "expected a whole number, got '" + std::string(r.value) + "'";
            return false;
        }
        PlayerPrefs::SetInt(key, static_cast<int32_t>(n));
        return true;
    }
    if (type == "float") {
        if (r.op == Op::Get) {
            r.out = engine::FormatNumber(PlayerPrefs::GetFloat(key));
            return true;
        }
        double d;
        if (!Number(r, d)) return false;
        PlayerPrefs::SetFloat(key, static_cast<float>(d));
        return true;
    }
    if (type == "string") {
        // Text is handed over as it stands, with no parsing, so this type has no bad value to
        // report.
        if (r.op == Op::Get) r.out = PlayerPrefs::GetString(key);
        else PlayerPrefs::SetString(key, r.value);
        return true;
    }
    r.err = "prefs type must be int, float, string or has, got '" + std::string(type) + "'";
    return false;
}

// Reading and writing are not mirror images: a get reports activeInHierarchy, which takes the
// parents into account, while a set goes to this object alone. The result of a set can therefore
// differ from the next get when a parent is inactive.
bool ObjectActive(Request& r, std::string_view rest) {
    std::string_view target, last;
    if (!SplitLast(rest, target, last) || last != "active") return BadName(r, "object.TARGET.active");
    GameObject* go = ResolveTarget(target, r.err);
    if (!go) return false;
    if (r.op == Op::Get) {
        r.out = go->activeInHierarchy() ? "true" : "false";
        return true;
    }
    bool on;
    if (!Bool(r, on)) return false;
    go->SetActive(on);
    return true;
}

// No fixed word ends this form, so the whole rest is the target: "text.Panel.v2" addresses
// "Panel.v2".
bool TextValue(Request& r, std::string_view target) {
    auto* t = Widget<engine::Text>(target, "Text", r.err);
    if (!t) return false;
    if (r.op == Op::Get) r.out = t->text;
    else t->text = std::string(r.value);
    return true;
}

bool ButtonValue(Request& r, std::string_view rest) {
    std::string_view target, last;
    if (!SplitLast(rest, target, last) || last != "interactable") return BadName(r, "button.TARGET.interactable");
    auto* b = Widget<engine::Button>(target, "Button", r.err);
    if (!b) return false;
    if (r.op == Op::Get) {
        r.out = b->interactable ? "true" : "false";
        return true;
    }
    // The button's own field is passed as the destination, so a successful parse is the write and
    // there is nothing to copy afterwards.
    return Bool(r, b->interactable);
}

bool SliderValue(Request& r, std::string_view rest) {
    std::string_view target, last;
    // The last word is checked here, before the target is resolved, which lets the choices below
    // treat anything other than "value" and "min" as "max".
    if (!SplitLast(rest, target, last) || (last != "value" && last != "min" && last != "max"))
        return BadName(r, "slider.TARGET.value, .min or .max");
    auto* s = Widget<engine::Slider>(target, "Slider", r.err);
    if (!s) return false;
    if (r.op == Op::Get) {
        r.out = engine::FormatNumber(last == "value" ? s->value() : last == "min" ? s->minValue() : s->maxValue());
        return true;
    }
    double v;
    if (!Number(r, v)) return false;
    const float f = static_cast<float>(v);
    // Goes through the slider's setters and not its fields, so the slider handles the change
    // itself.
    if (last == "value") s->SetValue(f);
    else if (last == "min") s->SetMinValue(f);
    else s->SetMaxValue(f);
    return true;
}

// Covers the horizontal position only, in both directions.
bool ScrollValue(Request& r, std::string_view rest) {
    std::string_view target, last;
    if (!SplitLast(rest, target, last) || last != "value") return BadName(r, "scroll.TARGET.value");
    auto* s = Widget<engine::ScrollRect>(target, "ScrollRect", r.err);
    if (!s) return false;
    if (r.op == Op::Get) {
        r.out = engine::FormatNumber(s->horizontalNormalizedPosition());
        return true;
    }
    double v;
    if (!Number(r, v)) return false;
    s->SetHorizontalNormalizedPosition(static_cast<float>(v));
    return true;
}

bool ComponentValue(Request& r, std::string_view rest) {
    std::string_view targetAndClass, fieldName, target, className;
    // Two splits from the right. "Gun.v2.WeaponBehavior.step" first gives field "step", then class
    // "WeaponBehavior", and leaves "Gun.v2" as the target.
    if (!SplitLast(rest, targetAndClass, fieldName) || !SplitLast(targetAndClass, target, className))
        return BadName(r, "component.TARGET.CLASS.FIELD");
    // The class is checked before the target, so a mistyped class is reported as such even when
    // the target is wrong too.
    const engine::ClassInfo* cls = FindClass(className, r.err);
    if (!cls) return false;
    Component* c = nullptr;
    // "*" stands for no particular object: the first active component of the class is used.
    if (target == "*") {
        c = FirstActiveComponent(className, r.err);
        if (!c) return false;
    } else {
        GameObject* go = ResolveTarget(target, r.err);
        if (!go) return false;
        c = go->GetComponent(*cls);
        if (!c) {
            r.err = go->path() + " has no " + std::string(className);
            return false;
        }
    }
    return Field(r, *c, fieldName);
}

bool CameraValue(Request& r, std::string_view rest) {
    if (rest != "fov") return BadName(r, "camera.fov");
    engine::Camera* cam = engine::Camera::main();
    if (!cam) {
        r.err = "no main camera";
        return false;
    }
    if (r.op == Op::Get) {
        r.out = engine::FormatNumber(cam->fieldOfView);
        return true;
    }
    double v;
    if (!Number(r, v)) return false;
    cam->fieldOfView = static_cast<float>(v);
    return true;
}

bool ClockValue(Request& r, std::string_view rest) {
    using engine::Clock;
    // With other words refused here, the tests below need to ask only about "utc"; anything else
    // is "local".
    if (rest != "utc" && rest != "local") return BadName(r, "clock.utc or clock.local");
    if (r.op == Op::Get) {
        r.out = rest == "utc" ? Clock::FormatUtc(Clock::utcNow()) : Clock::FormatTimeOfDay(Clock::localNow());
        return true;
    }
    return rest == "utc" ? Clock::ParseAndSetUtc(r.value, r.err) : Clock::ParseAndSetLocal(r.value, r.err);
}

// Has three outcomes, told apart by err: true when a hook did the work, false with a message when
// the name belongs to a service but failed, and false with err untouched when the name is not a
// service's at all. Dispatch relies on the last case to go on looking.
bool ServiceValue(Request& r) {
    if (const auto* h = engine::AutomationHooks::FindValue(r.name)) {
        if (r.op == Op::Get) return h->get(r.name, r.out, r.err);
        // A hook without a set function marks a value that can only be read.
        if (!h->set) return ReadOnly(r);
        return h->set(r.name, r.value, r.err);
    }
    for (const ServiceName& s : kServiceNames) {
        bool prefix = s.name.ends_with('.');
        if (prefix ? r.name.starts_with(s.name) : r.name == s.name) {
            r.err = std::string(s.missing);
            return false;
        }
    }
    return false;
}

bool StaticValue(Request& r) {
    const auto* a = engine::StaticFields::Find(r.name);
    if (!a) {
        // Reached only to choose the better message: either the class is known and the field is
        // not, or the class itself is unknown. Dispatch calls this only for names with text after
        // a dot, so the substr that skips the class and its dot stays in range. "Constants.abc"
        // has a class of 9 characters, and the field starts at 10.
        std::string_view className = r.name.substr(0, r.name.find('.'));
        if (engine::StaticFields::HasClass(className))
            r.err = std::string(className) + " has no static field '" + std::string(r.name.substr(className.size() + 1)) + "'";
        else
            r.err = "unknown class '" + std::string(className) + "'";
        return false;
    }
    if (r.op == Op::Get) {
        r.out = a->get();
        return true;
    }
    std::string why;
    if (a->set(r.value, why)) return true;
    r.err = std::string(r.name) + ": " + why;
    return false;
}

// Tries the whole names first, then the prefixed families, the component shortcuts, the services
// and finally the static fields. The first family that recognises a name settles the result, so a
// new name must not reuse a head that is matched earlier.
bool Dispatch(Request& r) {
    const std::string_view name = r.name;
    const size_t dot = name.find('.');
    const std::string_view head = name.substr(0, dot);
    // Without a dot, head is the entire name and rest is empty. substr(dot + 1) would wrap round
    // to 0 in that case and return the whole name again, hence the test.
    const std::string_view rest = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);

    if (name == "timeScale") {
        if (r.op == Op::Get) {
            r.out = engine::FormatNumber(engine::Time::timeScale);
            return true;
        }
        double v;
        if (!Number(r, v)) return false;
        // Zero passes: it stops game time while real time goes on.
        if (v < 0) {
            r.err = "the time scale cannot be negative";
            return false;
        }
        engine::Time::timeScale = static_cast<float>(v);
        return true;
    }
    if (name == "time") {
        if (r.op == Op::Set) return ReadOnly(r);
        r.out = engine::FormatNumber(engine::Time::time);
        return true;
    }
    if (name == "scene") {
        if (r.op == Op::Set) return ReadOnly(r);
        r.out = engine::SceneManager::activeSceneName();
        return true;
    }
    if (name == "app.background") {
        if (r.op == Op::Set) return ReadOnly(r);
        r.out = engine::Application::inBackground() ? "true" : "false";
        return true;
    }
    if (name == "link") {
        if (r.op == Op::Set) return ReadOnly(r);
        r.out = engine::Application::lastOpenedURL();
        return true;
    }
    // A bare "prefs" or "prefs." skips all the families and ends at the unknown-name message
    // unless a service answers it.
    if (dot != std::string_view::npos && !rest.empty()) {
        if (head == "prefs") return Prefs(r, rest);
        if (head == "object") return ObjectActive(r, rest);
        if (head == "text") return TextValue(r, rest);
        if (head == "button") return ButtonValue(r, rest);
        if (head == "slider") return SliderValue(r, rest);
        if (head == "scroll") return ScrollValue(r, rest);
        if (head == "component") return ComponentValue(r, rest);
        if (head == "camera") return CameraValue(r, rest);
        if (head == "clock") return ClockValue(r, rest);
        if (head == "setting") return SettingValue(r, rest);
        if (head == "count") {
            // 4 is the length of "tag.", so this also refuses an empty tag; "tag.Flesh" counts the
            // objects tagged "Flesh".
            if (!rest.starts_with("tag.") || rest.size() == 4) return BadName(r, "count.tag.TAG");
            if (r.op == Op::Set) return ReadOnly(r);
            r.out = std::to_string(GameObject::FindGameObjectsWithTag(rest.substr(4)).size());
            return true;
        }
        for (const Shortcut& s : kShortcuts) {
            if (head != s.prefix) continue;
            // The search fills err when it finds nothing, and the && then returns false without
            // touching Field. A matching prefix ends the lookup either way.
            Component* c = FirstActiveComponent(s.className, r.err);
            return c && Field(r, *c, rest);
        }
    }
    // Stops here if a service succeeded or gave a reason for failing. An empty err after a false
    // result means the name is still unclaimed.
    if (ServiceValue(r) || !r.err.empty()) return r.err.empty();
    // Static fields of game classes: "Constants.FIELD". Class names start with a capital.
    if (dot != std::string_view::npos && !rest.empty() && head.front() >= 'A' && head.front() <= 'Z') return StaticValue(r);
    r.err = "unknown value name '" + std::string(name) + "'";
    return false;
}

} // namespace

// Expects err to be empty on entry, because Dispatch reads text in it as a failure already
// reported. The request's value stays empty, as no get looks at it.
bool GetValue(std::string_view name, std::string& out, std::string& err) {
    Request r{Op::Get, name, {}, out, err};
    return Dispatch(r);
}

bool SetValue(std::string_view name, std::string_view value, std::string& err) {
    // Request needs a string for its out reference; sets leave it alone, so it is dropped
    // afterwards.
    std::string unused;
    Request r{Op::Set, name, value, unused, err};
    return Dispatch(r);
}

} // namespace app::automation
