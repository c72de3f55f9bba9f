/*
 * Puts a button's bindings behind the inherited input check, so a disabled button stays silent.
 */
#include "platform/engine/ui/Button.h"

#include "platform/engine/Codecs.h"

namespace engine {

ENGINE_REGISTER(Button) { c.field("onClick", &Button::onClick, "bindings run on a tap"); }

bool Button::Click() {
    if (!AcceptsInput()) return false;
    onClick.Invoke();
    return true;
}

} // namespace engine
