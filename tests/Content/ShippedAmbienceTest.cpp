// Every shipped scene has its own air: a looping ambience of its own clip that starts with the scene,
// stays under the game's sounds and follows the player's mute and volume, and the rooms' moving rigs
// that carry a sound of their scene loop it while their room is in play. Checked on the shipped
// scenes with a recording mixer in place of the desktop's.
#include "ShippedGame.h"

#include "Core/GameManager.h"
#include "GameUI/GameMenu.h"
#include "Platform/Assets.h"
#include "Platform/Audio/AudioClip.h"
#include "Platform/Audio/AudioOutput.h"
#include "Platform/Audio/AudioSource.h"
#include "Platform/Audio/AudioSystem.h"
#include "Platform/Engine.h"
#include "Platform/Files.h"
#include "Platform/InputSystem.h"
#include "Platform/Layers.h"
#include "Platform/Scene.h"
#include "Platform/SceneList.h"
#include "ProgressionScene/PlayTracking.h"
#include "ProgressionScene/ProgRoomGenerator.h"
#include "Scoring/ScoringSystem.h"
#include "Storage/AccountManager.h"
#include "Storage/SettingsManager.h"
#include "Storage/UserData.h"
#include "Targets/SpawnerRoom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// Remembers every voice the sources start, as the desktop mixer would hold them.
class RecordingMixer : public AudioOutput {
public:
    struct Voice {
        std::string Clip;
        float Volume;
        bool Loop, Stopped = false;
    };
    std::vector<Voice> voices;

    int Play(const AudioClip& clip, float volume, float, float, bool loop) override {
        voices.push_back({clip.Name, volume, loop});
        return static_cast<int>(voices.size()) - 1;
    }
    void Stop(int voice) override { voices[static_cast<size_t>(voice)].Stopped = true; }
    void SetVoice(int voice, float volume, float) override {
        voices[static_cast<size_t>(voice)].Volume = volume;
    }
    void SetMasterVolume(float) override {}

    // The sounding voices of a clip.
    std::vector<const Voice*> Sounding(const std::string& clip) const {
        std::vector<const Voice*> out;
        for (const Voice& v : voices)
            if (v.Clip == clip && !v.Stopped) out.push_back(&v);
        return out;
    }
};

// The samples of a shipped 16-bit mono clip, -1..1.
std::vector<float> Samples(const std::string& clip) {
    std::ifstream in(DataDir() / "sounds" / (clip + ".wav"), std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<float> out;
    const size_t data = bytes.find("data");
    if (data == std::string::npos || data + 8 > bytes.size()) return out;
    for (size_t i = data + 8; i + 1 < bytes.size(); i += 2) {
        int16_t s;
        std::memcpy(&s, bytes.data() + i, 2);
        out.push_back(s / 32768.0f);
    }
    return out;
}

// How loud a clip gets: the strongest 50 ms of it, as root mean square.
float Loudness(const std::vector<float>& s) {
    const size_t window = 1102; // 50 ms at 22050 Hz
    float loudest = 0;
    for (size_t start = 0; start + window <= s.size(); start += window / 2) {
        double sum = 0;
        for (size_t i = start; i < start + window; ++i)
            sum += s[i] * s[i];
        loudest = std::max(loudest, static_cast<float>(std::sqrt(sum / window)));
    }
    return loudest;
}

// Whether a clip wraps without a click: the jump from its last sample to its first is no bigger than
// the steps the sound makes anyway (the 99th percentile of its sample-to-sample steps).
bool WrapsSmoothly(const std::vector<float>& s, float& seam, float& usual) {
    std::vector<float> steps;
    for (size_t i = 1; i < s.size(); ++i)
        steps.push_back(std::fabs(s[i] - s[i - 1]));
    std::sort(steps.begin(), steps.end());
    seam = std::fabs(s.front() - s.back());
    usual = steps[steps.size() * 99 / 100];
    return seam <= usual;
}

struct AmbienceCase {
    const char* Scene;
    const char* Clip;
    // The object holding the source; empty for a rig, found by its clip in the scene's rooms.
    const char* Source;
};

void PrintTo(const AmbienceCase& c, std::ostream* os) {
    *os << c.Clip << " in " << c.Scene;
}

// No two rows share a clip, so each scene's source holding its row's clip is a sound of its own.
const AmbienceCase Cases[] = {
    {"range", "ambience-range", "Ambience"},
    {"harbor", "ambience-harbor", "Ambience"},
    {"foundry", "ambience-foundry", "Ambience"},
    {"survival", "ambience-survival", "Ambience"},
    {"map", "ambience-map", "Ambience"},
    // the rooms' moving rigs: the range's conveyor, a boat's bell at the pier, the foundry's crane
    {"range", "rig-range-belt", ""},
    {"harbor", "rig-harbor-bell", ""},
    {"foundry", "rig-foundry-crane", ""},
};

// A source may be as loud as this share of a kick (before any fading with distance).
constexpr float MostOfAKick = 0.4f;

class ShippedAmbience : public ::testing::TestWithParam<AmbienceCase> {
public:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '-');
        save = FreshShippedSave("ambience-" + name);
        UseShippedData(engine);
        // From a fresh save, as a returning player: the map shows itself instead of going on to
        // the first stage, and a campaign scene plays its own playlist.
        PlayTracking::Reset();
        ProgRoomGenerator::firstStart = true;
        GameManager::PrepareCampaign("", {}, {}, -1, -1, false, false);
        AccountManager::SetFirstRun(false);
        AudioSystem::SetOutput(&mixer);
        AudioSystem::ClearPlayLog();
        engine.LoadSceneNow(GetParam().Scene);
    }
    void TearDown() override {
        AudioSystem::SetOutput(nullptr);
        for (std::string_view group : AudioSystem::SettingsGroups)
            AudioSystem::SetGroupVolume(group, 1);
        PlayTracking::Reset();
        ProgRoomGenerator::firstStart = true;
        UserData::ResetForTests();
        fs::remove_all(save);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.Step(1.0f / 60.0f);
    }

    // The case's source; a rig's room is brought into play as the game does when its stage comes.
    AudioSource* Source() {
        const AmbienceCase& c = GetParam();
        if (*c.Source) {
            GameObject* o = engine.ActiveScene().Find(c.Source);
            return o ? o->GetComponent<AudioSource>() : nullptr;
        }
        std::vector<AudioSource*> sources;
        engine.ActiveScene().FindAll(sources, true);
        for (AudioSource* s : sources)
            if (s->Clip && s->Clip->Name == c.Clip) {
                if (SpawnerRoom* room = s->GetComponentInParent<SpawnerRoom>())
                    room->gameObject()->SetActive(true);
                return s;
            }
        return nullptr;
    }

    void SetSoundSettings(bool mute, float volume) {
        SettingsManager::Get(Pref::SoundMasterMute).SetBoolValue(mute);
        SettingsManager::Get(Pref::SoundMasterVolume).SetFloatValue(volume);
        GameMenu::ApplyAudioSettings();
        Frames(2);
    }

    fs::path save;
    RecordingMixer mixer;
    Engine engine;
};

TEST_P(ShippedAmbience, LoopsItsOwnClipQuietlyWhileTheSceneRuns) {
    const AmbienceCase& c = GetParam();
    Frames(60);
    AudioSource* source = Source();
    ASSERT_TRUE(source) << "no source of " << c.Clip << " in " << c.Scene;
    ASSERT_TRUE(source->Clip);
    EXPECT_EQ(source->Clip->Name, c.Clip);
    Frames(static_cast<int>(60 * (source->Clip->Length + 1)));
    ASSERT_TRUE(source->gameObject()->ActiveInHierarchy());
    EXPECT_TRUE(source->Loop);
    EXPECT_TRUE(source->IsPlaying()) << "a second after the clip's own end";
    EXPECT_TRUE(AudioSystem::IsSettingsGroup(source->MixerGroup)) << source->MixerGroup;

    // A room starts its sounds as it is made, before it moves into its slot: the path it had then.
    const std::string path = source->gameObject()->Path();
    bool logged = false;
    for (const AudioRecord& r : AudioSystem::PlayLog())
        logged |= r.Call == AudioCall::Play && r.Clip == c.Clip && path.ends_with(r.Source);
    EXPECT_TRUE(logged) << "the play log has no start of " << c.Clip << " from " << path;
    const auto voices = mixer.Sounding(c.Clip);
    ASSERT_EQ(voices.size(), 1u) << "one looping voice";
    EXPECT_TRUE(voices[0]->Loop);

    // Under the game: no louder than a share of a kick as the ball's own source plays it.
    const std::vector<float> samples = Samples(c.Clip);
    ASSERT_FALSE(samples.empty()) << c.Clip;
    GameObject* ball = Assets::Template("ball");
    ASSERT_TRUE(ball);
    const float kick = Loudness(Samples("kick1")) * ball->GetComponentInChildren<AudioSource>(true)->Volume;
    EXPECT_LE(Loudness(samples) * source->Volume, MostOfAKick * kick)
        << "volume " << source->Volume << ", clip loudness " << Loudness(samples);
    float seam, usual;
    EXPECT_TRUE(WrapsSmoothly(samples, seam, usual))
        << "clicks where it wraps: " << seam << " against " << usual;
}

TEST_P(ShippedAmbience, FollowsThePlayersVolumeAndMute) {
    const AmbienceCase& c = GetParam();
    Frames(60);
    AudioSource* source = Source();
    ASSERT_TRUE(source);
    engine.SetTimeScale(0); // a rig stands still, so only the settings change what it sounds like
    SetSoundSettings(false, 1);
    auto voices = mixer.Sounding(c.Clip);
    ASSERT_EQ(voices.size(), 1u);
    const float full = voices[0]->Volume;
    EXPECT_GT(full, 0);
    SetSoundSettings(false, 0.5f);
    EXPECT_NEAR(mixer.Sounding(c.Clip)[0]->Volume, full * 0.5f, 1e-3f) << "half the volume";
    SetSoundSettings(true, 0.5f);
    EXPECT_EQ(mixer.Sounding(c.Clip)[0]->Volume, 0) << "muted";
    SetSoundSettings(false, 1);
    EXPECT_NEAR(mixer.Sounding(c.Clip)[0]->Volume, full, 1e-3f) << "heard again";
}

INSTANTIATE_TEST_SUITE_P(Scenes, ShippedAmbience, ::testing::ValuesIn(Cases), [](const auto& info) {
    std::string name = std::string(info.param.Scene) + "_" + info.param.Clip;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});
} // namespace

namespace {
// The verdict stands out: while the win's sting sounds the scene's ambience is ducked, and it comes
// back to its own level once the sting has rung out.
TEST(ShippedDucking, TheWinsStingDucksTheAmbienceAndLetsItBackUp) {
    const fs::path save = FreshShippedSave("ambience-ducking");
    Engine engine;
    UseShippedData(engine);
    RecordingMixer mixer;
    AudioSystem::SetOutput(&mixer);
    engine.LoadSceneNow("survival");
    GameManager* game = GameManager::Existing();
    ASSERT_TRUE(game);
    PlayUntilTheFirstStageRuns(engine, *game);
    auto bed = [&] {
        const auto v = mixer.Sounding("ambience-survival");
        return v.size() == 1 ? v[0]->Volume : -1.0f;
    };
    const float level = bed();
    ASSERT_GT(level, 0);
    size_t voices = mixer.voices.size();
    game->Scoring()->AddScore(game->scoreStageTarget + 100, 0, 1, {0, 1, 5}, 0, 0);
    float lowest = level;
    double stingAt = -1;
    for (int i = 0; i < 60 * 4; ++i) {
        engine.Step(1.0f / 60.0f);
        for (; voices < mixer.voices.size(); ++voices)
            if (mixer.voices[voices].Clip == "sting-win" && stingAt < 0)
                stingAt = engine.GetTime().UnscaledTime;
        lowest = std::min(lowest, bed());
    }
    ASSERT_GE(stingAt, 0) << "no win sting reached the mixer";
    EXPECT_NEAR(lowest, level * 0.3f, level * 0.02f) << "ducked to the sting's level";
    EXPECT_NEAR(bed(), level, 1e-3f) << "back up after the sting";
    AudioSystem::SetOutput(nullptr);
    UserData::ResetForTests();
    fs::remove_all(save);
}
} // namespace
