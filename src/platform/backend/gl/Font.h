#pragma once
// A TrueType font baked once into an alpha atlas, and text laid out into glyph quads in a
// rectangle: lines broken at newlines and, where a word would overflow, at spaces.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"

namespace backend::gl {

struct GlyphQuad {
    float x0, y0, x1, y1;  // pixels, y up
    float s0, t0, s1, t1;  // atlas coordinates
};

class Font {
public:
    // Two bakes: body text from the small one, headings from the large one, so neither is drawn
    // from glyphs much smaller or much larger than it is shown.
    static constexpr int kAtlasSize = 1024;
    static constexpr float kBakePixels = 48;
    static constexpr int kLargeAtlasSize = 2048;
    static constexpr float kLargeBakePixels = 112;
    /// Text of this many pixels or more is laid out from the large bake.
    static constexpr float kLargeFrom = 60;

    Font();
    ~Font();
    /// False with err when the file cannot be read or is not a font.
    bool Load(const std::filesystem::path& file, std::string& err);
    /// The small (kAtlasSize squared) or large (kLargeAtlasSize squared) atlas, one byte of coverage per pixel.
    const std::vector<unsigned char>& atlas(bool large = false) const;
    static bool UsesLargeBake(float pixelSize) { return pixelSize >= kLargeFrom; }
    /// Quads for text at pixelSize in rect with the anchor's alignment; characters the font lacks show
    /// as '?'. Their atlas coordinates are in the bake UsesLargeBake(pixelSize) picks.
    void Layout(std::string_view utf8, float pixelSize, const engine::Rect& rect, engine::TextAnchor anchor,
                std::vector<GlyphQuad>& out) const;

    struct Baked;  // one size's glyphs and atlas (Font.cpp)

private:
    std::unique_ptr<Baked> small_, large_;
};

} // namespace backend::gl
