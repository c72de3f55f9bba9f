// The render model's particle emitter and light: particles live and die on game time whether or
// not anything draws them.
#include <string>

#include "EngineTestSupport.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/render/Light.h"
#include "platform/engine/render/ParticleSystem.h"

using namespace engine;

namespace {

class Particles : public enginetest::EngineTest {
protected:
    // The object stays inactive while the fields are written, so activation is the first point at
    // which the component sees them. A test that expects a complaint about a field must therefore
    // start its log capture before calling this.
    ParticleSystem* Make(float lifetime, int cap = 256) {
        GameObject* g = World::Get().CreateGameObject("Smoke");
        g->SetActive(false);  // fields first, as a scene file would set them
        auto* ps = g->AddComponent<ParticleSystem>();
        ps->startLifetime = lifetime;
        ps->maxParticles = cap;
        g->SetActive(true);
        return ps;
    }
};

TEST_F(Particles, EmittedParticlesLiveTheirLifetimeThenDie) {
    ParticleSystem* ps = Make(0.5f);
    ps->Emit(5);
    EXPECT_EQ(ps->particleCount(), 5);
    // With no step given a frame is 1/60 s, so the two waits stop on either side of the 0.5 s
    // lifetime.
    Frames(27);  // 0.45 s
    EXPECT_EQ(ps->particleCount(), 5);
    Frames(6);  // 0.55 s
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_EQ(ps->emittedTotal(), 5);
}

TEST_F(Particles, ABurstBeyondTheCapKeepsOnlyTheNewest) {
    ParticleSystem* ps = Make(10, 4);
    ps->Emit(3);
    Frames(1);
    ps->Emit(3);  // the oldest two make way
    EXPECT_EQ(ps->particleCount(), 4);
    // Six emitted against a cap of 4 leaves one particle from the first burst and three new ones.
    // The list runs oldest first, so only index 0 has aged.
    EXPECT_GT(ps->particles()[0].age, 0.0f);
    EXPECT_EQ(ps->particles()[1].age, 0.0f);
    ps->Emit(10);
    EXPECT_EQ(ps->particleCount(), 4);
    // The total counts what was asked for, 3 + 3 + 10, including particles the cap pushed out at
    // once.
    EXPECT_EQ(ps->emittedTotal(), 16);
    ps->Emit(0);
    ps->Emit(-3);
    EXPECT_EQ(ps->emittedTotal(), 16);
}

TEST_F(Particles, PlayingEmitsAtTheRateUntilStopped) {
    ParticleSystem* ps = Make(10);
    ps->emissionRate = 50;
    ps->Play();
    Frames(50, 0.02);  // one second
    EXPECT_EQ(ps->emittedTotal(), 50);
    ps->Stop();
    Frames(50, 0.02);
    EXPECT_EQ(ps->emittedTotal(), 50);
    EXPECT_EQ(ps->particleCount(), 50);  // stopping the emission leaves the live ones alone
}

TEST_F(Particles, ParticlesFlyAlongTheEmitterWithinTheCone) {
    ParticleSystem* ps = Make(10);
    ps->transform().SetPosition({0, 2, 0});
    ps->transform().SetForward({1, 0, 0});
    ps->startSpeed = 4;
    ps->coneAngle = 20;
    ps->Emit(20);
    Frames(30);  // 0.5 s
    for (const Particle& p : ps->particles()) {
        const Vector3 d = p.position - Vector3{0, 2, 0};
        // Speed 4 for 0.5 s puts each particle 2 units from the emitter, whatever its direction.
        EXPECT_NEAR(d.magnitude(), 2.0f, 0.05f);
        // coneAngle is the full opening, so 20 allows 10 degrees to either side of forward; the
        // extra half degree is tolerance.
        EXPECT_LE(Vector3::Angle(d, {1, 0, 0}), 10.5f);
    }
}

TEST_F(Particles, TimeStandingStillAgesNothing) {
    ParticleSystem* ps = Make(0.1f);
    ps->Emit(3);
    Time::timeScale = 0;
    // At normal time these 30 frames would last 0.5 s, five times the lifetime.
    Frames(30);
    EXPECT_EQ(ps->particleCount(), 3);
}

TEST_F(Particles, ANegativeCapIsReportedAndEmitsNothing) {
    enginetest::LogCapture log;
    log.Start();
    ParticleSystem* ps = Make(1, -5);
    ps->Emit(3);
    EXPECT_EQ(ps->particleCount(), 0);
    // One line in total: activation and the later Emit do not each add a report. The assert also
    // guards the index below.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("ParticleSystem on Smoke: maxParticles -5"), std::string::npos);
}

TEST_F(Particles, LightTypesReadByNameAndBadIntensityIsReported) {
    ASSERT_NE(Registry::Find("Light"), nullptr);
    GameObject* g = World::Get().CreateGameObject("Lamp");
    g->SetActive(false);
    auto* light = g->AddComponent<Light>();
    std::string err;
    ASSERT_TRUE(light->classInfo().FindField("type")->setText(*light, "Spot", err)) << err;
    EXPECT_EQ(light->type, LightType::Spot);
    // A name outside the enum is refused, and the error lists the accepted ones.
    EXPECT_FALSE(light->classInfo().FindField("type")->setText(*light, "Torch", err));
    EXPECT_NE(err.find("Directional Point Spot"), std::string::npos) << err;

    enginetest::LogCapture log;
    log.Start();
    light->intensity = -2;
    g->SetActive(true);
    // The negative value is replaced by 0 on activation as well as reported.
    EXPECT_EQ(light->intensity, 0.0f);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("Light on Lamp: intensity -2"), std::string::npos) << log.lines[0];
}

} // namespace
