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
    static constexpr int kAtlasSize = 1024;
    static constexpr float kBakePixels = 48;

    Font();
    ~Font();
    /// False with err when the file cannot be read or is not a font.
    bool Load(const std::filesystem::path& file, std::string& err);
    /// kAtlasSize squared, one byte of coverage per pixel.
    const std::vector<unsigned char>& atlas() const { return atlas_; }
    /// Quads for text at pixelSize in rect with the anchor's alignment; characters the font lacks show as '?'.
    void Layout(std::string_view utf8, float pixelSize, const engine::Rect& rect, engine::TextAnchor anchor,
                std::vector<GlyphQuad>& out) const;

private:
    struct Baked;
    float Advance(unsigned code, float scale) const;
    std::unique_ptr<Baked> baked_;
    std::vector<unsigned char> atlas_;
    float ascent_ = 0, descent_ = 0, lineGap_ = 0;  // at kBakePixels
};

} // namespace backend::gl
