// The shipped clips are the sound generator's output: running scripts/make-sounds again writes every
// file in data/sounds byte for byte, and nothing ships that the generator does not make. A clip
// edited by hand, or a generator change whose clips were not written, shows here. What cannot be
// listened to here is measured instead: every clip's format, level, clipping and ending, and the
// length (and for the star bar, the pitch) of the clips that sound over the game's own moments.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> Wavs(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().extension() == ".wav") names.insert(e.path().filename().string());
    return names;
}
struct Wav {
    int Channels = 0, Rate = 0, Bits = 0;
    std::vector<float> Samples; // -1..1
    float Seconds() const { return Rate ? static_cast<float>(Samples.size()) / static_cast<float>(Rate) : 0; }
};

// A canonical 16-bit PCM file as make-sounds writes it (a 44-byte header, then the data).
Wav ReadWav(const fs::path& file) {
    const std::string b = Bytes(file);
    Wav w;
    if (b.size() < 44 || b.compare(0, 4, "RIFF") != 0 || b.compare(36, 4, "data") != 0) return w;
    auto u16 = [&](size_t at) {
        return static_cast<int>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
    };
    w.Channels = u16(22);
    w.Rate = u16(24) | u16(26) << 16;
    w.Bits = u16(34);
    for (size_t i = 44; i + 1 < b.size(); i += 2) {
        int16_t v;
        std::memcpy(&v, b.data() + i, 2);
        w.Samples.push_back(static_cast<float>(v) / 32768.0f);
    }
    return w;
}

float WavPeak(const std::vector<float>& s) {
    float p = 0;
    for (float v : s)
        p = std::max(p, std::fabs(v));
    return p;
}

// The pitch of a plain tone, from its sign changes between two moments.
float TonePitch(const Wav& w, float from, float to) {
    const size_t a = static_cast<size_t>(from * static_cast<float>(w.Rate));
    const size_t b = std::min(w.Samples.size(), static_cast<size_t>(to * static_cast<float>(w.Rate)));
    int changes = 0;
    for (size_t i = a + 1; i < b; ++i)
        changes += (w.Samples[i - 1] < 0) != (w.Samples[i] < 0);
    return static_cast<float>(changes) / 2 / (to - from);
}

bool IsLoopClip(const std::string& name) {
    return name.starts_with("ambience-") || name.starts_with("rig-");
}
} // namespace

TEST(GeneratedSounds, EveryClipIsShortMonoAtOneLevelAndNeverClips) {
    for (const auto& e : fs::directory_iterator(DataDir() / "sounds")) {
        const std::string name = e.path().stem().string();
        SCOPED_TRACE(name);
        const Wav w = ReadWav(e.path());
        ASSERT_FALSE(w.Samples.empty()) << "not a plain 16-bit WAV file";
        EXPECT_EQ(w.Channels, 1);
        EXPECT_EQ(w.Rate, 22050);
        EXPECT_EQ(w.Bits, 16);
        EXPECT_LE(w.Seconds(), IsLoopClip(name) ? 6.5f : 2.0f);
        // Every clip peaks at the generator's one level; the game sets the volumes.
        EXPECT_NEAR(WavPeak(w.Samples), 0.85f, 0.01f);
        // Clipping shows as samples stuck at full scale.
        EXPECT_EQ(
            std::count_if(w.Samples.begin(), w.Samples.end(), [](float v) { return std::fabs(v) > 0.99f; }),
            0);
        // A one-shot dies away before its end: a last sample far from zero would click.
        if (!IsLoopClip(name)) {
            EXPECT_LT(std::fabs(w.Samples.back()), 0.01f) << "ends on a step";
        }
    }
}

TEST(GeneratedSounds, TheGamesMomentsHaveClipsOfTheirLength) {
    struct Case {
        const char* Clip;
        float MinSeconds, MaxSeconds;
    } cases[] = {
        // a star of the bar filling: a short note, one a star
        {"star-fill1", 0.2f, 0.6f},
        {"star-fill2", 0.2f, 0.6f},
        {"star-fill3", 0.2f, 0.6f},
        {"locked", 0.1f, 0.5f}, // a refused tap on the map: over before the notice has faded in
        {"goal", 0.3f, 1.0f},   // the goal coming up under the title
        // the verdicts: short stings, not tunes
        {"sting-win", 0.8f, 2.0f},
        {"sting-loss", 0.8f, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Clip);
        const Wav w = ReadWav(DataDir() / "sounds" / (std::string(c.Clip) + ".wav"));
        ASSERT_FALSE(w.Samples.empty());
        EXPECT_GE(w.Seconds(), c.MinSeconds);
        EXPECT_LE(w.Seconds(), c.MaxSeconds);
    }
    // The bar's notes rise star by star.
    float below = 0;
    for (const char* clip : {"star-fill1", "star-fill2", "star-fill3"}) {
        const float pitch =
            TonePitch(ReadWav(DataDir() / "sounds" / (std::string(clip) + ".wav")), 0.05f, 0.25f);
        EXPECT_GT(pitch, below * 1.1f) << clip << " at " << pitch << " Hz";
        below = pitch;
    }
}

TEST(GeneratedSounds, TheShippedClipsAreWhatTheGeneratorWrites) {
    const fs::path out = fs::temp_directory_path() / ("kickrange-make-sounds-" + std::to_string(getpid()));
    fs::remove_all(out);
    const fs::path script = fs::path(KICKRANGE_SOURCE_DIR) / "scripts" / "make-sounds";
    FILE* p = ::popen(("python3 '" + script.string() + "' '" + out.string() + "' 2>&1").c_str(), "r");
    ASSERT_TRUE(p);
    std::string output;
    char buffer[512];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;)
        output.append(buffer, n);
    ASSERT_EQ(::pclose(p), 0) << output;

    const fs::path shipped = DataDir() / "sounds";
    EXPECT_EQ(Wavs(out), Wavs(shipped));
    for (const std::string& name : Wavs(out)) {
        SCOPED_TRACE(name);
        if (!fs::exists(shipped / name)) continue; // reported above
        EXPECT_TRUE(Bytes(out / name) == Bytes(shipped / name)) << "differs from what make-sounds writes";
    }
    fs::remove_all(out);
}
