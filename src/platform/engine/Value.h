#pragma once
// The argument of a bound operation (button click, waypoint event, Invoke, SendMessage).
#include <string>
#include <variant>

#include "platform/engine/Object.h"

namespace engine {

enum class ArgKind { None, Bool, Int, Float, String, Object };

using Value = std::variant<std::monostate, bool, int, float, std::string, Ref<Object>>;

inline ArgKind KindOf(const Value& v) { return static_cast<ArgKind>(v.index()); }
const char* ArgKindName(ArgKind k);
/// Human-readable form for logs and errors.
std::string ValueToText(const Value& v);

} // namespace engine
