/*
 * Decides when a material slot is shared and when it is private to this renderer. Asking for a
 * private material goes through Own, which swaps the slot's shared material for a copy once and
 * records it in owned_.
 */
#include "platform/engine/render/Renderer.h"

#include <algorithm>

#include "platform/engine/Codecs.h"
#include "platform/engine/render/Material.h"

namespace engine {

ENGINE_REGISTER_ABSTRACT(Renderer) {
    c.field("materials", &Renderer::materials, "[]; material files, one per sub-mesh")
        .property<std::shared_ptr<Material>>(
            "sharedMaterial", [](const Renderer& r) { return r.sharedMaterial(); },
            [](Renderer& r, const std::shared_ptr<Material>& m) { r.SetSharedMaterial(m); },
            "the first of materials; a material file");
}

std::shared_ptr<Material> Renderer::sharedMaterial() const { return materials.empty() ? nullptr : materials[0]; }

void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
    if (materials.empty()) {
        // Null on an empty list adds no slot; otherwise the first slot is kept but emptied, so
        // later sub-meshes keep their index.
        if (!m) return;
        materials.resize(1);
    }
    materials[0] = std::move(m);
}

bool Renderer::Owns(const Material* m) const {
    return std::any_of(owned_.begin(), owned_.end(), [m](const auto& o) { return o.get() == m; });
}

void Renderer::Own(size_t slot) {
    std::shared_ptr<Material>& m = materials[slot];
    if (!m || Owns(m.get())) return;
    m = m->Instantiate();
    // Entries are never dropped, so an owned material put back into a slot isn't copied again.
    owned_.push_back(m);
}

std::shared_ptr<Material> Renderer::material() {
    if (materials.empty()) return nullptr;
    Own(0);
    return materials[0];
}

void Renderer::SetMaterial(std::shared_ptr<Material> m) {
    // Recorded before the move below, which leaves m empty.
    if (m && !Owns(m.get())) owned_.push_back(m);
    SetSharedMaterial(std::move(m));
}

const std::vector<std::shared_ptr<Material>>& Renderer::MaterialInstances() {
    for (size_t i = 0; i < materials.size(); ++i) Own(i);
    return materials;
}

} // namespace engine
