/*
 * Checks a seeded random generator, mostly through local RandomSource objects and once through the
 * shared static Random. Fixed seeds make a failure repeat exactly from run to run. The checks
 * build up from the raw sequence and saved state to ranges and geometric samples.
 */
#include "platform/engine/Random.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using namespace engine;

TEST(Random, SameSeedGivesSameSequence) {
    RandomSource a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        uint32_t x = a.NextUInt();
        ASSERT_EQ(x, b.NextUInt()) << "draw " << i;
        // One differing draw in 1000 is enough, since two seeds may agree on a single draw by
        // chance.
        differs |= x != c.NextUInt();
    }
    EXPECT_TRUE(differs);

    a.InitState(7);
    RandomSource fresh(7);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(a.value(), fresh.value());

    RandomSource::State saved = a.state();
    float next = a.value();
    a.setState(saved);
    EXPECT_EQ(a.value(), next);

    // Random is shared static state, so it is seeded here before its draws are compared with a
    // separate source.
    Random::InitState(5);
    RandomSource five(5);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(Random::Range(0, 1000), five.Range(0, 1000));
}

TEST(Random, SequenceIsPinned) {
    // Saved runs and determinism tests rely on these; change them only with the generator.
    RandomSource r(1);
    const std::vector<uint32_t> expected = {1695105466u, 1423115009u, 634581793u, 1068227753u, 716759206u, 4186505319u};
    for (uint32_t e : expected) EXPECT_EQ(r.NextUInt(), e);
}

TEST(Random, IntRangeExcludesMax) {
    struct Case {
        int a, b, lo, hi; // inclusive bounds of the results
    };
    // With reversed ends the first is still included and the second left out: 10..7 gives 8, 9 and
    // 10. Equal ends return that value.
    const std::vector<Case> cases = {{0, 3, 0, 2}, {-2, 2, -2, 1}, {5, 6, 5, 5}, {10, 7, 8, 10}, {4, 4, 4, 4}};
    RandomSource r(99);
    for (const Case& c : cases) {
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            int v = r.Range(c.a, c.b);
            ASSERT_GE(v, c.lo) << c.a << ".." << c.b;
            ASSERT_LE(v, c.hi) << c.a << ".." << c.b;
            seen.insert(v);
        }
        EXPECT_EQ(static_cast<int>(seen.size()), c.hi - c.lo + 1) << c.a << ".." << c.b;
    }
    // This span is 4294967295, too wide for an int, so the draw exercises the width arithmetic.
    int extreme = r.Range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    EXPECT_LT(extreme, std::numeric_limits<int>::max());
}

TEST(Random, FloatRangeStaysBetweenTheEnds) {
    struct Case {
        float a, b;
    };
    RandomSource r(3);
    for (const Case& c : std::vector<Case>{{0, 1}, {-5, 5}, {10, 2}, {3, 3}}) {
        float lo = std::min(c.a, c.b), hi = std::max(c.a, c.b);
        // Starting from the opposite ends lets the first draw replace both.
        float seenLo = hi, seenHi = lo;
        for (int i = 0; i < 5000; ++i) {
            float v = r.Range(c.a, c.b);
            ASSERT_GE(v, lo);
            ASSERT_LE(v, hi);
            seenLo = std::min(seenLo, v);
            seenHi = std::max(seenHi, v);
        }
        // The tolerance is 1% of the width: 0.1 for -5..5, and 0 for 3..3.
        EXPECT_NEAR(seenLo, lo, (hi - lo) * 0.01f);
        EXPECT_NEAR(seenHi, hi, (hi - lo) * 0.01f);
    }
    double sum = 0;
    for (int i = 0; i < 10000; ++i) {
        float v = r.value();
        ASSERT_TRUE(v >= 0.0f && v <= 1.0f);
        sum += v;
    }
    EXPECT_NEAR(sum / 10000, 0.5, 0.02);
}

TEST(Random, GeometricSamples) {
    RandomSource r(11);
    for (int i = 0; i < 1000; ++i) {
        EXPECT_LE(r.insideUnitSphere().sqrMagnitude(), 1.0f);
        EXPECT_NEAR(r.onUnitSphere().magnitude(), 1.0f, 1e-5f);
        EXPECT_LE(r.insideUnitCircle().sqrMagnitude(), 1.0f);
        Quaternion q = r.rotation();
        EXPECT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-5f);
    }
}
