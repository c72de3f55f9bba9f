// Resumable routines and delayed calls.
#include "EngineTestSupport.h"
#include "platform/engine/Codecs.h"

using namespace engine;
using enginetest::EngineTest;
using enginetest::Plain;

namespace {
// Each routine writes a word into steps when it passes a point, so the tests can read which parts
// ran and in what order.
class Runner : public Behaviour {
    ENGINE_COMPONENT(Runner, Behaviour)
public:
    std::vector<std::string> steps;

    // Waits on game time, so a time scale of 0 holds it. The double lets one routine serve for
    // waits of 0, 0.1, 0.5 and 1 second.
    Routine Scaled(double s) {
        steps.push_back("before");
        co_await Wait{s};
        steps.push_back("after");
    }
    Routine Real(double s) {
        co_await WaitRealtime{s};
        steps.push_back("real");
    }
    Routine Frames() {
        steps.push_back("f0");
        co_await NextFrame{};
        steps.push_back("f1");
        co_await NextFrame{};
        steps.push_back("f2");
    }
    Routine Inner() {
        steps.push_back("inner-start");
        co_await Wait{0.1};
        steps.push_back("inner-end");
    }
    Routine Outer() {
        steps.push_back("outer-start");
        co_await Inner();
        steps.push_back("outer-end");
    }
    // Has to be started under the name "Self", or the stop finds nothing. The stop takes effect at
    // the next wait: the body runs on to co_await and is not resumed from there.
    Routine StopsItself() {
        steps.push_back("a");
        StopCoroutine("Self");
        co_await NextFrame{};
        steps.push_back("never");
    }
};
// The body is empty because the tests call Runner directly and need no field or operation by name.
ENGINE_REGISTER(Runner) {}

size_t Count(const std::vector<std::string>& v, const std::string& s) { return std::count(v.begin(), v.end(), s); }
} // namespace

TEST_F(EngineTest, StartCoroutineRunsToFirstWaitInsideTheCall) {
    auto* r = CreateGameObject("r")->AddComponent<Runner>();
    r->StartCoroutine("Scaled", r->Scaled(1));
    EXPECT_EQ(r->steps, std::vector<std::string>{"before"});
}

TEST_F(EngineTest, ScaledWaitHoldsWhileTimeIsStoppedRealtimeDoesNot) {
    auto* r = CreateGameObject("r")->AddComponent<Runner>();
    r->StartCoroutine("Scaled", r->Scaled(1));
    r->StartCoroutine("Real", r->Real(1));
    Time::timeScale = 0;
    // A frame is a sixtieth of a second, so 61 frames carry the real wait just past its second
    // while the scaled wait has used up nothing.
    Frames(61);
    EXPECT_EQ(Count(r->steps, "real"), 1u);
    EXPECT_EQ(Count(r->steps, "after"), 0u);
    Time::timeScale = 1;
    // The whole second is still to come: 59 frames fall short of it, and two more pass the
    // sixtieth.
    Frames(59);
    EXPECT_EQ(Count(r->steps, "after"), 0u);
    Frames(2);
    EXPECT_EQ(Count(r->steps, "after"), 1u);
}

TEST_F(EngineTest, WaitOfOneSecondEndsOnTheSixtiethFrame) {
    auto* r = CreateGameObject("r")->AddComponent<Runner>();
    r->StartCoroutine("Scaled", r->Scaled(1));
    Frames(59);
    EXPECT_EQ(Count(r->steps, "after"), 0u);
    Frames(1);
    EXPECT_EQ(Count(r->steps, "after"), 1u);
}

TEST_F(EngineTest, ZeroWaitAndNextFrameResumeOnLaterFrames) {
    auto* r = CreateGameObject("r")->AddComponent<Runner>();
    r->StartCoroutine("Frames", r->Frames());
    // A wait of 0 still gives up the rest of the call, so "after" is missing until the next frame.
    // Both then resume in the order they were started.
    r->StartCoroutine("Zero", r->Scaled(0));
    EXPECT_EQ(r->steps, (std::vector<std::string>{"f0", "before"}));
    Frames(1);
    EXPECT_EQ(r->steps, (std::vector<std::string>{"f0", "before", "f1", "after"}));
    Frames(1);
    EXPECT_EQ(r->steps.back(), "f2");
}

TEST_F(EngineTest, StopCoroutineStopsEveryInstanceOfThatName) {
    auto* r = CreateGameObject("r")->AddComponent<Runner>();
    r->StartCoroutine("Scaled", r->Scaled(0.5));
    r->StartCoroutine("Scaled", r->Scaled(0.5));
    r->StartCoroutine("Other", r->Scaled(0.5));
    r->StopCoroutine("Scaled");
    EXPECT_FALSE(r->IsCoroutineRunning("Scaled"));
    // The waits last 30 frames, so by frame 60 any routine that survived the stop would have
    // written its "after".
    Frames(60);
    EXPECT_EQ(Count(r->steps, "after"), 1u);  // only "Other"
}

TEST_F(EngineTest, RoutineMayStopItself) {
    auto* r = CreateGameObject("r")->AddComponent<Runner>();
    r->StartCoroutine("Self", r->StopsItself());
    Frames(3);
    EXPECT_EQ(r->steps, std::vector<std::string>{"a"});
}

TEST_F(EngineTest, AwaitedRoutineRunsAsAStepOfTheOuterOne) {
    auto* r = CreateGameObject("r")->AddComponent<Runner>();
    r->StartCoroutine("Outer", r->Outer());
    EXPECT_EQ(r->steps, (std::vector<std::string>{"outer-start", "inner-start"}));
    // 0.1 seconds is 6 frames, and the seventh is spare. Outer goes on by itself once Inner has
    // ended.
    Frames(7);
    EXPECT_EQ(r->steps, (std::vector<std::string>{"outer-start", "inner-start", "inner-end", "outer-end"}));
    r->StartCoroutine("Outer", r->Outer());
    // Outer is waiting inside Inner at this point, so stopping the outer name must end the inner
    // routine as well. The single "inner-end" comes from the first run.
    r->StopCoroutine("Outer");
    Frames(10);
    EXPECT_EQ(Count(r->steps, "inner-end"), 1u);
}

TEST_F(EngineTest, DeactivatingTheObjectStopsItsRoutines) {
    GameObject* g = CreateGameObject("r");
    auto* r = g->AddComponent<Runner>();
    r->StartCoroutine("Scaled", r->Scaled(0.1));
    g->SetActive(false);
    // Switching the object on again doesn't bring the routine back: 20 frames are well past its 6,
    // and "after" is still missing.
    g->SetActive(true);
    Frames(20);
    EXPECT_EQ(Count(r->steps, "after"), 0u);
}

TEST_F(EngineTest, DisablingTheComponentKeepsItsRoutines) {
    auto* r = CreateGameObject("r")->AddComponent<Runner>();
    r->StartCoroutine("Scaled", r->Scaled(0.1));
    r->SetEnabled(false);
    Frames(20);
    EXPECT_EQ(Count(r->steps, "after"), 1u);
}

TEST_F(EngineTest, InvokeRunsAfterScaledDelayAndCancelInvokeRemovesAll) {
    auto* p = CreateGameObject("p")->AddComponent<Plain>();
    p->Invoke("Bump", 0.5f);
    p->Invoke("Bump", 0.25f);
    // 15 frames are 0.25 seconds, so only the second call, with the shorter delay, has run. The
    // other is still pending when CancelInvoke, given no name, drops it.
    Frames(15);
    EXPECT_EQ(p->count, 1);
    EXPECT_TRUE(p->IsInvoking("Bump"));
    p->CancelInvoke();
    Frames(60);
    EXPECT_EQ(p->count, 1);

    p->InvokeRepeating("Bump", 0.1f, 0.1f);
    // 31 frames are about 0.52 seconds, enough for five repeats. With the one call from before,
    // that makes 6.
    Frames(31);  // 0.1, 0.2, 0.3, 0.4, 0.5
    EXPECT_EQ(p->count, 6);
    p->CancelInvoke("Bump");
    Frames(30);
    EXPECT_EQ(p->count, 6);
}

TEST_F(EngineTest, InvokeHoldsWhileTimeIsStopped) {
    auto* p = CreateGameObject("p")->AddComponent<Plain>();
    p->Invoke("Bump", 0.1f);
    Time::timeScale = 0;
    Frames(60);
    EXPECT_EQ(p->count, 0);
    Time::timeScale = 1;
    Frames(7);
    EXPECT_EQ(p->count, 1);
}
