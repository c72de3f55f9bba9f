/*
 * Bakes a TrueType file into two glyph atlases and lays UTF-8 text out as quads cut from them.
 * Load bakes the same character range at two pixel sizes; Layout picks one by the wanted size,
 * decodes the text, breaks it into lines, places the block by its anchor and emits a quad for each
 * glyph that has pixels. Until Load has succeeded, Layout adds nothing and the atlas is empty. The
 * quads hold coordinates into the bake Layout picked, so they must be drawn with that same atlas.
 */
#include "platform/backend/gl/Font.h"

#include <fstream>
#include <iterator>

// Static: other files of the program may compile their own copy of stb.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace backend::gl {

namespace {
constexpr unsigned kFirst = 32, kCount = 224;  // printable Latin-1

// Code points; a malformed or cut-off sequence reads as one '?'.
void Decode(std::string_view s, std::vector<unsigned>& out) {
    out.clear();
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the number of continuation bytes, or -1 for a byte that
        // cannot start a sequence. For C3 A9, extra is 1, the lead keeps 3, and (3 << 6) | 0x29
        // gives 233.
        const int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        bool ok = extra >= 0 && i + static_cast<size_t>(extra) < s.size();
        unsigned code = ok ? (extra == 0 ? c : c & (0x3Fu >> extra)) : 0;
        for (int k = 1; ok && k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            ok = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3Fu);
        }
        out.push_back(ok ? code : '?');
        // A failed sequence advances by one byte, so a valid character right after a broken lead
        // byte is still read.
        i += ok ? static_cast<size_t>(extra) + 1 : 1;
    }
}
} // namespace

struct Font::Baked {
    int atlasSize = 0;
    float pixels = 0;
    std::vector<unsigned char> atlas;
    stbtt_bakedchar chars[kCount];
    float ascent = 0, descent = 0, lineGap = 0;  // at `pixels`

    float Advance(unsigned code, float scale) const {
        // The same substitution as when Layout emits quads, so measured widths match what is
        // drawn.
        if (code < kFirst || code >= kFirst + kCount) code = '?';
        return chars[code - kFirst].xadvance * scale;
    }
};

// Defined here because Baked has its full definition in this file, which destroying the bakes
// requires.
Font::Font() = default;
Font::~Font() = default;

namespace {
std::unique_ptr<Font::Baked> Bake(const std::vector<unsigned char>& bytes, const stbtt_fontinfo& info, float pixels,
                                  int atlasSize) {
    auto b = std::make_unique<Font::Baked>();
    b->atlasSize = atlasSize;
    b->pixels = pixels;
    b->atlas.assign(static_cast<size_t>(atlasSize) * static_cast<size_t>(atlasSize), 0);
    if (stbtt_BakeFontBitmap(bytes.data(), 0, pixels, b->atlas.data(), atlasSize, atlasSize, kFirst, kCount, b->chars) == 0)
        return nullptr;
    int a, d, g;
    stbtt_GetFontVMetrics(&info, &a, &d, &g);
    const float scale = stbtt_ScaleForPixelHeight(&info, pixels);
    b->ascent = static_cast<float>(a) * scale;
    b->descent = static_cast<float>(d) * scale;
    b->lineGap = static_cast<float>(g) * scale;
    return b;
}
} // namespace

// A file that cannot be read or parsed leaves an earlier font in place; a failed bake clears both
// sizes, so the font is never left with just one.
bool Font::Load(const std::filesystem::path& file, std::string& err) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        err = "cannot read " + file.string();
        return false;
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    // The length is tested first because stb_truetype does not check its reads against the
    // buffer's size.
    if (bytes.size() < 12 || stbtt_GetFontOffsetForIndex(bytes.data(), 0) < 0 ||
        !stbtt_InitFont(&info, bytes.data(), stbtt_GetFontOffsetForIndex(bytes.data(), 0))) {
        err = file.string() + " is not a TrueType font";
        return false;
    }
    // info points into bytes, which must therefore outlive both bakes; a Baked keeps only its own
    // pixels and metrics.
    small_ = Bake(bytes, info, kBakePixels, kAtlasSize);
    large_ = Bake(bytes, info, kLargeBakePixels, kLargeAtlasSize);
    if (!small_ || !large_) {
        err = file.string() + ": the glyphs do not fit the atlas";
        small_.reset();
        large_.reset();
        return false;
    }
    return true;
}

const std::vector<unsigned char>& Font::atlas(bool large) const {
    // Static, so the reference returned without a bake stays valid.
    static const std::vector<unsigned char> none;
    const Baked* b = large ? large_.get() : small_.get();
    return b ? b->atlas : none;
}

// Appends to out without clearing it, so several texts can share one list.
void Font::Layout(std::string_view utf8, float pixelSize, const engine::Rect& rect, engine::TextAnchor anchor,
                  std::vector<GlyphQuad>& out) const {
    const Baked* baked = UsesLargeBake(pixelSize) ? large_.get() : small_.get();
    if (!baked || pixelSize <= 0) return;
    const Baked& b = *baked;
    const float atlasSize = static_cast<float>(b.atlasSize);
    const float scale = pixelSize / b.pixels;
    // Every text is laid out again each frame: the lists keep their room between calls.
    thread_local std::vector<unsigned> text;
    thread_local std::vector<std::pair<size_t, size_t>> lines;
    Decode(utf8, text);
    lines.clear();

    // Lines: break at newlines, and before a word that would run past the right edge.
    size_t start = 0, lastSpace = std::string::npos;
    float width = 0;
    // Runs one step past the end to close the last line. Empty text therefore gives one empty
    // line, and a trailing newline adds one to the block's height.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\n') {
            lines.push_back({start, i});
            start = i + 1;
            lastSpace = std::string::npos;
            width = 0;
            continue;
        }
        if (text[i] == ' ') lastSpace = i;
        width += b.Advance(text[i], scale);
        // With advances of 10 and a width of 35, "ab cd" reaches 40 at 'c': the line ends at the
        // space, and the next starts at 'c' with width 10. A word with no earlier space to break
        // at runs past the edge.
        if (width > rect.width && lastSpace != std::string::npos && lastSpace > start) {
            lines.push_back({start, lastSpace});
            start = lastSpace + 1;
            lastSpace = std::string::npos;
            width = 0;
            for (size_t k = start; k <= i; ++k) width += b.Advance(text[k], scale);
        }
    }

    // descent is negative below the baseline, so subtracting it adds to the height.
    const float lineHeight = (b.ascent - b.descent + b.lineGap) * scale;
    const float block = lineHeight * static_cast<float>(lines.size());
    // The anchor counts row by row, three to a row: 5 gives column 2, row 1, which is middle
    // right.
    const int col = static_cast<int>(anchor) % 3, row = static_cast<int>(anchor) / 3;  // 0 upper/left
    // y points up and lines go down from top. In a rect at y 0 with height 100, a block of 40 set
    // in the middle starts at 70 and ends at 30.
    const float top = row == 0 ? rect.y + rect.height : row == 1 ? rect.y + (rect.height + block) * 0.5f : rect.y + block;
    for (size_t l = 0; l < lines.size(); ++l) {
        auto [from, to] = lines[l];
        float lineWidth = 0;
        for (size_t i = from; i < to; ++i) lineWidth += b.Advance(text[i], scale);
        float x = col == 0 ? rect.x : col == 1 ? rect.x + (rect.width - lineWidth) * 0.5f : rect.x + rect.width - lineWidth;
        const float baseline = top - static_cast<float>(l) * lineHeight - b.ascent * scale;
        for (size_t i = from; i < to; ++i) {
            unsigned code = text[i];
            if (code < kFirst || code >= kFirst + kCount) code = '?';
            const stbtt_bakedchar& c = b.chars[code - kFirst];
            // A glyph with an empty box, such as a space, emits no quad but still moves x.
            if (c.x1 > c.x0) {
                // Baked boxes are y down from the baseline.
                out.push_back({x + c.xoff * scale, baseline - (c.yoff + static_cast<float>(c.y1 - c.y0)) * scale,
                               x + (c.xoff + static_cast<float>(c.x1 - c.x0)) * scale, baseline - c.yoff * scale,
                               static_cast<float>(c.x0) / atlasSize, static_cast<float>(c.y1) / atlasSize,
                               static_cast<float>(c.x1) / atlasSize, static_cast<float>(c.y0) / atlasSize});
            }
            x += c.xadvance * scale;
        }
    }
}

} // namespace backend::gl
