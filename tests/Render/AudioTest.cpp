// Sound clips from WAV headers, sound sources with their play log and timing, and what reaches the
// mixer: volume, group, master volume, distance and side.
#include "Platform/Assets.h"
#include "Platform/Audio/AudioClip.h"
#include "Platform/Audio/AudioListener.h"
#include "Platform/Audio/AudioOutput.h"
#include "Platform/Audio/AudioSource.h"
#include "Platform/Audio/AudioSystem.h"
#include "Platform/Engine.h"
#include "Platform/Log.h"
#include "Platform/Scene.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// Writes the four bytes as they lie in memory. WAV numbers are little-endian, so the files come
// out right where the machine is little-endian too.
void Put32(std::ofstream& o, uint32_t v) {
    o.write(reinterpret_cast<const char*>(&v), 4);
}
void Put16(std::ofstream& o, uint16_t v) {
    o.write(reinterpret_cast<const char*>(&v), 2);
}

// A PCM WAV file of `frames` silent frames, with an extra chunk before "data" as real files have.
void WriteWav(const fs::path& path, int rate, int channels, int frames) {
    std::ofstream o(path, std::ios::binary);
    uint32_t data = static_cast<uint32_t>(frames * channels * 2);
    o.write("RIFF", 4);
    // The RIFF size counts what follows it: 4 for WAVE, 24 for the fmt chunk and 8 for the data
    // header make 36, the LIST chunk adds 8 + 4, then come the samples.
    Put32(o, 36 + 12 + data);
    o.write("WAVEfmt ", 8);
    Put32(o, 16);
    Put16(o, 1);
    Put16(o, static_cast<uint16_t>(channels));
    Put32(o, static_cast<uint32_t>(rate));
    Put32(o, static_cast<uint32_t>(rate * channels * 2));
    Put16(o, static_cast<uint16_t>(channels * 2));
    Put16(o, 16);
    o.write("LIST", 4);
    Put32(o, 3); // odd size: padded to 4
    // The zero is the padding byte, which the size of 3 leaves out. A reader that skips just 3
    // bytes looks for the data chunk one byte too early.
    o.write("abc\0", 4);
    o.write("data", 4);
    Put32(o, data);
    std::string silence(data, '\0');
    o.write(silence.data(), static_cast<std::streamsize>(silence.size()));
}

// Stands in for the mixer and records what reaches it. A voice's number is its index in voices, so
// entries stay in place after a stop; an unknown number makes at() throw and the test fail.
struct FakeOutput : AudioOutput {
    struct Voice {
        std::string Clip;
        float Volume, Pitch, Pan;
        bool Loop, Stopped = false;
    };
    std::vector<Voice> voices;
    float master = 1;
    int Play(const AudioClip& clip, float volume, float pitch, float pan, bool loop) override {
        voices.push_back({clip.Name, volume, pitch, pan, loop});
        return static_cast<int>(voices.size()) - 1;
    }
    void Stop(int v) override { voices.at(static_cast<size_t>(v)).Stopped = true; }
    void SetVoice(int v, float volume, float pan) override {
        voices.at(static_cast<size_t>(v)).Volume = volume;
        voices.at(static_cast<size_t>(v)).Pan = pan;
    }
    void SetMasterVolume(float v) override { master = v; }
};

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test runs going on at the same time out of each other's files.
        dir = fs::temp_directory_path() / ("kr-audio-" + std::to_string(::getpid()));
        fs::create_directories(dir / "sounds");
        WriteWav(dir / "sounds" / "beep.wav", 22050, 1, 11025);  // 0.5 s
        WriteWav(dir / "sounds" / "cheer.wav", 44100, 2, 88200); // 2 s
        std::ofstream(dir / "sounds" / "broken.wav") << "RIFF0000WAVEjunk";
        Assets::SetDataDir(dir);
        AudioSystem::ClearPlayLog();
        AudioSystem::SetOutput(&out);
        source = engine.ActiveScene().CreateObject("Speaker")->AddComponent<AudioSource>();
        source->PlayOnAwake = false;
    }
    void TearDown() override {
        // Members are destroyed in reverse order, out before engine, so the audio system has to
        // let go of out while both still exist.
        AudioSystem::SetOutput(nullptr);
        // These settings and the clip cache outlast the fixture; left as they are, they would
        // carry over into the next test in the same process.
        AudioSystem::SetMasterVolume(1);
        AudioSystem::SetGroupVolume("Effects", 1);
        AudioClip::ClearCache();
        Assets::Clear();
        fs::remove_all(dir);
    }
    fs::path dir;
    Engine engine;
    FakeOutput out;
    AudioSource* source = nullptr;
};

// Length is frames over rate: 11025 / 22050 = 0.5 s and 88200 / 44100 = 2 s. The reader has to
// step over the LIST chunk to find the size of the data.
TEST_F(AudioTest, ClipLengthComesFromTheHeader) {
    auto beep = AudioClip::Load("beep");
    ASSERT_TRUE(beep);
    EXPECT_FLOAT_EQ(beep->Length, 0.5f);
    EXPECT_EQ(beep->Frequency, 22050);
    auto cheer = AudioClip::Load("cheer");
    ASSERT_TRUE(cheer);
    EXPECT_FLOAT_EQ(cheer->Length, 2.0f);
    EXPECT_EQ(cheer->Channels, 2);
    EXPECT_EQ(AudioClip::Load("beep"), beep); // read once

    LogCapture log;
    // A load that fails gives a null clip and one error in the log, also for a name that leads out
    // of the sounds directory.
    EXPECT_FALSE(AudioClip::Load("missing"));
    EXPECT_FALSE(AudioClip::Load("broken"));
    EXPECT_FALSE(AudioClip::Load("../secret"));
    EXPECT_EQ(log.Count(LogLevel::Error), 3);
    EXPECT_TRUE(log.ContainsPart("missing.wav"));
    EXPECT_TRUE(log.ContainsPart("broken.wav"));
}

TEST_F(AudioTest, IsPlayingFollowsTheClipOverRealTime) {
    source->Clip = AudioClip::Load("beep");
    source->Pitch = 2; // half as long
    source->Play();
    EXPECT_TRUE(source->IsPlaying());
    engine.SetTimeScale(0); // a paused game does not hold the sound back
    // At pitch 2 the 0.5 s clip takes 0.25 s. 24 frames reach 0.24 s and two more 0.26 s, so
    // neither check sits on the boundary, where rounding would decide.
    engine.RunFrames(24, 0.01f);
    EXPECT_TRUE(source->IsPlaying());
    engine.RunFrames(2, 0.01f);
    EXPECT_FALSE(source->IsPlaying());

    source->Loop = true;
    source->Play();
    engine.RunFrames(100, 0.01f);
    EXPECT_TRUE(source->IsPlaying());
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());
    ASSERT_EQ(out.voices.size(), 2u);
    EXPECT_TRUE(out.voices[1].Stopped);
    EXPECT_TRUE(out.voices[1].Loop);
}

TEST_F(AudioTest, EveryCallIsLogged) {
    source->Clip = AudioClip::Load("cheer");
    source->MixerGroup = "Crowd";
    source->Play();
    source->PlayOneShot(AudioClip::Load("beep"), 0.5f);
    source->Stop();
    source->Stop(); // nothing playing: not logged again
    // A null clip is passed over without an entry, so the five calls leave three.
    source->PlayOneShot(nullptr);
    const auto& log = AudioSystem::PlayLog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].Call, AudioCall::Play);
    EXPECT_EQ(log[0].Clip, "cheer");
    EXPECT_EQ(log[0].Group, "Crowd");
    EXPECT_EQ(log[0].Source, "Speaker");
    EXPECT_EQ(log[1].Call, AudioCall::PlayOneShot);
    EXPECT_FLOAT_EQ(log[1].Volume, 0.5f);
    EXPECT_EQ(log[2].Call, AudioCall::Stop);
}

TEST_F(AudioTest, OneShotsLayerWithoutTouchingPlay) {
    // Voices in order: 0 is this one-shot, 1 the first Play, 2 the second one-shot, 3 the second
    // Play. IsPlaying answers for Play alone, so a sounding one-shot leaves it false.
    source->PlayOneShot(AudioClip::Load("beep"));
    EXPECT_FALSE(source->IsPlaying());
    source->Clip = AudioClip::Load("cheer");
    source->Play();
    source->PlayOneShot(AudioClip::Load("beep"));
    EXPECT_EQ(out.voices.size(), 3u);
    EXPECT_FALSE(out.voices[0].Stopped);
    source->Play(); // replaces the earlier Play; the one-shots ring on
    EXPECT_TRUE(out.voices[1].Stopped);
    EXPECT_FALSE(out.voices[2].Stopped);
    EXPECT_FALSE(out.voices[3].Stopped);
    source->Stop(); // everything
    EXPECT_TRUE(out.voices[0].Stopped && out.voices[2].Stopped && out.voices[3].Stopped);
}

TEST_F(AudioTest, OneShotsBeyondTheRoomForgetTheFirstToEnd) {
    LogCapture log;
    const auto cheer = AudioClip::Load("cheer");
    for (int i = 0; i < 20; ++i) {
        source->PlayOneShot(cheer);
        engine.RunFrames(1, 0.01f);
    }
    // All 20 cheers last 2 s and are still sounding after 0.2 s, but the source keeps track of 16.
    // The four oldest were dropped from its list and ring on, out of reach of Stop; that is why
    // the check starts at 4. Four drops give a single warning.
    source->Stop();
    ASSERT_EQ(out.voices.size(), 20u);
    for (size_t i = 0; i < out.voices.size(); ++i)
        EXPECT_EQ(out.voices[i].Stopped, i >= 4) << i;
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);

    // Finished ones make room: a long run of short sounds, a few at a time, is followed to the end.
    out.voices.clear();
    const auto beep = AudioClip::Load("beep");
    for (int i = 0; i < 40; ++i) {
        source->PlayOneShot(beep);
        engine.RunFrames(7, 0.01f);
    }
    // Plays are 0.07 s apart, the last at 39 * 0.07 = 2.73 s. Voice 31 ran from 2.17 to 2.67 and
    // is gone by then; voice 32 ends at 2.74 and is still on the list. It has ended by the time of
    // this Stop, at 2.80, and is stopped all the same, because finished one-shots are cleared out
    // at the next play and not in each frame.
    source->Stop();
    ASSERT_EQ(out.voices.size(), 40u);
    for (size_t i = 0; i < out.voices.size(); ++i)
        EXPECT_EQ(out.voices[i].Stopped, i >= 32) << i; // the ones still sounding at the last play
}

TEST_F(AudioTest, VolumeGroupAndMasterReachTheMixer) {
    AudioListener::SetVolume(0.25f);
    EXPECT_FLOAT_EQ(out.master, 0.25f);
    EXPECT_FLOAT_EQ(AudioListener::Volume(), 0.25f);
    AudioListener::SetVolume(3);
    EXPECT_FLOAT_EQ(AudioListener::Volume(), 1);

    AudioSystem::SetGroupVolume("Effects", 0.5f);
    source->MixerGroup = "Effects";
    source->Volume = 0.8f;
    source->Clip = AudioClip::Load("cheer");
    source->Play();
    EXPECT_FLOAT_EQ(out.voices.back().Volume, 0.4f);
    source->Mute = true;
    // Muting acts on the voice already playing: the frame update sends it volume 0.
    engine.RunFrames(2);
    EXPECT_FLOAT_EQ(out.voices.back().Volume, 0.0f);
}

TEST_F(AudioTest, SpatialSoundFadesWithDistanceAndPansBySide) {
    // The listener stays at the origin, so a source's position is also its offset from the ears.
    GameObject* ears = engine.ActiveScene().CreateObject("Ears");
    ears->AddComponent<AudioListener>();
    source->Clip = AudioClip::Load("cheer");
    source->MinDistance = 2;
    struct Case {
        Vec3 At;
        float Blend, Volume, Pan;
    } cases[] = {
        {{0, 0, 1}, 1, 1, 0},         // inside MinDistance
        {{0, 0, 8}, 1, 0.25f, 0},     // 2 / 8
        {{0, 0, 8}, 0.5f, 0.625f, 0}, // halfway to plain stereo
        {{8, 0, 0}, 1, 0.25f, 1},     // to the right
        {{-8, 0, 0}, 0, 1, 0},        // 2D: no pan, no fade
        {{0, 0, 2000}, 1, 0.004f, 0}, // beyond MaxDistance the fading stops at 2 / 500
    };
    // Fading gives MinDistance over distance, and SpatialBlend mixes that with full volume: at
    // distance 8 and blend 0.5, 0.5 * 1 + 0.5 * 2 / 8 = 0.625. Each Play replaces the last, so the
    // newest voice is the one to look at.
    for (auto& c : cases) {
        source->gameObject()->transform().SetPosition(c.At);
        source->SpatialBlend = c.Blend;
        source->Play();
        EXPECT_NEAR(out.voices.back().Volume, c.Volume, 1e-4f) << c.At.x << " " << c.At.z;
        EXPECT_NEAR(out.voices.back().Pan, c.Pan, 1e-4f);
    }
    // A moving source is followed once a frame.
    source->SpatialBlend = 1;
    source->gameObject()->transform().SetPosition({0, 0, 1});
    source->Play();
    engine.RunFrames(1);
    // From 1 to 4 units away, now on the left: 2 / 4 = 0.5 and pan -1. No new Play is made, so the
    // values can come from the frame update alone.
    source->gameObject()->transform().SetPosition({-4, 0, 0});
    engine.RunFrames(1);
    EXPECT_NEAR(out.voices.back().Volume, 0.5f, 1e-4f);
    EXPECT_NEAR(out.voices.back().Pan, -1, 1e-4f);
}

TEST_F(AudioTest, PlayOnAwakeAndDisableStop) {
    GameObject* o = engine.ActiveScene().CreateObject("Jingle");
    // The object is inactive while the source is added, so the clip is in place before the source
    // wakes.
    o->SetActive(false);
    auto* s = o->AddComponent<AudioSource>();
    s->Clip = AudioClip::Load("cheer");
    o->SetActive(true);
    EXPECT_TRUE(s->IsPlaying());
    o->SetActive(false);
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_TRUE(out.voices.back().Stopped);
}

TEST_F(AudioTest, ASourceThatDucksLowersItsGroupWhileItSoundsThenLetsItBackUp) {
    // The ambience loops in "Music"; the sting (0.5 s) plays in "Effects" and ducks "Music" to 0.3.
    auto* bed = engine.ActiveScene().CreateObject("Bed")->AddComponent<AudioSource>();
    bed->PlayOnAwake = false;
    bed->MixerGroup = "Music";
    bed->Loop = true;
    bed->Volume = 0.5f;
    bed->Clip = AudioClip::Load("cheer");
    bed->Play();
    const size_t bedVoice = out.voices.size() - 1;
    source->MixerGroup = "Effects";
    source->DuckGroup = "Music";
    source->DuckLevel = 0.3f;
    source->PlayOneShot(AudioClip::Load("beep"));
    const double start = engine.GetTime().UnscaledTime;
    // (seconds after the sting starts, the bed's volume): down over the fade, held, back up.
    struct Step {
        double At;
        float Volume;
    } steps[] = {{0.2, 0.15f}, {0.3, 0.15f}, {0.6, 0.5f}};
    // Ducked, the bed has 0.5 * 0.3 = 0.15. The fade down is over by 0.2 s; the sting ends at 0.5
    // s and by 0.6 s the bed is back at 0.5. The times count on from one start, so the loop
    // carries on from the frame the last check reached.
    for (const Step& step : steps) {
        while (engine.GetTime().UnscaledTime - start < step.At)
            engine.RunFrames(1, 0.01f);
        EXPECT_NEAR(out.voices[bedVoice].Volume, step.Volume, 1e-3f) << step.At << " s in";
    }
    EXPECT_NEAR(out.voices.back().Volume, 1.0f, 1e-3f) << "the sting itself is not ducked";

    // A sting cut short lets the bed up at once, as does the sting's source going away.
    source->PlayOneShot(AudioClip::Load("beep"));
    engine.RunFrames(20, 0.01f);
    EXPECT_NEAR(out.voices[bedVoice].Volume, 0.15f, 1e-3f);
    source->Stop();
    engine.RunFrames(1, 0.01f);
    EXPECT_NEAR(out.voices[bedVoice].Volume, 0.5f, 1e-3f) << "after a stop";
    source->PlayOneShot(AudioClip::Load("beep"));
    engine.RunFrames(20, 0.01f);
    source->gameObject()->SetActive(false);
    engine.RunFrames(1, 0.01f);
    EXPECT_NEAR(out.voices[bedVoice].Volume, 0.5f, 1e-3f) << "after the source went away";
}

// Runs on the real data directory, without the fixture. The list is kept by hand, so a new sound
// is checked once its name is added here.
TEST(ShippedSounds, EveryClipTheGameNamesLoads) {
    Assets::SetDataDir(fs::path(KICKRANGE_SOURCE_DIR) / "data");
    for (const char* name :
         {"kick1",       "kick2",      "bounce1",    "bounce2",   "hit",        "shatter1",   "shatter2",
          "explosion",   "zap",        "coin",       "beep",      "click",      "cheer1",     "cheer2",
          "boo",         "combo-up",   "combo-lost", "score",     "time-bonus", "buy",        "whoosh",
          "win",         "fail",       "deny",       "tick",      "clap",       "gate-open",  "star",
          "effect-land", "effect-end", "shop-bell",  "cancel",    "pop",        "star-fill1", "star-fill2",
          "star-fill3",  "locked",     "goal",       "sting-win", "sting-loss"}) {
        auto clip = AudioClip::Load(name);
        ASSERT_TRUE(clip) << name;
        EXPECT_GT(clip->Length, 0.02f) << name;
        EXPECT_LT(clip->Length, 4.0f) << name;
    }
    AudioClip::ClearCache();
    Assets::Clear();
}
} // namespace
