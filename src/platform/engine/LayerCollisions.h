#pragma once
// One row of the layer collision matrix, set from scene data: objects on `layer` meet only objects
// on the layers listed (contacts and trigger events alike; casts are unaffected). The row holds
// while the component exists; when it goes (its scene unloads) the layer meets every layer again.
//   {"type": "LayerCollisions", "layer": 10, "collidesWith": [11]}
// Several rows may sit on one object; a pair is ignored when either row leaves it out.
#include <vector>

#include "platform/engine/Component.h"

namespace engine {

class LayerCollisions : public Component {
    ENGINE_COMPONENT(LayerCollisions, Component)
public:
    int layer = -1;                 // 0..31; -1 sets nothing
    std::vector<int> collidesWith;  // the layers it meets; an empty list meets none

    void Awake() override;
    void OnDestroy() override;

private:
    bool applied_ = false;
};

} // namespace engine
