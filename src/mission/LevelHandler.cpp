#include "mission/LevelHandler.h"

#include "platform/engine/Codecs.h"
#include "platform/engine/Debug.h"

namespace game {

ENGINE_REGISTER(LevelHandler) {
    c.field("waveSpawner", &LevelHandler::waveSpawner, "null; object with the kit's WaveSpawner")
        .op("DeactivateWaveSpawner", &LevelHandler::DeactivateWaveSpawner);
}

void LevelHandler::Start() { instance = this; }

void LevelHandler::DeactivateWaveSpawner() {
    if (!waveSpawner) {
        engine::Debug::LogWarning("LevelHandler '" + gameObject().path() +
                                  "': DeactivateWaveSpawner with no waveSpawner set");
        return;
    }
    waveSpawner->SetActive(false);
}

} // namespace game
