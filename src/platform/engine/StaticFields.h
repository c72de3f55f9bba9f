#pragma once
// Static fields of game classes (the global game state, `Constants.killCounter`) by name, so the
// automation driver can read and write them as `Constants.FIELD`. Registered once at start-up:
//   engine::StaticFields::Add("Constants.killCounter", &Constants::killCounter);
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Codecs.h"

namespace engine {

class StaticFields {
public:
    struct Accessor {
        std::string name;  // "Class.field"
        std::string typeName;
        std::function<std::string()> get;
        std::function<bool(std::string_view text, std::string& err)> set;
    };

    /// A variable of any type with a Codec.
    template <class T>
    static void Add(std::string name, T* variable) {
        static_assert(HasCodec<T>, "no Codec for this field type");
        Accessor a;
        a.name = std::move(name);
        a.typeName = Codec<T>::TypeName();
        a.get = [variable] { return Codec<T>::ToText(*variable); };
        a.set = [variable](std::string_view text, std::string& err) { return Codec<T>::FromText(*variable, text, err); };
        Add(std::move(a));
    }
    /// Replaces an accessor of the same name.
    static void Add(Accessor accessor);

    static const Accessor* Find(std::string_view name);
    /// Whether any field of that class is registered.
    static bool HasClass(std::string_view className);
    static std::vector<std::string> Names();
};

} // namespace engine
