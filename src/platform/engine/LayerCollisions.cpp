/*
 * Applies one layer's row of ignored pairs to Physics in Awake and lifts it in OnDestroy. The
 * applied_ flag links the two, so a row that failed validation is not undone later.
 */
#include "platform/engine/LayerCollisions.h"

#include <algorithm>

#include "platform/engine/Codecs.h"
#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Physics.h"

namespace engine {

ENGINE_REGISTER(LayerCollisions) {
    c.field("layer", &LayerCollisions::layer, "-1; the layer whose row this is, 0..31")
        .field("collidesWith", &LayerCollisions::collidesWith, "[]; layers it meets, every other pair is ignored");
}

namespace {
constexpr int kLayers = 32;
bool ValidLayer(int l) { return l >= 0 && l < kLayers; }
} // namespace

void LayerCollisions::Awake() {
    if (!ValidLayer(layer)) {
        Debug::LogError(Concat("LayerCollisions on ", gameObject().path(), ": layer must be 0..31, got ", layer,
                               "; no row is set"));
        return;
    }
    // The whole list is checked before Physics is touched, so a bad entry cannot leave a row half
    // set.
    for (int l : collidesWith)
        if (!ValidLayer(l)) {
            Debug::LogError(Concat("LayerCollisions on ", gameObject().path(), ": collidesWith holds ", l,
                                   ", not a layer 0..31; no row is set"));
            return;
        }
    for (int l = 0; l < kLayers; ++l) {
        const bool meets = std::find(collidesWith.begin(), collidesWith.end(), l) != collidesWith.end();
        // Listed pairs are left alone rather than switched on, which preserves ignores set by
        // other rows. Layer 10 with [11] ignores 31 pairs, including 10 with itself.
        if (!meets) Physics::IgnoreLayerCollision(layer, l, true);
    }
    applied_ = true;
}

void LayerCollisions::OnDestroy() {
    if (!applied_) return;
    applied_ = false;
    for (int l = 0; l < kLayers; ++l) Physics::IgnoreLayerCollision(layer, l, false);
}

} // namespace engine
