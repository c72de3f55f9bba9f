#pragma once
// Developer key: each press of space saves the current frame at five times the screen resolution
// as <screenshot folder>/<count>.png. The folder is the setting "screenshotFolder", or the user
// data folder when that is empty. Off unless the setting "developerScreenshots" is true: each
// capture is megabytes in the player's data folder.
#include <filesystem>

#include "platform/engine/Component.h"

namespace game {

class TakeScreenshot : public engine::Behaviour {
    ENGINE_COMPONENT(TakeScreenshot, engine::Behaviour)
public:
    static constexpr int kSuperSize = 5;

    int count = 0;  // screenshots taken; the next file is count + 1

    void Awake() override;
    void Update() override;

    static std::filesystem::path Folder();
};

} // namespace game
