#pragma once
// A clean world and physics per test, stepped at the fixed 0.02 s.
#include <gtest/gtest.h>

#include "platform/engine/Physics.h"
#include "platform/engine/World.h"

class PhysicsFixture : public ::testing::Test {
protected:
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }
    static void ResetAll() {
        engine::World::Get().Reset();
        engine::Physics::Reset();
    }
    static void Step(int n = 1) {
        for (int i = 0; i < n; ++i) engine::Physics::Simulate(0.02f);
    }
};
