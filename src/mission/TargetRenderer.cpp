/*
 * Swaps an object between two looks as a global flag changes. Update compares
 * Constants::transparent with two latches and, on a change, switches the colliders and the shared
 * material together. Start must find the Renderer first; without one only the colliders switch.
 */
#include "mission/TargetRenderer.h"

#include "core/Constants.h"
#include "platform/engine/Codecs.h"
#include "platform/engine/Collider.h"
#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"

namespace game {

void TargetRenderer::Describe(engine::ClassBuilder<TargetRenderer>& c) {
    c.field("outlineMaterial", &TargetRenderer::outlineMaterial, "null; drawn while the see-through view is on")
        .field("normalMaterial", &TargetRenderer::normalMaterial, "null; drawn otherwise")
        .field("r", &TargetRenderer::r, "the Renderer on this object, taken at Start")
        .field("hide", &TargetRenderer::hide, "true; run-time state")
        .field("nothide", &TargetRenderer::nothide, "true; run-time state");
}

ENGINE_REGISTER(TargetRenderer) { TargetRenderer::Describe(c); }

void TargetRenderer::Start() {
    r = GetComponent<engine::Renderer>();
    if (!r) engine::Debug::LogError("TargetRenderer on " + gameObject().path() + ": no Renderer on the object");
}

void TargetRenderer::SetColliders(bool on) {
    if (auto* box = GetComponent<engine::BoxCollider>()) box->SetEnabled(on);
    if (auto* mesh = GetComponent<engine::MeshCollider>()) mesh->SetEnabled(on);
}

void TargetRenderer::Update() {
    // hide means the outline switch is still due, nothide that the normal one is. Both start true,
    // so the first Update applies whichever state the flag asks for, and later frames do nothing
    // until it flips.
    if (Constants::transparent && hide) {
        hide = false;
        SetColliders(false);
        if (r) r->SetSharedMaterial(outlineMaterial);
        nothide = true;
    }
    if (!Constants::transparent && nothide) {
        hide = true;
        nothide = false;
        SetColliders(true);
        if (r) r->SetSharedMaterial(normalMaterial);
    }
}

} // namespace game
