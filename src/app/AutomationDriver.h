#pragma once
// Pieces of the automation driver shared by its files: words, targets, values.
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Registry.h"
#include "platform/engine/Value.h"

namespace engine {
class Component;
class Event;
class GameObject;
} // namespace engine

namespace app::automation {

// ---- words (AutomationParse.cpp) ----

std::string Trim(std::string_view s);
/// Splits at spaces; a word in double quotes may hold spaces. False with err on an open quote.
bool SplitWords(std::string_view line, std::vector<std::string>& words, std::string& err);
/// Text values with spaces (or none at all) are printed in quotes.
std::string Quoted(const std::string& value);
/// The whole text is one number.
bool ParseNumber(std::string_view text, double& out);
bool ParseInt(std::string_view text, long long& out);
bool ParseBool(std::string_view text, bool& out);
/// An operation argument of the kind the operation takes.
bool ParseArg(engine::ArgKind kind, std::string_view text, engine::Value& out, std::string& err);

// ---- targets (AutomationTargets.cpp) ----

/// A registered class by name; err "unknown class 'X'" when there is none.
const engine::ClassInfo* FindClass(std::string_view name, std::string& err);
/// First component of the class on an object active in the hierarchy, in scene order.
engine::Component* FirstActiveComponent(const engine::ClassInfo& cls);
/// First active component of a class named by the game ("InputControl"); err names what is missing.
engine::Component* FirstActiveComponent(std::string_view className, std::string& err);
/// The object a TARGET names (see AUTOMATION.md); null with err.
engine::GameObject* ResolveTarget(std::string_view target, std::string& err);

struct BoundWidget {
    engine::Component* widget = nullptr;
    const engine::Event* event = nullptr;
};
/// First widget on an active object, in scene order, with an event field whose binding calls the operation.
BoundWidget FindBoundWidget(std::string_view className, std::string_view operation, const std::string* argText);

// ---- values (AutomationValues.cpp) ----

bool GetValue(std::string_view name, std::string& out, std::string& err);
bool SetValue(std::string_view name, std::string_view value, std::string& err);

} // namespace app::automation
