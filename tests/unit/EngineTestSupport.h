#pragma once
// Shared set-up for engine tests: a clean world per test and a probe component that records
// the order of its callbacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/engine/render/RenderSettings.h"

namespace enginetest {

/// Every probe appends "name:Callback" here.
inline std::vector<std::string>& Journal() {
    static std::vector<std::string> j;
    return j;
}

class Probe : public engine::Behaviour {
    ENGINE_COMPONENT(Probe, engine::Behaviour)
public:
    std::string label = "probe";
    int counter = 0;
    engine::Ref<engine::GameObject> other;
    std::vector<engine::Ref<engine::GameObject>> list;

    void Awake() override { Log("Awake"); }
    void OnEnable() override { Log("OnEnable"); }
    void Start() override { Log("Start"); }
    void Update() override { Log("Update"); }
    void LateUpdate() override { Log("LateUpdate"); }
    void FixedUpdate() override { Log("FixedUpdate"); }
    void OnDisable() override { Log("OnDisable"); }
    void OnDestroy() override { Log("OnDestroy"); }
    void Increment() { ++counter; }
    void Add(int n) { counter += n; }

private:
    void Log(const char* what) { Journal().push_back(label + ":" + what); }
};

/// Records nothing; has no callbacks at all, so it never enters the frame lists.
class Plain : public engine::Component {
    ENGINE_COMPONENT(Plain, engine::Component)
public:
    float speed = 3;
    int count = 0;
    void Bump() { ++count; }
};

/// The console lines written from Start() until Stop() or the end of its life.
class LogCapture {
public:
    LogCapture() = default;
    ~LogCapture() { Stop(); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    void Start() {
        Stop();
        lines.clear();
        sink_ = engine::Debug::AddSink([this](engine::LogLevel, const std::string& l) { lines.push_back(l); });
    }
    void Stop() {
        if (sink_) engine::Debug::RemoveSink(sink_);
        sink_ = 0;
    }
    std::vector<std::string> lines;

private:
    int sink_ = 0;
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }
    static void ResetAll() {
        engine::World::Get().Reset();
        engine::SceneLoader::ClearPrefabCache();
        engine::SceneManager::Reset();
        engine::Engine::ResetClocks();
        engine::RenderSettings::Reset();
        Journal().clear();
    }
    static void Frames(int n, double dt = 1.0 / 60) {
        for (int i = 0; i < n; ++i) engine::Engine::Frame(dt);
    }
    /// Journal entries that contain `filter`, in order.
    static std::vector<std::string> Entries(const std::string& filter = "") {
        std::vector<std::string> out;
        for (auto& e : Journal())
            if (filter.empty() || e.find(filter) != std::string::npos) out.push_back(e);
        return out;
    }
};

} // namespace enginetest
