/*
 * Offers three audio sources and one play operation for each by name, so that outside events can
 * start them; the operations share no state and may come in any order.
 */
#include "audio/SplashMusic.h"

#include "platform/engine/Codecs.h"

namespace game {

ENGINE_REGISTER(SplashMusic) {
    c.field("firstSound", &SplashMusic::firstSound, "null; source started by PlayFirstSound")
        .field("secondSound", &SplashMusic::secondSound, "null; source started by PlaySecondSound")
        .field("logoSound", &SplashMusic::logoSound, "null; source started by PlayLogoSound")
        .op("PlayFirstSound", &SplashMusic::PlayFirstSound)
        .op("PlaySecondSound", &SplashMusic::PlaySecondSound)
        .op("PlayLogoSound", &SplashMusic::PlayLogoSound);
}

namespace {
// An unassigned source is skipped, so a scene may leave out any of the three.
void PlayIfSet(const engine::Ref<engine::AudioSource>& source) {
    if (source) source->Play();
}
} // namespace

void SplashMusic::PlayFirstSound() { PlayIfSet(firstSound); }
void SplashMusic::PlaySecondSound() { PlayIfSet(secondSound); }
void SplashMusic::PlayLogoSound() { PlayIfSet(logoSound); }

} // namespace game
