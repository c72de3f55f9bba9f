#pragma once
// Sound data: interleaved float samples at the clip's own rate. Immutable once made, so the mixer
// may read it from the audio thread while the game holds it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
public:
    std::string name;
    std::string assetPath;  // empty for generated clips

    /// Interleaved samples in [-1, 1].
    const std::vector<float>& samples() const { return samples_; }
    int channels() const { return channels_; }
    /// Sample frames per second.
    int frequency() const { return frequency_; }
    /// Sample frames (one value per channel each).
    int64_t samplesCount() const { return channels_ > 0 ? static_cast<int64_t>(samples_.size()) / channels_ : 0; }
    /// Seconds.
    float length() const { return frequency_ > 0 ? static_cast<float>(static_cast<double>(samplesCount()) / frequency_) : 0.0f; }

    /// A .wav or .ogg file under the assets folder, loaded once per path. On bad input logs an error
    /// naming the file, sets err and returns null.
    static std::shared_ptr<AudioClip> LoadAsset(const std::string& assetPath, std::string& err);
    /// A generated sound; null (with an error logged) for fewer than 1 or more than 2 channels, a
    /// rate out of range or a sample count that is not whole frames.
    static std::shared_ptr<AudioClip> Create(std::string name, std::vector<float> samples, int channels, int frequency);
    /// Forgets loaded clips (tests; clips still held stay valid).
    static void ClearCache();
    /// Forgets the loaded clips that nothing else holds (a low-memory warning); returns how many.
    static int ReleaseUnused();

private:
    std::vector<float> samples_;
    int channels_ = 1;
    int frequency_ = 44100;
};

} // namespace engine
