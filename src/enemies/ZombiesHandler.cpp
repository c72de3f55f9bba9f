#include "enemies/ZombiesHandler.h"

#include "platform/engine/Codecs.h"

namespace game {

ENGINE_REGISTER(ZombiesHandler) { c.op("ActiveNextCover", &ZombiesHandler::ActiveNextCover); }

void ZombiesHandler::Start() { instance = this; }

void ZombiesHandler::ActiveNextCover() {}

} // namespace game
