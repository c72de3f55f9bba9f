// Ogg Vorbis through stb_vorbis, compiled here alone: its implementation defines short macro names.
#include <climits>
#include <cstdlib>

#include "platform/engine/audio/WavLoader.h"

// Both switches must precede the include, since they choose which parts of the implementation are
// compiled.
#define STB_VORBIS_NO_STDIO 1
#define STB_VORBIS_NO_PUSHDATA_API 1
#include <stb_vorbis.h>

namespace engine {

bool DecodeOgg(std::span<const uint8_t> bytes, DecodedAudio& out, std::string& err) {
    if (bytes.size() < 4 || bytes[0] != 'O' || bytes[1] != 'g' || bytes[2] != 'g' || bytes[3] != 'S') {
        err = "not an Ogg file (no OggS header)";
        return false;
    }
    // The decoder takes the length as an int.
    if (bytes.size() > static_cast<size_t>(INT_MAX)) { err = "file too large"; return false; }
    int channels = 0, rate = 0;
    short* pcm = nullptr;
    int frames = stb_vorbis_decode_memory(bytes.data(), static_cast<int>(bytes.size()), &channels, &rate, &pcm);
    if (frames < 0 || !pcm) {
        std::free(pcm);
        err = "not a readable Ogg Vorbis stream";
        return false;
    }
    bool ok = true;
    // From here pcm is allocated, so failures set ok and fall through to the one free below
    // instead of returning.
    if (channels != 1 && channels != 2) {
        err = std::to_string(channels) + " channels (only mono and stereo are supported)";
        ok = false;
    } else if (frames == 0 || rate <= 0) {
        err = "stream holds no samples";
        ok = false;
    } else {
        out.channels = channels;
        out.frequency = rate;
        // The decoder counts frames per channel: 1000 stereo frames make 2000 samples.
        out.samples.resize(static_cast<size_t>(frames) * static_cast<size_t>(channels));
        // Dividing by 32768 maps -32768 to exactly -1, while 32767 stays just under 1.
        for (size_t i = 0; i < out.samples.size(); ++i) out.samples[i] = static_cast<float>(pcm[i]) / 32768.0f;
    }
    std::free(pcm);
    return ok;
}

} // namespace engine
