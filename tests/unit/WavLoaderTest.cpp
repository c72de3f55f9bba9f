// Decoding WAV files written by the tests, and the errors bad files give.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TestDataDir.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Debug.h"
#include "platform/engine/audio/AudioClip.h"
#include "platform/engine/audio/WavLoader.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// WAV numbers are little-endian, so the low byte goes first whatever the host's own order: 0x1234
// becomes 34 12.
void Put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// The id must have at least four characters; exactly four are copied, without a terminator. A
// declared size of 0 means the body's real size is written.
void PutChunk(std::vector<uint8_t>& b, const char* id, const std::vector<uint8_t>& body, uint32_t declared = 0) {
    b.insert(b.end(), id, id + 4);
    Put32(b, declared ? declared : static_cast<uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    // Chunks start on even offsets, so an odd body gets a padding byte that its size field does
    // not count.
    if (body.size() % 2) b.push_back(0);
}

// The defaults describe 16-bit mono PCM at 8000 Hz. Tests fill the fields by position, so their
// order matters.
struct Fmt {
    uint16_t format = 1;
    int channels = 1;
    int rate = 8000;
    int bits = 16;
};

std::vector<uint8_t> FmtBody(const Fmt& f) {
    std::vector<uint8_t> b;
    Put16(b, f.format);
    Put16(b, static_cast<uint16_t>(f.channels));
    Put32(b, static_cast<uint32_t>(f.rate));
    // Bytes per second, then bytes per frame: 22050 Hz, 2 channels and 16 bits give 88200 and 4.
    Put32(b, static_cast<uint32_t>(f.rate * f.channels * f.bits / 8));
    Put16(b, static_cast<uint16_t>(f.channels * f.bits / 8));
    Put16(b, static_cast<uint16_t>(f.bits));
    return b;
}

/// A whole file; extra chunks go between fmt and data.
std::vector<uint8_t> Wav(const Fmt& f, const std::vector<uint8_t>& data,
                         const std::vector<std::pair<const char*, std::vector<uint8_t>>>& extra = {}) {
    std::vector<uint8_t> chunks;
    PutChunk(chunks, "fmt ", FmtBody(f));
    for (auto& [id, body] : extra) PutChunk(chunks, id, body);
    PutChunk(chunks, "data", data);
    std::vector<uint8_t> file = {'R', 'I', 'F', 'F'};
    // The size counts what follows this field: four bytes for "WAVE" plus the chunks.
    Put32(file, static_cast<uint32_t>(4 + chunks.size()));
    file.insert(file.end(), {'W', 'A', 'V', 'E'});
    file.insert(file.end(), chunks.begin(), chunks.end());
    return file;
}

std::vector<uint8_t> Int16s(std::initializer_list<int16_t> values) {
    std::vector<uint8_t> b;
    // The cast keeps the two's complement bits, so -32768 is stored as 00 80.
    for (int16_t v : values) Put16(b, static_cast<uint16_t>(v));
    return b;
}

class WavFiles : public ::testing::Test {
protected:
    // Clips are cached by asset path, so the cache is emptied when the root moves to this test's
    // folder. The sink collects error lines only.
    void SetUp() override {
        fs::create_directories(dir_ / "audio");
        Assets::SetRoot(dir_);
        AudioClip::ClearCache();
        sink_ = Debug::AddSink([this](LogLevel level, const std::string& line) {
            if (level == LogLevel::Error) errors_.push_back(line);
        });
    }
    // The sink holds a pointer to this fixture, so it must go before the fixture does. The folder
    // is a member and is deleted later still, after the asset root has stopped pointing at it.
    void TearDown() override {
        Debug::RemoveSink(sink_);
        AudioClip::ClearCache();
        Assets::SetRoot({});
    }
    void Write(const std::string& assetPath, const std::vector<uint8_t>& bytes) {
        // Binary mode keeps the bytes exactly as given. The target folder must already exist;
        // SetUp makes "audio".
        std::ofstream out(dir_ / assetPath, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    testdata::TestDataDir dir_{"wav"};
    int sink_ = 0;
    std::vector<std::string> errors_;
};

} // namespace

TEST_F(WavFiles, Loads16BitStereoAtItsOwnRate) {
    // Samples are divided by 32768, so 16384 becomes 0.5 and -32768 exactly -1, while 32767 stays
    // just below 1. Six values in two channels make three frames, which is what samplesCount and
    // length go by.
    Write("audio/shot.wav", Wav({1, 2, 22050, 16}, Int16s({16384, -32768, 0, 32767, -16384, 8192})));
    std::string err;
    auto clip = AudioClip::LoadAsset("audio/shot.wav", err);
    ASSERT_TRUE(clip) << err;
    EXPECT_EQ(clip->name, "shot");
    EXPECT_EQ(clip->assetPath, "audio/shot.wav");
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frequency(), 22050);
    EXPECT_EQ(clip->samplesCount(), 3);
    EXPECT_FLOAT_EQ(clip->length(), 3.0f / 22050);
    const std::vector<float> expected = {0.5f, -1.0f, 0.0f, 32767.0f / 32768, -0.5f, 0.25f};
    EXPECT_EQ(clip->samples(), expected);
    // Loaded once per path.
    EXPECT_EQ(AudioClip::LoadAsset("audio/shot.wav", err), clip);
    EXPECT_TRUE(errors_.empty());
}

TEST_F(WavFiles, Loads8BitMonoAsUnsigned) {
    // 8-bit samples are unsigned with silence at 128, so each becomes (v - 128) / 128: 64 gives
    // -0.5 and 255 gives 127/128.
    Write("audio/click.wav", Wav({1, 1, 11025, 8}, {0, 64, 128, 255, 128}));
    std::string err;
    auto clip = AudioClip::LoadAsset("audio/click.wav", err);
    ASSERT_TRUE(clip) << err;
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(clip->frequency(), 11025);
    const std::vector<float> expected = {-1.0f, -0.5f, 0.0f, 127.0f / 128, 0.0f};
    EXPECT_EQ(clip->samples(), expected);
}

TEST(WavDecode, OtherEncodingsAndLayouts) {
    auto float32 = [](std::initializer_list<float> values) {
        std::vector<uint8_t> b;
        for (float v : values) {
            // Copies the float's bits unchanged into an integer so that Put32 can write them.
            uint32_t u;
            std::memcpy(&u, &v, 4);
            Put32(b, u);
        }
        return b;
    };
    // Format 0xFFFE says the real encoding is in the extension's sub-format field.
    std::vector<uint8_t> extensible = FmtBody({0xFFFE, 1, 8000, 16});
    Put16(extensible, 22);  // extension size
    Put16(extensible, 16);  // valid bits
    Put32(extensible, 4);   // channel mask
    Put16(extensible, 1);   // sub-format: PCM
    // The 16 basic bytes, the 2-byte extension size and the 22 bytes it announces make 40. The
    // zeros fill the rest of the sub-format.
    extensible.resize(40, 0);
    std::vector<uint8_t> extensibleFile = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    PutChunk(extensibleFile, "fmt ", extensible);
    PutChunk(extensibleFile, "data", Int16s({-16384}));

    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        std::vector<float> samples;
    };
    // Integer samples scale by their own width: 24-bit 0x400000 is 0.5 and 32-bit 0xC0000000 is
    // -0.5. The three-byte LIST chunk has a padding byte, so a reader that missed it would look
    // for the data chunk one byte early. In the last row a frame is four bytes, so the fifth byte
    // is dropped.
    const std::vector<Case> cases = {
        {"24-bit", Wav({1, 1, 8000, 24}, {0x00, 0x00, 0x40, 0x00, 0x00, 0x80}), {0.5f, -1.0f}},
        {"32-bit int", Wav({1, 1, 8000, 32}, {0, 0, 0, 0xC0}), {-0.5f}},
        {"32-bit float, out of range clamped", Wav({3, 2, 8000, 32}, float32({0.25f, -2.0f})), {0.25f, -1.0f}},
        {"extensible PCM", extensibleFile, {-0.5f}},
        {"odd-sized chunk before data", Wav({1, 1, 8000, 16}, Int16s({8192}), {{"LIST", {1, 2, 3}}}), {0.25f}},
        {"trailing partial frame dropped", Wav({1, 2, 8000, 16}, {0, 0x40, 0, 0x40, 0}), {0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        DecodedAudio out;
        std::string err;
        ASSERT_TRUE(DecodeWav(c.file, out, err)) << c.what << ": " << err;
        EXPECT_EQ(out.samples, c.samples) << c.what;
    }
}

TEST_F(WavFiles, BadFilesGiveAnErrorNamingTheFileAndLoadAsNull) {
    std::vector<uint8_t> truncated = Wav({1, 1, 8000, 16}, Int16s({1, 2, 3, 4}));
    // The data chunk still declares 8 bytes, but only 5 are left.
    truncated.resize(truncated.size() - 3);
    std::vector<uint8_t> noData = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    PutChunk(noData, "fmt ", FmtBody({1, 1, 8000, 16}));

    struct Case {
        const char* file;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    // Each reason is a fragment that must appear somewhere in the message, next to the file's
    // path.
    const std::vector<Case> cases = {
        {"audio/garbage.wav", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!'}, "not a WAV file"},
        {"audio/empty.wav", {}, "not a WAV file"},
        {"audio/truncated.wav", truncated, "truncated 'data' chunk"},
        {"audio/nodata.wav", noData, "no 'data' chunk"},
        {"audio/adpcm.wav", Wav({2, 1, 8000, 4}, {0, 0}), "unsupported encoding"},
        {"audio/surround.wav", Wav({1, 6, 8000, 16}, std::vector<uint8_t>(12, 0)), "6 channels"},
        {"audio/12bit.wav", Wav({1, 1, 8000, 12}, {0, 0}), "12 bits"},
        {"audio/silent.wav", Wav({1, 1, 8000, 16}, {}), "no samples"},
        {"audio/garbage.ogg", {'n', 'o', 'p', 'e'}, "not an Ogg file"},
        {"audio/broken.ogg", {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0}, "not a readable Ogg Vorbis stream"},
        {"audio/track.mp3", {0xFF, 0xFB}, "unsupported file type 'mp3'"},
    };
    for (const Case& c : cases) {
        Write(c.file, c.bytes);
        // Cleared so the count below covers this file alone.
        errors_.clear();
        std::string err;
        EXPECT_EQ(AudioClip::LoadAsset(c.file, err), nullptr) << c.file;
        EXPECT_NE(err.find(c.file), std::string::npos) << err;
        EXPECT_NE(err.find(c.reason), std::string::npos) << err;
        // One failed load logs one error, with the same text the caller gets in err. The test
        // stops here on a mismatch because the next check reads errors_[0].
        ASSERT_EQ(errors_.size(), 1u) << c.file;
        EXPECT_EQ(errors_[0], err);
    }
    std::string err;
    // A file that does not exist fails in the same way: a null clip and a message naming the path.
    EXPECT_EQ(AudioClip::LoadAsset("audio/missing.wav", err), nullptr);
    EXPECT_NE(err.find("audio/missing.wav"), std::string::npos) << err;
}
