#pragma once
// See-through outline of a marked object: while Constants::transparent is on it is drawn with its
// outline material and its box and mesh colliders are off, so it stops blocking shots and movement.
#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/Renderer.h"

namespace game {

class TargetRenderer : public engine::Behaviour {
    ENGINE_COMPONENT(TargetRenderer, engine::Behaviour)
public:
    std::shared_ptr<engine::Material> outlineMaterial;
    std::shared_ptr<engine::Material> normalMaterial;

    void Start() override;
    void Update() override;

    /// Registers the fields, private ones included.
    static void Describe(engine::ClassBuilder<TargetRenderer>& c);

private:
    void SetColliders(bool on);

    engine::Ref<engine::Renderer> r;  // taken at Start
    // Each switch is applied once, on the frame the flag changes.
    bool hide = true;
    bool nothide = true;
};

} // namespace game
