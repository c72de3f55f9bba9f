// What the GL renderer draws, checked without a GPU: the primitives' shapes and the text layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/backend/gl/Font.h"
#include "platform/backend/gl/Meshes.h"

using backend::gl::Font;
using backend::gl::GlyphQuad;
using backend::gl::MakePrimitive;
using backend::gl::MeshData;
using engine::TextAnchor;

namespace {

const std::filesystem::path kFont = std::filesystem::path(LONGSHOT_SOURCE_DIR) / "assets/fonts/DejaVuSans.ttf";

TEST(Primitives, HaveTheRenderModelsSizesAndValidTriangles) {
    struct Case {
        const char* name;
        float size[3];  // extent along x, y, z
    };
    const std::vector<Case> cases = {
        {"Cube", {1, 1, 1}},     {"Sphere", {1, 1, 1}}, {"Capsule", {1, 2, 1}},
        {"Cylinder", {1, 2, 1}}, {"Plane", {10, 0, 10}}, {"Quad", {1, 1, 0}},
    };
    for (const Case& c : cases) {
        MeshData m = MakePrimitive(c.name);
        // The fatal checks come first: with no vertices the box below would keep its starting
        // values, and index triples are what make triangles. Either failure ends the whole test,
        // so the remaining shapes are not tried.
        ASSERT_GT(m.vertexCount(), 0u) << c.name;
        ASSERT_EQ(m.indices.size() % 3, 0u) << c.name;
        // The box starts inside out so that the first vertex replaces both ends on each axis.
        float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
        for (size_t v = 0; v < m.vertexCount(); ++v) {
            // A vertex is kStride floats, with the position at offsets 0 to 2 and the normal at 3
            // to 5.
            const float* p = &m.vertices[v * MeshData::kStride];
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], p[k]);
                hi[k] = std::max(hi[k], p[k]);
            }
            EXPECT_NEAR(std::sqrt(p[3] * p[3] + p[4] * p[4] + p[5] * p[5]), 1.0f, 1e-4) << c.name << " normal";
        }
        // Extent and centring both come from the box: a Capsule running from -1 to 1 in y gives a
        // difference of 2 and a sum of 0. A flat axis, such as the Plane's y, must give 0 for
        // both.
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(hi[k] - lo[k], c.size[k], 1e-4) << c.name << " axis " << k;
            EXPECT_NEAR(hi[k] + lo[k], 0.0f, 1e-4) << c.name << " is centred";
        }
        EXPECT_TRUE(std::all_of(m.indices.begin(), m.indices.end(), [&](uint32_t i) { return i < m.vertexCount(); }))
            << c.name;
    }
    // An unknown name yields an empty mesh, not some default shape.
    EXPECT_EQ(MakePrimitive("Cubee").vertexCount(), 0u);
}

TEST(Primitives, PlaneFacesUpAndQuadFacesTheDefaultCamera) {
    MeshData plane = MakePrimitive("Plane"), quad = MakePrimitive("Quad");
    // Offsets 4 and 5 are the y and z of the first vertex's normal.
    EXPECT_FLOAT_EQ(plane.vertices[4], 1.0f);
    EXPECT_FLOAT_EQ(quad.vertices[5], -1.0f);  // toward a camera at -z looking down +z
}

class TextLayout : public testing::Test {
protected:
    void SetUp() override {
        std::string err;
        // A fatal failure in SetUp makes gtest skip the test body, so no layout test runs on a
        // font that did not load.
        ASSERT_TRUE(font.Load(kFont, err)) << err;
    }
    std::vector<GlyphQuad> Lay(const char* text, engine::Rect rect, TextAnchor anchor, float size = 20) {
        std::vector<GlyphQuad> q;
        font.Layout(text, size, rect, anchor, q);
        return q;
    }
    // The four edge helpers return their starting value of 1e9 or -1e9 for an empty list, so a
    // layout that draws nothing fails the position checks.
    static float Left(const std::vector<GlyphQuad>& q) {
        float x = 1e9f;
        for (auto& g : q) x = std::min(x, g.x0);
        return x;
    }
    static float Right(const std::vector<GlyphQuad>& q) {
        float x = -1e9f;
        for (auto& g : q) x = std::max(x, g.x1);
        return x;
    }
    // Y grows upward here: the top is the largest y1 and the bottom the smallest y0.
    static float Top(const std::vector<GlyphQuad>& q) {
        float y = -1e9f;
        for (auto& g : q) y = std::max(y, g.y1);
        return y;
    }
    static float Bottom(const std::vector<GlyphQuad>& q) {
        float y = 1e9f;
        for (auto& g : q) y = std::min(y, g.y0);
        return y;
    }
    Font font;
};

TEST_F(TextLayout, AlignmentPlacesTheTextInItsRect) {
    // The rect spans x 100 to 500 and y 100 to 300, with its centre at (300, 200); the expected
    // edges below come from these numbers.
    const engine::Rect r{100, 100, 400, 200};
    auto ul = Lay("Longshot", r, TextAnchor::UpperLeft);
    auto mc = Lay("Longshot", r, TextAnchor::MiddleCenter);
    auto lr = Lay("Longshot", r, TextAnchor::LowerRight);
    ASSERT_EQ(ul.size(), 8u);
    EXPECT_NEAR(Left(ul), 100, 3);
    EXPECT_NEAR(Top(ul), 300, 6);
    EXPECT_NEAR((Left(mc) + Right(mc)) / 2, 300, 3);
    EXPECT_NEAR((Top(mc) + Bottom(mc)) / 2, 200, 6);
    EXPECT_NEAR(Right(lr), 500, 3);
    EXPECT_GT(Bottom(lr), 100 - 6);
    EXPECT_NEAR(Right(ul) - Left(ul), Right(mc) - Left(mc), 1e-3) << "alignment moves, never stretches";
}

TEST_F(TextLayout, LongLinesWrapAtSpacesAndNewlinesBreak) {
    const engine::Rect narrow{0, 0, 90, 200};
    auto one = Lay("Longshot", {0, 0, 1000, 200}, TextAnchor::UpperLeft);
    auto wrapped = Lay("Longshot Longshot", narrow, TextAnchor::UpperLeft);
    auto broken = Lay("Long\nshot", {0, 0, 1000, 200}, TextAnchor::UpperLeft);
    // This is the height of the drawn letters, from the tallest one down to the tail of the g, not
    // the font's line spacing.
    const float line = Top(one) - Bottom(one);
    EXPECT_EQ(wrapped.size(), 16u) << "the space is not drawn";
    EXPECT_LT(Bottom(wrapped), Bottom(one) - line * 0.8f) << "two lines";
    // No wrapped line may reach further than a single word does, which shows that the break fell
    // at the space.
    EXPECT_LE(Right(wrapped), Right(one) + 1);
    // The factor is smaller than for the wrapped text because "shot" has no letter below the
    // baseline, so its bottom sits higher than that of a line with a g.
    EXPECT_LT(Bottom(broken), Bottom(one) - line * 0.5f);
    EXPECT_LT(Right(broken), Right(one));
}

TEST_F(TextLayout, Utf8LettersOutsideTheFontShowAsQuestionMarks) {
    auto accented = Lay("Caf\u00e9 \U0001F600", {0, 0, 1000, 200}, TextAnchor::UpperLeft);
    auto plain = Lay("Cafe ?", {0, 0, 1000, 200}, TextAnchor::UpperLeft);
    // Four letters and the emoji make five quads, since the space gives none; index 3 is therefore
    // the accented letter and index 4 the emoji, in step with the plain string.
    ASSERT_EQ(accented.size(), 5u);
    EXPECT_NE(accented[3].s0, plain[3].s0) << "e with an accent is its own glyph";
    EXPECT_EQ(accented[4].s0, plain[4].s0) << "the emoji is a question mark";
    // 0xC3 opens a two-byte UTF-8 sequence, but the string ends right after it; the decoder must
    // stop there and still give one quad.
    EXPECT_EQ(Lay("\xC3", {0, 0, 100, 100}, TextAnchor::UpperLeft).size(), 1u) << "a cut-off sequence too";
}

TEST_F(TextLayout, BigTextScalesFromTheSameGlyphs) {
    // The rect is wide enough to keep both sizes on one line, as a wrap would spoil the width
    // ratio.
    auto small = Lay("Longshot", {0, 0, 2000, 400}, TextAnchor::UpperLeft, 20);
    auto big = Lay("Longshot", {0, 0, 2000, 400}, TextAnchor::UpperLeft, 40);
    EXPECT_NEAR((Right(big) - Left(big)) / (Right(small) - Left(small)), 2.0f, 0.05f);
    EXPECT_FLOAT_EQ(big[0].s0, small[0].s0);
}

TEST(FontFile, AMissingOrBrokenFileIsAnErrorNamingIt) {
    Font font;
    std::string err;
    EXPECT_FALSE(font.Load("/nonexistent/font.ttf", err));
    EXPECT_NE(err.find("/nonexistent/font.ttf"), std::string::npos) << err;
    const std::filesystem::path notAFont = std::filesystem::path(LONGSHOT_SOURCE_DIR) / "assets/input.json";
    // This file exists, so the load has to fail on its contents. The err string is reused, and the
    // search below is for a different text than the path left by the first failure.
    EXPECT_FALSE(font.Load(notAFont, err));
    EXPECT_NE(err.find("not a TrueType font"), std::string::npos) << err;
    std::vector<GlyphQuad> q;
    // After failed loads Layout must still be callable and add no quads.
    font.Layout("x", 20, {0, 0, 100, 100}, TextAnchor::UpperLeft, q);
    EXPECT_TRUE(q.empty());
}

} // namespace
