/*
 * Turns .wav and .ogg files, or samples handed in by the caller, into shared clips whose sample
 * data is filled in before they are returned. Loaded clips go through a process-wide cache keyed
 * by the path string exactly as given, so two spellings of one file give two clips. Generated
 * clips never enter that cache. Failures are not remembered either, so a later load of the same
 * path tries again.
 */
#include "platform/engine/audio/AudioClip.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <mutex>
#include <unordered_map>

#include "platform/engine/Assets.h"
#include "platform/engine/Debug.h"
#include "platform/engine/audio/WavLoader.h"

namespace engine {

namespace {

struct Cache {
    std::mutex mutex;
    std::unordered_map<std::string, std::shared_ptr<AudioClip>> clips;
};
Cache& TheCache() {
    static Cache* c = new Cache;  // outlives static destructors that may still drop clips
    return *c;
}

// Lower-cased text after the last dot, without the dot. A dot before the last slash belongs to a
// folder: "v1.2/hit" gives "".
std::string Extension(const std::string& path) {
    auto dot = path.find_last_of('.');
    auto slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return ext;
}

void Fail(const std::string& assetPath, const std::string& what, std::string& err) {
    err = "AudioClip " + assetPath + ": " + what;
    Debug::LogError(err);
}

} // namespace

std::shared_ptr<AudioClip> AudioClip::LoadAsset(const std::string& assetPath, std::string& err) {
    Cache& cache = TheCache();
    {
        // Held for the lookup only, so reading and decoding a file does not block other users of
        // the cache.
        std::lock_guard lock(cache.mutex);
        auto it = cache.clips.find(assetPath);
        if (it != cache.clips.end()) return it->second;
    }
    const std::string ext = Extension(assetPath);
    if (ext != "wav" && ext != "ogg") {
        Fail(assetPath, "unsupported file type '" + ext + "' (expected .wav or .ogg)", err);
        return nullptr;
    }
    std::ifstream in(Assets::Resolve(assetPath), std::ios::binary);
    if (!in) {
        Fail(assetPath, "cannot open " + Assets::Resolve(assetPath).string(), err);
        return nullptr;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    DecodedAudio decoded;
    std::string what;
    bool ok = ext == "wav" ? DecodeWav(bytes, decoded, what) : DecodeOgg(bytes, decoded, what);
    if (!ok) {
        Fail(assetPath, what, err);
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    auto slash = assetPath.find_last_of('/');
    std::string file = slash == std::string::npos ? assetPath : assetPath.substr(slash + 1);
    // Cuts the extension and its dot: "sfx/Hit.WAV" gives file "Hit.WAV", 7 - 3 - 1 = 3, so "Hit".
    clip->name = file.substr(0, file.size() - ext.size() - 1);
    clip->assetPath = assetPath;
    clip->samples_ = std::move(decoded.samples);
    clip->channels_ = decoded.channels;
    clip->frequency_ = decoded.frequency;
    std::lock_guard lock(cache.mutex);
    // If another thread cached this path during decoding, emplace keeps that entry and returns it;
    // the clip made here is dropped.
    return cache.clips.emplace(assetPath, std::move(clip)).first->second;
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, std::vector<float> samples, int channels, int frequency) {
    std::string what;
    // The channel check must come first: it keeps the modulo below from dividing by zero. Five
    // samples on 2 channels leave a remainder of 1 and are refused.
    if (channels != 1 && channels != 2) what = std::to_string(channels) + " channels (only 1 or 2)";
    else if (frequency <= 0 || frequency > 384000) what = "sample rate " + std::to_string(frequency) + " Hz is out of range";
    else if (samples.size() % static_cast<size_t>(channels) != 0) what = "sample count is not a whole number of frames";
    if (!what.empty()) {
        Debug::LogError("AudioClip.Create '" + name + "': " + what);
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->samples_ = std::move(samples);
    clip->channels_ = channels;
    clip->frequency_ = frequency;
    return clip;
}

int AudioClip::ReleaseUnused() {
    Cache& cache = TheCache();
    std::lock_guard lock(cache.mutex);
    // A count of 1 means the cache is the sole owner. A mixer voice holds its own reference, so a
    // sounding clip stays.
    return static_cast<int>(std::erase_if(cache.clips, [](const auto& entry) { return entry.second.use_count() == 1; }));
}

void AudioClip::ClearCache() {
    Cache& cache = TheCache();
    std::lock_guard lock(cache.mutex);
    cache.clips.clear();
}

} // namespace engine
