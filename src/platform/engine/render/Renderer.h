#pragma once
// What makes an object visible: its materials, one per sub-mesh. Data only here; the windowed
// renderer draws enabled renderers on active objects.
//
// `materials` holds shared materials (a loaded file is shared by everyone naming it). material()
// gives this renderer a private copy of the first one on first use, so a colour change through it
// shows on this object only; sharedMaterial() is the shared one, for changes meant for all.
#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/render/Material.h"

namespace engine {

class Renderer : public Component {
    ENGINE_COMPONENT(Renderer, Component)
public:
    std::vector<std::shared_ptr<Material>> materials;

    /// The first material as it is (null when there is none).
    std::shared_ptr<Material> sharedMaterial() const;
    /// Puts m in the first slot as a shared material: a later material() copies it.
    void SetSharedMaterial(std::shared_ptr<Material> m);
    /// The first material, made this renderer's own copy on first use (null when there is none).
    std::shared_ptr<Material> material();
    /// Puts m in the first slot as this renderer's own: material() returns m itself, uncopied.
    void SetMaterial(std::shared_ptr<Material> m);
    /// Every slot made this renderer's own copy, as material() does for the first.
    const std::vector<std::shared_ptr<Material>>& MaterialInstances();

private:
    bool Owns(const Material* m) const;
    void Own(size_t slot);

    std::vector<std::shared_ptr<Material>> owned_;  // copies this renderer made or was given as its own
};

} // namespace engine
