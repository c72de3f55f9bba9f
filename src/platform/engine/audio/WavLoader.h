#pragma once
// Decoding of sound files into float samples. Pure functions of the file's bytes, so the audio
// clip cache and the tests share them.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

/// Interleaved samples in [-1, 1] at the file's own rate (clips are resampled when played).
struct DecodedAudio {
    std::vector<float> samples;
    int channels = 0;
    int frequency = 0;
};

/// A RIFF WAVE file: PCM 8, 16, 24 or 32-bit integers or 32/64-bit floats, mono or stereo, any rate.
/// False with err saying what is wrong (without the file name) when the bytes are not such a file.
bool DecodeWav(std::span<const uint8_t> bytes, DecodedAudio& out, std::string& err);

/// An Ogg Vorbis file, mono or stereo. False with err when it cannot be decoded.
bool DecodeOgg(std::span<const uint8_t> bytes, DecodedAudio& out, std::string& err);

} // namespace engine
