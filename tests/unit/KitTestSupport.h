#pragma once
// Shared set-up for the kit's damage receivers and the death rule: a clean world, physics and game
// state per test, the kit fixtures as the assets folder, the console log (its errors also apart), and
// a referee whose result routine shows whether GameComplete or GameOver was called.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "core/Constants.h"
#include "mission/SceneUIManager.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Physics.h"

namespace kittest {

inline const std::filesystem::path kKitFixtures =
    std::filesystem::path(LONGSHOT_SOURCE_DIR) / "tests/fixtures/kit";

class KitTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Physics::Reset();
        game::Constants::ResetToInitialValues();
        engine::Assets::SetRoot(kKitFixtures);
        engine::Assets::ClearSceneFolders();
        sink_ = engine::Debug::AddSink([this](engine::LogLevel level, const std::string& l) {
            log_.push_back(l);
            if (level == engine::LogLevel::Error) errors_.push_back(l);
        });
        AddReferee();
    }
    void TearDown() override {
        engine::Debug::RemoveSink(sink_);
        engine::Assets::SetRoot({});
        EngineTest::TearDown();
        engine::Physics::Reset();
        game::Constants::ResetToInitialValues();
    }

    /// Whether GameComplete or GameOver has been called since the last look (each call starts the
    /// result routine; looking stops it, so it never reaches the dialogues and preferences).
    bool LevelDecided() {
        const bool started = referee_->IsCoroutineRunning("ResultRoutine");
        // Read and forgotten, so that the next case may decide the level again.
        referee_->StopCoroutine("ResultRoutine");
        referee_->decided = false;
        return started;
    }
    void Load(const char* scene) {
        std::string err;
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow(scene, err)) << err;
        AddReferee();  // the first one went with the scene the load replaced
    }
    /// Console lines that contain every one of the fragments.
    int LogLines(std::initializer_list<std::string_view> fragments) const {
        int n = 0;
        for (const std::string& l : log_) {
            bool all = true;
            for (std::string_view f : fragments) all = all && l.find(f) != std::string::npos;
            n += all;
        }
        return n;
    }

    void AddReferee() {
        // Disabled, so its scene start (banners, music, analytics) stays out of these tests; the
        // result routine runs all the same.
        referee_ = engine::World::Get().CreateGameObject("Referee")->AddComponent<game::SceneUIManager>();
        referee_->SetEnabled(false);
        game::SceneUIManager::instance = referee_;
    }

    engine::Ref<game::SceneUIManager> referee_;
    std::vector<std::string> log_, errors_;
    int sink_ = 0;
};

template <class T>
T* Find(std::string_view path) {
    engine::GameObject* g = engine::GameObject::Find(path);
    return g ? g->GetComponent<T>() : nullptr;
}

} // namespace kittest
