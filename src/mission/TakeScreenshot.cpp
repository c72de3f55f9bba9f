/*
 * Numbers and requests an enlarged capture on a key press, with Awake deciding beforehand whether
 * the component runs at all.
 */
#include "mission/TakeScreenshot.h"

#include <string>

#include "platform/engine/Codecs.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Input.h"
#include "platform/engine/ScreenCapture.h"
#include "platform/engine/Settings.h"
#include "platform/engine/UserData.h"

namespace game {

ENGINE_REGISTER(TakeScreenshot) { c.field("count", &TakeScreenshot::count, "0; run-time state"); }

std::filesystem::path TakeScreenshot::Folder() {
    // Read on each call, so a changed setting applies from the next capture.
    std::string folder = engine::Settings::GetString("screenshotFolder");
    return folder.empty() ? engine::UserData::DataDir() : std::filesystem::path(folder);
}

void TakeScreenshot::Awake() {
    if (!engine::Settings::GetBool("developerScreenshots", false)) SetEnabled(false);
}

void TakeScreenshot::Update() {
    if (!engine::Input::GetKeyDown(engine::KeyCode::Space)) return;
    // Counted before the name is built, so the first file is 1.png.
    ++count;
    engine::ScreenCapture::Request(Folder() / (std::to_string(count) + ".png"), kSuperSize);
    engine::Debug::Log("Screenshot captured ", count);
}

} // namespace game
