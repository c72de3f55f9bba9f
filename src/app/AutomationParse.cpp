// Words and plain values of the automation language.
#include <charconv>
#include <cmath>

#include "app/AutomationDriver.h"
#include "platform/engine/GameObject.h"

namespace app::automation {

namespace {
// The carriage return counts as space, so a script line ending in CRLF yields the same words as
// one ending in LF.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
} // namespace

std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && IsSpace(s[b])) ++b;
    while (e > b && IsSpace(s[e - 1])) --e;
    return std::string(s.substr(b, e - b));
}

// Quotes may open in the middle of a word and are dropped while the text around them is joined:
// a"b c"d becomes the single word ab cd, and "" alone gives an empty word. There is no escape for
// a quote inside quotes. On failure, words still holds those finished before the open quote.
bool SplitWords(std::string_view line, std::vector<std::string>& words, std::string& err) {
    words.clear();
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsSpace(line[i])) ++i;
        if (i >= line.size()) break;
        std::string word;
        while (i < line.size() && !IsSpace(line[i])) {
            if (line[i] != '"') {
                word += line[i++];
                continue;
            }
            size_t close = line.find('"', i + 1);
            if (close == std::string_view::npos) {
                err = "a quote is not closed";
                return false;
            }
            word.append(line.substr(i + 1, close - i - 1));
            i = close + 1;
        }
        words.push_back(std::move(word));
    }
    return true;
}

std::string Quoted(const std::string& value) {
    if (!value.empty() && value.find_first_of(" \t") == std::string::npos) return value;
    return "\"" + value + "\"";
}

// from_chars takes no leading plus sign, so one is stripped first. The end pointer check rejects
// trailing text such as 1.5x, and isfinite rejects inf and nan, which from_chars accepts. out may
// already be overwritten when this returns false, so callers must test the result.
bool ParseNumber(std::string_view text, double& out) {
    if (text.empty()) return false;
    if (text.front() == '+') text.remove_prefix(1);
    auto res = std::from_chars(text.data(), text.data() + text.size(), out);
    return res.ec == std::errc() && res.ptr == text.data() + text.size() && std::isfinite(out);
}

// Base ten only. 1.0 fails because parsing stops at the dot, and a value too large for long long
// fails through res.ec.
bool ParseInt(std::string_view text, long long& out) {
    if (text.empty()) return false;
    if (text.front() == '+') text.remove_prefix(1);
    auto res = std::from_chars(text.data(), text.data() + text.size(), out);
    return res.ec == std::errc() && res.ptr == text.data() + text.size();
}

bool ParseBool(std::string_view text, bool& out) {
    if (text == "true") out = true;
    else if (text == "false") out = false;
    else return false;
    return true;
}

bool ParseArg(engine::ArgKind kind, std::string_view text, engine::Value& out, std::string& err) {
    using engine::ArgKind;
    // A break means the text did not fit the kind and leads to the shared message below; the other
    // cases return by themselves.
    switch (kind) {
    case ArgKind::None: out = std::monostate{}; return true;
    case ArgKind::Bool: {
        bool b;
        if (!ParseBool(text, b)) break;
        out = b;
        return true;
    }
    case ArgKind::Int: {
        long long n;
        // The range is tested on the wide value before narrowing: 2147483648 parses as a long long
        // but is refused here rather than wrapped by the cast.
        if (!ParseInt(text, n) || n < INT32_MIN || n > INT32_MAX) break;
        out = static_cast<int>(n);
        return true;
    }
    case ArgKind::Float: {
        double d;
        if (!ParseNumber(text, d)) break;
        out = static_cast<float>(d);
        return true;
    }
    case ArgKind::String: out = std::string(text); return true;
    case ArgKind::Object: {
        std::string why;
        engine::GameObject* go = ResolveTarget(text, why);
        if (!go) {
            // The message from ResolveTarget is passed on, since it says which part of the target
            // failed.
            err = why;
            return false;
        }
        out = engine::Ref<engine::Object>(static_cast<engine::Object*>(go));
        return true;
    }
    }
    // Only Bool, Int and Float can get here, which is why the last choice can simply say "a
    // number".
    err = std::string("expected ") + (kind == ArgKind::Bool ? "true or false" : kind == ArgKind::Int ? "a whole number" : "a number") +
          ", got '" + std::string(text) + "'";
    return false;
}

} // namespace app::automation
