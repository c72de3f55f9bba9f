#include "platform/kit/NpcBrain.h"

#include "platform/engine/Codecs.h"

namespace kit {

ENGINE_REGISTER(NpcBrain) {
    c.field("agent", &NpcBrain::agent, "null; the NavAgent on this object");
}

NavAgent* NpcBrain::Agent() {
    if (!agent) agent = GetComponent<NavAgent>();
    return agent.get();
}

} // namespace kit
