#pragma once
// The mission handler of the Desert and Military scenes, reached through `instance`. For now it is
// the cover-advance hook of the kit-character death rule; the cover-group set-up comes with the
// Desert scenes.
#include "platform/engine/Component.h"

namespace game {

class ZombiesHandler : public engine::Behaviour {
    ENGINE_COMPONENT(ZombiesHandler, engine::Behaviour)
public:
    static inline engine::Ref<ZombiesHandler> instance;

    void Start() override;

    /// Called by the death rule when a cover group is cleared. By design it has no effect: whether
    /// later cover groups are active is decided by the scene.
    void ActiveNextCover();
};

} // namespace game
