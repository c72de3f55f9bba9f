/*
 * Decodes WAV bytes in three stages: a walk over the chunks finds the format and the data in
 * either order, the format fields are checked, and then the samples are converted. ReadSample does
 * not test its format or width, so it depends on those checks having passed. The output is written
 * after the last check, so a failed call leaves it untouched.
 */
#include "platform/engine/audio/WavLoader.h"

#include <cmath>
#include <cstring>

namespace engine {

namespace {

// Joins the bytes low first, whatever the host's order or the pointer's alignment: 44 AC in hex
// reads as 0xAC44, or 44100.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

float Sanitise(double v) {
    // Tested first because NaN fails both comparisons below and would pass through the clamp.
    if (!std::isfinite(v)) return 0.0f;
    return static_cast<float>(v < -1.0 ? -1.0 : (v > 1.0 ? 1.0 : v));
}

float ReadSample(const uint8_t* p, uint16_t format, int bits) {
    if (format == kFormatFloat) {
        if (bits == 32) {
            float f;
            // Copied rather than cast, since the sample may sit at an unaligned address.
            std::memcpy(&f, p, 4);  // little-endian hosts only, like every target we ship
            return Sanitise(f);
        }
        double d;
        std::memcpy(&d, p, 8);
        return Sanitise(d);
    }
    switch (bits) {
    // 0 becomes -1, 128 becomes 0 and 255 about 0.992.
    case 8: return static_cast<float>(static_cast<int>(p[0]) - 128) / 128.0f;  // 8-bit WAV is unsigned
    case 16: return static_cast<float>(static_cast<int16_t>(U16(p))) / 32768.0f;
    case 24: {
        // The three bytes go into the top of the word so that the shift back down carries the
        // sign: FF FF FF becomes 0xFFFFFF00 and then -1.
        int32_t v = static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 8 | static_cast<uint32_t>(p[1]) << 16 |
                                         static_cast<uint32_t>(p[2]) << 24) >> 8;
        return static_cast<float>(v) / 8388608.0f;
    }
    default: return static_cast<float>(static_cast<double>(static_cast<int32_t>(U32(p))) / 2147483648.0);
    }
}

} // namespace

bool DecodeWav(std::span<const uint8_t> bytes, DecodedAudio& out, std::string& err) {
    const uint8_t* b = bytes.data();
    const size_t n = bytes.size();
    if (n < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0) {
        err = "not a WAV file (no RIFF/WAVE header)";
        return false;
    }
    const uint8_t* fmt = nullptr;
    uint32_t fmtSize = 0;
    const uint8_t* data = nullptr;
    uint32_t dataSize = 0;
    size_t at = 12;
    // Requires a whole 8-byte chunk header, which also keeps n - body below from wrapping.
    while (at + 8 <= n) {
        const uint8_t* id = b + at;
        uint32_t size = U32(b + at + 4);
        size_t body = at + 8;
        // Compared with the bytes left rather than by adding size to body, a sum that could
        // overflow a 32-bit size_t.
        if (size > n - body) {
            if (std::memcmp(id, "data", 4) == 0 || std::memcmp(id, "fmt ", 4) == 0) {
                err = "truncated '" + std::string(reinterpret_cast<const char*>(id), 4) + "' chunk: it declares " +
                      std::to_string(size) + " bytes but only " + std::to_string(n - body) + " follow";
                return false;
            }
            break;  // a cut-off chunk we do not need
        }
        // The first chunk of each kind wins; later duplicates are skipped.
        if (std::memcmp(id, "fmt ", 4) == 0 && !fmt) {
            fmt = b + body;
            fmtSize = size;
        } else if (std::memcmp(id, "data", 4) == 0 && !data) {
            data = b + body;
            dataSize = size;
        }
        // A 5-byte body starting at 20 puts the next header at 26. If the final pad byte is
        // absent, at ends one past n and the loop stops.
        at = body + size + (size & 1u);  // chunks are padded to even sizes
    }
    if (!fmt) { err = "no 'fmt ' chunk"; return false; }
    // The fields read below reach up to byte 15 of the chunk.
    if (fmtSize < 16) { err = "'fmt ' chunk too short (" + std::to_string(fmtSize) + " bytes)"; return false; }
    if (!data) { err = "no 'data' chunk"; return false; }

    uint16_t format = U16(fmt);
    const int channels = U16(fmt + 2);
    const uint32_t rate = U32(fmt + 4);
    const int blockAlign = U16(fmt + 12);
    const int bits = U16(fmt + 14);
    if (format == kFormatExtensible) {
        // The sub-format GUID fills bytes 24 to 39.
        if (fmtSize < 40) { err = "extensible 'fmt ' chunk too short"; return false; }
        format = U16(fmt + 24);  // first two bytes of the sub-format GUID
    }
    if (format == kFormatPcm) {
        if (bits != 8 && bits != 16 && bits != 24 && bits != 32) {
            err = "unsupported PCM sample size of " + std::to_string(bits) + " bits (8, 16, 24 or 32)";
            return false;
        }
    } else if (format == kFormatFloat) {
        if (bits != 32 && bits != 64) {
            err = "unsupported float sample size of " + std::to_string(bits) + " bits (32 or 64)";
            return false;
        }
    } else {
        err = "unsupported encoding (format tag " + std::to_string(format) + "; only PCM and float)";
        return false;
    }
    if (channels != 1 && channels != 2) {
        err = std::to_string(channels) + " channels (only mono and stereo are supported)";
        return false;
    }
    // The upper limit also makes the later cast to int lossless.
    if (rate == 0 || rate > 384000) { err = "sample rate " + std::to_string(rate) + " Hz is out of range"; return false; }
    const int bytesPerSample = bits / 8;
    // Ties the frame size to the sample size, 4 bytes for 16-bit stereo. The conversion loop steps
    // by sample size, so this keeps it inside the data chunk, and it rules out a zero divisor
    // below.
    if (blockAlign != channels * bytesPerSample) {
        err = "block size " + std::to_string(blockAlign) + " does not match " + std::to_string(channels) +
              " channels of " + std::to_string(bits) + " bits";
        return false;
    }
    // 10 data bytes at 4 per frame give 2 frames.
    const size_t frames = dataSize / static_cast<size_t>(blockAlign);  // a trailing partial frame is dropped
    if (frames == 0) { err = "'data' chunk holds no samples"; return false; }

    out.channels = channels;
    out.frequency = static_cast<int>(rate);
    out.samples.resize(frames * static_cast<size_t>(channels));
    for (size_t i = 0; i < out.samples.size(); ++i)
        out.samples[i] = ReadSample(data + i * static_cast<size_t>(bytesPerSample), format, bits);
    return true;
}

} // namespace engine
