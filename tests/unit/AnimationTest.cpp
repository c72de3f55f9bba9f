// Clip playback (layers, cross-fades, wrap modes, events) and the animator's parameters and state.
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "EngineTestSupport.h"
#include "TestDataDir.h"
#include "platform/engine/Animation.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Codecs.h"
#include "platform/engine/Collider.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Rigidbody.h"
#include "platform/engine/Transform.h"

using engine::Animation;
using engine::AnimationClip;
using engine::AnimationState;
using engine::Animator;
using engine::GameObject;
using engine::PlayMode;
using engine::WrapMode;
using enginetest::EngineTest;

namespace {

// Powers of two, so times add up exactly.
constexpr double kStep = 0.125;

// The clip has no events or curves; tests add those where they need them. Lengths are in seconds.
AnimationClip Clip(const char* name, float length, WrapMode wrap = WrapMode::Once) {
    AnimationClip c;
    c.name = name;
    c.length = length;
    c.wrapMode = wrap;
    return c;
}

class AnimationTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Lines of every level are collected, since the tests look for messages by their text
        // through LogLines.
        sink_ = engine::Debug::AddSink([this](engine::LogLevel, const std::string& l) { log_.push_back(l); });
        go_ = engine::CreateGameObject("Rig");
        anim_ = go_->AddComponent<Animation>();
    }
    void TearDown() override {
        engine::Debug::RemoveSink(sink_);
        EngineTest::TearDown();
    }
    // Turns seconds into whole steps of kStep; the half rounds to the nearest, so 0.375 gives 3
    // steps. A time that is no multiple of 0.125 would be rounded away, which is why tests needing
    // one odd step call Frames directly.
    void Run(double seconds) { Frames(static_cast<int>(seconds / kStep + 0.5), kStep); }
    // Gives the live state, so a test can change its layer, speed or time and the animation will
    // use the change.
    AnimationState& S(const char* name) {
        AnimationState* s = (*anim_)[name];
        EXPECT_NE(s, nullptr) << name;
        return *s;
    }
    // Counts the lines that contain both texts, in any order. Tests pass the object's name and a
    // piece of the message, and expect 1 to show that a message was neither lost nor repeated.
    int LogLines(std::string_view a, std::string_view b) const {
        int n = 0;
        for (auto& l : log_) n += l.find(a) != std::string::npos && l.find(b) != std::string::npos;
        return n;
    }

    GameObject* go_ = nullptr;
    Animation* anim_ = nullptr;
    std::vector<std::string> log_;
    int sink_ = 0;
};

TEST_F(AnimationTest, PlayStopsTheClipsOfItsLayerOrAll) {
    anim_->AddClip(Clip("walk", 1, WrapMode::Loop));
    anim_->AddClip(Clip("run", 1, WrapMode::Loop));
    anim_->AddClip(Clip("aim", 1, WrapMode::Loop));
    // Play stops the other clips of its own layer only. On layer 1 this clip survives the switch
    // from walk to run on layer 0.
    S("aim").layer = 1;

    anim_->Play("walk");
    anim_->Play("aim");
    Run(0.25);
    EXPECT_TRUE(anim_->IsPlaying("walk"));
    EXPECT_TRUE(anim_->IsPlaying("aim"));

    anim_->Play("run");
    // The switch takes effect within Play; no frame has run yet.
    EXPECT_FALSE(anim_->IsPlaying("walk"));
    EXPECT_EQ(S("walk").time, 0);  // stopping rewinds
    EXPECT_TRUE(anim_->IsPlaying("aim"));

    // Playing a clip that already plays keeps its time.
    Run(0.25);
    anim_->Play("run");
    // Run had played for 0.25 s before the second Play, so a restart would show as 0 here.
    EXPECT_EQ(S("run").time, 0.25f);
    EXPECT_EQ(S("run").weight, 1);

    anim_->Play("walk", PlayMode::StopAll);
    EXPECT_FALSE(anim_->IsPlaying("run"));
    EXPECT_FALSE(anim_->IsPlaying("aim"));
    EXPECT_TRUE(anim_->isPlaying());

    anim_->Stop("walk");
    EXPECT_FALSE(anim_->isPlaying());
}

TEST_F(AnimationTest, OnceClipStopsAtItsEndAndRewinds) {
    anim_->AddClip(Clip("shoot", 0.5f));
    anim_->Play("shoot");
    Run(0.375);
    EXPECT_TRUE(anim_->IsPlaying("shoot"));
    // Three steps give 0.375 s of a clip 0.5 s long, hence 0.75. The next step lands exactly on
    // the end, and that is enough to stop it.
    EXPECT_EQ(S("shoot").normalizedTime(), 0.75f);
    Run(0.125);
    EXPECT_FALSE(anim_->IsPlaying("shoot"));
    EXPECT_FALSE(anim_->isPlaying());
    EXPECT_EQ(S("shoot").time, 0);
    // Played again, it starts over.
    anim_->Play("shoot");
    Run(0.125);
    EXPECT_EQ(S("shoot").time, 0.125f);
}

TEST_F(AnimationTest, WrapModesAndSpeedsMoveThePlayHead) {
    struct Case {
        const char* what;
        WrapMode wrap;
        float speed;
        float startNormalized;
        double seconds;
        float time;  // expected, clip of length 1
        bool playing;
    };
    // The expected times follow from the distance travelled. Ping-pong after 1.25 s has turned at
    // 1 and come back to 2 - 1.25 = 0.75; after 2.25 s it has turned again at 2 and stands at
    // 0.25. Speed -2 from 0.5 for 0.375 s would reach -0.25, so the Once clip stops and rewinds.
    const std::vector<Case> cases = {
        {"loop wraps", WrapMode::Loop, 1, 0, 1.25, 0.25f, true},
        {"double speed", WrapMode::Loop, 2, 0, 0.25, 0.5f, true},
        {"loop backwards from 0 continues from the end", WrapMode::Loop, -1, 0, 0.25, 0.75f, true},
        {"once backwards from 0 ends at once", WrapMode::Once, -1, 0, 0.125, 0, false},
        {"once backwards from its end", WrapMode::Once, -1, 1, 0.25, 0.75f, true},
        {"once backwards reaches the start and stops", WrapMode::Once, -2, 0.5f, 0.375, 0, false},
        {"ping-pong comes back", WrapMode::PingPong, 1, 0, 1.25, 0.75f, true},
        {"ping-pong turns again at the start", WrapMode::PingPong, 1, 0, 2.25, 0.25f, true},
        {"ping-pong backwards from 0 bounces forwards", WrapMode::PingPong, -1, 0, 0.25, 0.25f, true},
        {"clamp forever holds the end", WrapMode::ClampForever, 1, 0, 1.5, 1, true},
        {"clamp forever backwards holds the start", WrapMode::ClampForever, -1, 0.5f, 0.75, 0, true},
        {"speed 0 stands", WrapMode::Once, 0, 0.5f, 2, 0.5f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Adding a clip under a name already in use replaces the old one, so each case gets its
        // own wrap mode.
        anim_->AddClip(Clip("c", 1, c.wrap));
        // Stop rewinds, so it has to come before the start time is set. Play then keeps that time,
        // which is what lets a case begin at the clip's end.
        anim_->Stop();
        AnimationState& s = S("c");
        s.speed = c.speed;
        s.SetNormalizedTime(c.startNormalized);
        anim_->Play("c");
        Run(c.seconds);
        EXPECT_FLOAT_EQ(s.time, c.time);
        EXPECT_EQ(s.enabled, c.playing);
    }
}

TEST_F(AnimationTest, NormalizedTimeFollowsTheClipLength) {
    anim_->AddClip(Clip("reload", 2));
    AnimationState& s = S("reload");
    anim_->Play("reload");
    Run(0.5);
    // Normalized time is the time divided by the length: 0.5 s of a 2 s clip is 0.25.
    EXPECT_FLOAT_EQ(s.normalizedTime(), 0.25f);
    s.SetNormalizedTime(1);  // "finished": the next step ends it
    EXPECT_EQ(s.time, 2);
    Run(0.125);
    EXPECT_FALSE(s.enabled);
}

TEST_F(AnimationTest, CrossFadeBlendsWeightsAndStopsTheOthersAtItsEnd) {
    anim_->AddClip(Clip("walk", 1, WrapMode::Loop));
    anim_->AddClip(Clip("run", 1, WrapMode::Loop));
    anim_->AddClip(Clip("aim", 1, WrapMode::Loop));
    // The fade from walk to run concerns layer 0, so this clip must keep playing at full weight
    // throughout.
    S("aim").layer = 1;
    anim_->Play("walk");
    anim_->Play("aim");

    // Halfway through the 0.5 s fade, walk has gone from 1 to 0.5 and run from 0 to 0.5. The
    // faded-out clip still counts as playing until the fade ends, and only then is it stopped.
    anim_->CrossFade("run", 0.5f);
    Run(0.25);
    EXPECT_FLOAT_EQ(S("walk").weight, 0.5f);
    EXPECT_FLOAT_EQ(S("run").weight, 0.5f);
    EXPECT_TRUE(anim_->IsPlaying("walk"));
    Run(0.25);
    EXPECT_FALSE(anim_->IsPlaying("walk"));
    EXPECT_EQ(S("run").weight, 1);
    EXPECT_TRUE(anim_->IsPlaying("aim"));
    EXPECT_EQ(S("aim").weight, 1);

    // StopAll fades the other layer too; a fade of 0 is a plain Play.
    anim_->CrossFade("walk", 0.25f, PlayMode::StopAll);
    Run(0.25);
    EXPECT_FALSE(anim_->IsPlaying("aim"));
    EXPECT_FALSE(anim_->IsPlaying("run"));
    // No play mode is given, so this acts on the clip's own layer. With no fade time the old clip
    // stops at once and the new one has full weight without a frame in between.
    anim_->CrossFade("run", 0);
    EXPECT_FALSE(anim_->IsPlaying("walk"));
    EXPECT_EQ(S("run").weight, 1);
}

TEST_F(AnimationTest, CrossFadeBackToAClipFadingOutKeepsIt) {
    anim_->AddClip(Clip("a", 1, WrapMode::Loop));
    anim_->AddClip(Clip("b", 1, WrapMode::Loop));
    anim_->Play("a");
    anim_->CrossFade("b", 0.5f);
    Run(0.25);
    // Here "a" is halfway out and still due to be stopped when the first fade ends, 0.25 s from
    // now. The new fade must cancel that stop, which is why the test runs past that moment before
    // looking.
    anim_->CrossFade("a", 0.5f);
    Run(0.5);
    EXPECT_TRUE(anim_->IsPlaying("a"));
    EXPECT_EQ(S("a").weight, 1);
    EXPECT_FALSE(anim_->IsPlaying("b"));
}

TEST_F(AnimationTest, UnknownClipIsRefusedWithOneMessageNamingTheObject) {
    anim_->AddClip(Clip("walk", 1));
    EXPECT_FALSE(anim_->Play("wlak"));
    EXPECT_FALSE(anim_->CrossFade("wlak", 0.3f));
    // Play and CrossFade both refuse the same misspelt name, yet the log names it once. A caller
    // that tries every frame therefore does not flood the log.
    EXPECT_EQ(LogLines("Rig", "'wlak'"), 1);
    EXPECT_EQ((*anim_)["wlak"], nullptr);
    EXPECT_FALSE(anim_->IsPlaying("wlak"));
}

TEST_F(AnimationTest, DefaultClipPlaysOnEnable) {
    GameObject* g = engine::CreateGameObject("Door");
    // The object is switched off first so that enabling happens after the clip and its name are in
    // place. On an active object the component would be enabled before it had anything to play.
    g->SetActive(false);
    auto* a = g->AddComponent<Animation>();
    a->AddClip(Clip("open", 1));
    a->clip = "open";
    g->SetActive(true);
    EXPECT_TRUE(a->IsPlaying("open"));

    GameObject* h = engine::CreateGameObject("Gate");
    h->SetActive(false);
    auto* b = h->AddComponent<Animation>();
    b->AddClip(Clip("open", 1));
    b->clip = "open";
    b->playAutomatically = false;
    h->SetActive(true);
    EXPECT_FALSE(b->isPlaying());
}

// ---- events ----

class AnimationEvents : public AnimationTest {
protected:
    void SetUp() override {
        // The base setup creates the object that the probe is added to, so it has to run first.
        AnimationTest::SetUp();
        probe_ = go_->AddComponent<enginetest::Probe>();
    }
    /// A clip whose events call Probe.Add(n) at the given times.
    AnimationClip WithEvents(AnimationClip c, std::vector<std::pair<float, int>> events) {
        // Each event calls the probe by component and operation name, as events written in data
        // do. The values are chosen so that their sum shows which events fired and how often.
        for (auto [t, n] : events) {
            engine::AnimationEvent e;
            e.time = t;
            e.event.bindings.push_back({go_, "Probe", "Add", engine::Value(n), true});
            c.events.push_back(e);
        }
        return c;
    }
    enginetest::Probe* probe_ = nullptr;
};

TEST_F(AnimationEvents, FireOncePerPassInPlayOrder) {
    // Add(1) at 0.25 and Add(10) at 0.75: the sum tells how often each fired.
    anim_->AddClip(WithEvents(Clip("walk", 1, WrapMode::Loop), {{0.25f, 1}, {0.75f, 10}}));
    anim_->Play("walk");
    Run(2);
    // Two passes of the clip, each adding 1 and 10, make 22.
    EXPECT_EQ(probe_->counter, 22);
    // Landing exactly on an event time fires it on the following step, not twice.
    Run(0.25);
    // The play head stands exactly on 0.25 and the event has not fired yet. The next step, which
    // leaves that time behind, adds 1 and gives 23.
    EXPECT_EQ(probe_->counter, 22);
    Run(0.125);
    EXPECT_EQ(probe_->counter, 23);
}

TEST_F(AnimationEvents, FireBackwardsAndAtBothEndsOfAOnceClip) {
    anim_->AddClip(WithEvents(Clip("reload", 1), {{0, 1}, {0.5f, 10}, {1, 100}}));
    anim_->Play("reload");
    Run(1);
    // All three events fired once, including the one at the very end, although reaching the end
    // also stops the clip and no later step follows to fire it.
    EXPECT_EQ(probe_->counter, 111);
    EXPECT_FALSE(anim_->IsPlaying("reload"));

    probe_->counter = 0;
    AnimationState& s = S("reload");
    s.speed = -1;
    // Set before Play, which keeps the time; from 0 a Once clip running backwards would end at
    // once.
    s.SetNormalizedTime(1);
    anim_->Play("reload");
    Run(1);
    EXPECT_EQ(probe_->counter, 111);
}

TEST_F(AnimationEvents, PingPongFiresTheTurningPointOnce) {
    anim_->AddClip(WithEvents(Clip("sway", 0.25f, WrapMode::PingPong), {{0.25f, 1}}));
    anim_->Play("sway");
    // The step is longer than the clip: the head reaches 0.25, turns, and goes back the remaining
    // 0.0625 to 0.1875. The event sits on the turning point, which belongs to both directions but
    // must count once.
    Frames(1, 0.3125);  // over the turn inside one step
    EXPECT_EQ(S("sway").time, 0.1875f);
    EXPECT_EQ(probe_->counter, 1);
}

TEST_F(AnimationEvents, AnEventThatStopsTheClipEndsItsStep) {
    AnimationClip c = WithEvents(Clip("fire", 1), {{0.25f, 10}});
    engine::AnimationEvent stop;
    stop.time = 0.125f;
    stop.event.bindings.push_back({go_, "Animation", "Stop", engine::Value(std::string("fire")), true});
    // Inserted in front to keep the events in time order, since a clip built in code is not read
    // through the loader that sorts them.
    c.events.insert(c.events.begin(), stop);
    anim_->AddClip(c);
    anim_->Play("fire");
    // This one step passes both events. Stop runs first at 0.125, and the one at 0.25 must then be
    // left out even though the step reaches beyond it.
    Frames(1, 0.3125);
    EXPECT_FALSE(anim_->IsPlaying("fire"));
    EXPECT_EQ(probe_->counter, 0);
}

// ---- clips in data ----

class AnimationData : public AnimationTest {
protected:
    // Goes through the component's "clips" field, the way scene data is read. The text must be
    // valid JSON, because parse throws otherwise; mistakes in its content come back as false with
    // err filled.
    bool Load(const char* text, std::string& err) {
        engine::LoadContext ctx;
        ctx.file = "test";
        const engine::FieldInfo* f = Animation::StaticClass().FindField("clips");
        return f->load(*anim_, nlohmann::json::parse(text), ctx, err);
    }
};

TEST_F(AnimationData, ClipsReadFromDataWithEventsInTimeOrder) {
    std::string err;
    // The events are given late one first to show that loading sorts them. The second clip has
    // only a name and must get the defaults, a length of 1 and the Once wrap mode.
    ASSERT_TRUE(Load(R"([{"name": "walk", "length": 2, "wrap": "Loop",
                          "events": [{"time": 1.5, "event": []}, {"time": 0.5, "event": []}]},
                         {"name": "shoot"}])",
                     err))
        << err;
    const AnimationClip* walk = anim_->GetClip("walk");
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->length, 2);
    EXPECT_EQ(walk->wrapMode, WrapMode::Loop);
    ASSERT_EQ(walk->events.size(), 2u);
    EXPECT_EQ(walk->events[0].time, 0.5f);
    const AnimationClip* shoot = anim_->GetClip("shoot");
    ASSERT_NE(shoot, nullptr);
    EXPECT_EQ(shoot->length, 1);
    EXPECT_EQ(shoot->wrapMode, WrapMode::Once);
    EXPECT_EQ(S("walk").length, 2);
}

TEST_F(AnimationData, BadClipDataSaysWhatIsWrong) {
    struct Case {
        const char* data;
        const char* expected;
    };
    // Each case holds one mistake and a piece of the message that has to point to it. Items are
    // counted from 0, so the stray 3 after a good clip is item 1.
    const std::vector<Case> cases = {
        {R"([{"length": 1}])", "needs a \"name\""},
        {R"([{"name": "walk", "wrap": "Looping"}])", "Looping"},
        {R"([{"name": "walk", "length": -1}])", "length"},
        {R"([{"name": "walk", "speed": 2}])", "unknown clip key 'speed'"},
        {R"([{"name": "walk", "length": 1, "events": [{"time": 2, "event": []}]}])", "outside the clip"},
        {R"([{"name": "walk", "events": [{"time": 0.5, "event": [{"target": "", "component": "Nope", "operation": "X"}]}]}])",
         "Nope"},
        {R"([{"name": "walk"}, 3])", "item 1"},
    };
    for (const Case& c : cases) {
        std::string err;
        EXPECT_FALSE(Load(c.data, err)) << c.data;
        EXPECT_NE(err.find(c.expected), std::string::npos) << c.data << " -> " << err;
    }
}

TEST_F(AnimationData, ClipFilesLoadOnceAndErrorsNameTheFile) {
    const testdata::TestDataDir dir("anim");
    std::filesystem::create_directories(dir / "animations");
    std::ofstream(dir / "animations/door.json") << R"({"name": "open", "length": 0.75, "wrap": "ClampForever"})";
    // In a clip file even an empty "events" list is refused, while clips written directly in the
    // component's data may have events.
    std::ofstream(dir / "animations/bad.json") << R"({"name": "open", "events": []})";
    engine::Assets::SetRoot(dir);
    // Clips are cached by path, so anything loaded earlier under the same path has to go before
    // the new root is used.
    AnimationClip::ClearCache();

    std::string err;
    ASSERT_TRUE(Load(R"(["animations/door.json"])", err)) << err;
    EXPECT_EQ(anim_->GetClip("open")->wrapMode, WrapMode::ClampForever);
    EXPECT_EQ(anim_->GetClip("open")->assetPath, "animations/door.json");
    // Equal pointers mean that the second call returned the cached clip rather than reading the
    // file again.
    EXPECT_EQ(AnimationClip::LoadAsset("animations/door.json", err), AnimationClip::LoadAsset("animations/door.json", err));

    EXPECT_EQ(AnimationClip::LoadAsset("animations/missing.json", err), nullptr);
    EXPECT_NE(err.find("animations/missing.json"), std::string::npos) << err;
    EXPECT_EQ(AnimationClip::LoadAsset("animations/bad.json", err), nullptr);
    EXPECT_NE(err.find("animations/bad.json"), std::string::npos) << err;
    EXPECT_NE(err.find("events"), std::string::npos) << err;

    // The cached clip and the asset root both belong to this test's folder, so neither may be left
    // for the tests that follow.
    AnimationClip::ClearCache();
    engine::Assets::SetRoot({});
}

TEST_F(AnimationData, ClonedEventsTargetTheClone) {
    AnimationClip c = Clip("walk", 1, WrapMode::Loop);
    engine::AnimationEvent e;
    e.time = 0.5f;
    auto* probe = go_->AddComponent<enginetest::Probe>();
    // The event points at the object that owns the animation. Instantiate has to turn such a
    // reference to the copied object itself into one to the copy.
    e.event.bindings.push_back({go_, "Probe", "Increment", {}, false});
    c.events.push_back(e);
    anim_->AddClip(c);

    GameObject* copy = engine::Instantiate(*go_);
    auto* copyAnim = copy->GetComponent<Animation>();
    // Only the copy plays. Had its event kept the old target, the original's probe would have
    // counted instead.
    copyAnim->Play("walk");
    Run(0.75);
    EXPECT_EQ(copy->GetComponent<enginetest::Probe>()->counter, 1);
    EXPECT_EQ(probe->counter, 0);
}

// ---- animator ----

class AnimationAnimator : public AnimationTest {
protected:
    void SetUp() override {
        AnimationTest::SetUp();
        // Added on top of the base setup, so the animator shares the "Rig" object whose name the
        // log checks look for.
        animator_ = go_->AddComponent<Animator>();
    }
    Animator* animator_ = nullptr;
};

TEST_F(AnimationAnimator, ParametersKeepTheirTypeAndUnsetOnesReadAsZero) {
    // Reading an unset parameter gives false and does not create it, as the next check shows.
    EXPECT_FALSE(animator_->GetBool("Finish"));
    EXPECT_FALSE(animator_->HasParameter("Finish"));
    animator_->SetBool("Finish", true);
    animator_->SetFloat("Blend", 0.5f);
    animator_->SetInteger("Step", 3);
    EXPECT_TRUE(animator_->GetBool("Finish"));
    EXPECT_EQ(animator_->GetFloat("Blend"), 0.5f);
    EXPECT_EQ(animator_->GetInteger("Step"), 3);

    animator_->SetFloat("Finish", 2);  // a bool stays a bool
    EXPECT_TRUE(animator_->GetBool("Finish"));
    // Reading a bool as a float gives 0, even though the bool is true. The wrong write and the
    // wrong read together leave a single message.
    EXPECT_EQ(animator_->GetFloat("Finish"), 0);
    EXPECT_EQ(LogLines("Rig", "'Finish' is a bool"), 1);

    // A trigger is read back through GetBool, and stays set until it is reset.
    animator_->SetTrigger("Open");
    EXPECT_TRUE(animator_->GetBool("Open"));
    animator_->ResetTrigger("Open");
    EXPECT_FALSE(animator_->GetBool("Open"));
}

TEST_F(AnimationAnimator, PlayEntersAStateAndTimeRunsWithSpeed) {
    animator_->states = {"Idle", "Run"};
    animator_->speed = 2;
    EXPECT_TRUE(animator_->Play("Run"));
    Run(0.5);
    EXPECT_TRUE(animator_->IsInState("Run"));
    // State time is scaled by the animator's speed: 0.5 s at speed 2 gives 1.
    EXPECT_FLOAT_EQ(animator_->stateTime(), 1);

    EXPECT_FALSE(animator_->Play("Sprint"));
    // A refused Play leaves the current state as it was.
    EXPECT_EQ(animator_->currentState(), "Run");
    EXPECT_EQ(LogLines("Rig", "no state 'Sprint'"), 1);

    animator_->SetEnabled(false);
    Run(0.5);
    EXPECT_FLOAT_EQ(animator_->stateTime(), 1);
}

TEST_F(AnimationAnimator, EnablingEntersTheDefaultStateOnce) {
    GameObject* g = engine::CreateGameObject("Fence");
    auto* a = g->AddComponent<Animator>();
    // A component added to an active object starts enabled, so it is switched off before the
    // default state is named. Enabling it then is the moment under test.
    a->SetEnabled(false);
    a->defaultState = "Open";
    EXPECT_EQ(a->currentState(), "");
    a->SetEnabled(true);
    EXPECT_EQ(a->currentState(), "Open");
    a->Play("Closed");
    a->SetEnabled(false);
    // Enabling again must not go back to "Open": the default state is entered only when there is
    // no state yet.
    a->SetEnabled(true);
    EXPECT_EQ(a->currentState(), "Closed");
}


// ---- transform curves ----

class AnimationCurves : public AnimationTest {
protected:
    // A gate with a leaf that swings open about its hinge and slides up, in 2 s.
    void SetUp() override {
        AnimationTest::SetUp();
        gate_ = engine::CreateGameObject("Gate");
        leaf_ = engine::CreateGameObject("Leaf");
        // Curve paths are looked up below the animator's object, so the leaf must be its child for
        // the path "Leaf" to be found.
        leaf_->transform().SetParent(&gate_->transform(), false);
        animator_ = gate_->AddComponent<Animator>();
        // Kept off until a test enables it, so that clips can be loaded first and the opening
        // starts at a known time.
        animator_->SetEnabled(false);
        animator_->defaultState = "Open";
    }
    bool LoadClips(const char* text, std::string& err) {
        engine::LoadContext ctx;
        ctx.file = "test";
        const engine::FieldInfo* f = Animator::StaticClass().FindField("clips");
        return f->load(*animator_, nlohmann::json::parse(text), ctx, err);
    }
    // Each key is a time followed by three values, positions in units and rotations in degrees.
    // Halfway, at 1 s, the leaf is at y 0.5 and turned by -45.
    static constexpr const char* kOpen = R"([{"name": "Open", "length": 2, "curves": [
        {"path": "Leaf", "position": [[0, 0, 0, 0], [2, 0, 1, 0]], "rotation": [[0, 0, 0, 0], [2, 0, -90, 0]]}]}])";
    // Euler angles may be reported as 270 where -90 is meant. The difference from 0 brings them
    // into a signed range, so both compare equal.
    float Yaw() const { return engine::Mathf::DeltaAngle(0, leaf_->transform().localEulerAngles().y); }

    GameObject* gate_ = nullptr;
    GameObject* leaf_ = nullptr;
    Animator* animator_ = nullptr;
};

TEST_F(AnimationCurves, EnablingTheControllerPlaysTheOpeningAndHoldsTheLastPose) {
    std::string err;
    ASSERT_TRUE(LoadClips(kOpen, err)) << err;
    Run(1);
    EXPECT_EQ(leaf_->transform().localPosition(), engine::Vector3(0, 0, 0)) << "a disabled controller poses nothing";

    animator_->SetEnabled(true);
    Run(1);
    EXPECT_NEAR(leaf_->transform().localPosition().y, 0.5f, 1e-4f);
    EXPECT_NEAR(Yaw(), -45, 0.01f);
    // This brings the total to 2.5 s, past the clip's 2 s. The pose is the last key exactly rather
    // than something beyond it or the start again.
    Run(1.5);
    EXPECT_NEAR(leaf_->transform().localPosition().y, 1, 1e-4f);
    EXPECT_NEAR(Yaw(), -90, 0.01f);

    // Once the gate is open the clip lets go: whatever moves the leaf next is not overwritten.
    leaf_->transform().SetLocalPosition({3, 0, 0});
    Run(0.5);
    EXPECT_EQ(leaf_->transform().localPosition(), engine::Vector3(3, 0, 0));
}

TEST_F(AnimationCurves, TheLeafsKinematicColliderGoesWithIt) {
    // A sliding gate: closed, it stops a ray across the gateway; open, the ray passes.
    auto* body = leaf_->AddComponent<engine::Rigidbody>();
    // The body follows the transform that the curve moves, rather than being moved by forces or
    // gravity.
    body->isKinematic = true;
    // The box is 4 wide, so it reaches 2 to each side of the leaf. The ray at x 0 is blocked until
    // the leaf has slid more than 2 of its 4.5 units; at the end the box spans 2.5 to 6.5, which
    // the last ray at 4.5 hits.
    leaf_->AddComponent<engine::BoxCollider>()->size = {4, 3, 0.3f};
    std::string err;
    ASSERT_TRUE(LoadClips(R"([{"name": "Open", "length": 2, "curves": [
        {"path": "Leaf", "position": [[0, 0, 0, 0], [2, 4.5, 0, 0]]}]}])", err)) << err;
    auto blocked = [] { return engine::Physics::Raycast({0, 0, -5}, {0, 0, 1}, 10.0f); };
    Frames(5);
    EXPECT_TRUE(blocked());
    animator_->SetEnabled(true);
    Frames(30);
    EXPECT_TRUE(blocked()) << "half open, the leaf still covers the middle";
    Frames(120);
    EXPECT_FALSE(blocked());
    EXPECT_TRUE(engine::Physics::Raycast({4.5f, 0, -5}, {0, 0, 1}, 10.0f)) << "the collider is where the leaf went";
    // The physics world is shared by all tests, so it is emptied before the next one runs.
    engine::Physics::Reset();
}

TEST_F(AnimationCurves, WrapModesDecideThePoseAfterTheEnd) {
    struct Case {
        const char* wrap;
        double at;
        float y;
    };
    // After 2.5 s of a 2 s clip, Loop is at 0.5 s, a quarter of the way; PingPong has come back to
    // 1.5 s, three quarters; ClampForever stays on the last key.
    for (const Case& c : std::vector<Case>{{"Loop", 2.5, 0.25f}, {"PingPong", 2.5, 0.75f}, {"ClampForever", 2.5, 1}}) {
        SCOPED_TRACE(c.wrap);
        leaf_->transform().SetLocalPosition({0, 0, 0});
        animator_->SetEnabled(false);
        std::string clips = std::string(R"([{"name": "Open", "length": 2, "wrap": ")") + c.wrap +
                            R"(", "curves": [{"path": "Leaf", "position": [[0, 0, 0, 0], [2, 0, 1, 0]]}]}])";
        std::string err;
        ASSERT_TRUE(LoadClips(clips.c_str(), err)) << err;
        // The default state is entered only once, so from the second case on enabling alone would
        // not start the new clip from its beginning. Play does so explicitly.
        animator_->Play("Open");
        animator_->SetEnabled(true);
        Run(c.at);
        EXPECT_NEAR(leaf_->transform().localPosition().y, c.y, 1e-4f);
    }
}

TEST_F(AnimationCurves, ACloneSwingsItsOwnLeaf) {
    std::string err;
    ASSERT_TRUE(LoadClips(kOpen, err)) << err;
    // Copied while the animator is still off, so only the copy is enabled and the original's leaf
    // must stay at its starting position.
    GameObject* copy = engine::Instantiate(*gate_);
    copy->GetComponent<Animator>()->SetEnabled(true);
    Run(2.5);
    EXPECT_NEAR(copy->transform().Find("Leaf")->localPosition().y, 1, 1e-4f);
    EXPECT_EQ(leaf_->transform().localPosition(), engine::Vector3(0, 0, 0));
}

TEST_F(AnimationCurves, BadCurvesSayWhatIsWrongAndAMissingTargetIsOneError) {
    struct Case {
        const char* data;
        const char* expected;
    };
    // A key's time must lie within the clip and come after the one before it; two keys at 0.5 are
    // refused, since there would be no span to blend over.
    const std::vector<Case> cases = {
        {R"([{"name": "Open", "curves": {"path": "Leaf"}}])", "\"curves\" must be a list"},
        {R"([{"name": "Open", "curves": [{"path": "Leaf", "scale": []}]}])", "unknown key 'scale'"},
        {R"([{"name": "Open", "curves": [{"position": [[0, 1, 2]]}]}])", "expected [time, x, y, z]"},
        {R"([{"name": "Open", "length": 1, "curves": [{"position": [[0, 0, 0, 0], [2, 0, 0, 0]]}]}])", "outside the clip"},
        {R"([{"name": "Open", "curves": [{"rotation": [[0.5, 0, 0, 0], [0.5, 0, 9, 0]]}]}])", "does not come after"},
    };
    for (const Case& c : cases) {
        std::string err;
        EXPECT_FALSE(LoadClips(c.data, err)) << c.data;
        EXPECT_NE(err.find(c.expected), std::string::npos) << c.data << " -> " << err;
    }

    GameObject* door = engine::CreateGameObject("Door");
    auto* a = door->AddComponent<Animator>();
    AnimationClip clip = Clip("Open", 1);
    // The door has no child called "Hinge", so this path leads nowhere. Building the clip in code
    // avoids the loader, which checks the data but is not what reports a missing target.
    clip.curves.push_back({"Hinge/Leaf", {{0, {0, 0, 0}}, {1, {1, 0, 0}}}, {}});
    a->clips = {clip};
    // The copy starts with the clip already in place, and its unknown path must show up as one
    // line in the log, not one per frame or per key.
    engine::Instantiate(*door);
    EXPECT_EQ(LogLines("Door", "animates 'Hinge/Leaf'"), 1);
}

} // namespace
