// The preferences: their descriptors, first start, the stored text forms, typed access and when the
// settings reach the store.
#include "StorageTestSupport.h"

#include "Platform/Engine.h"
#include "Platform/Log.h"
#include "Platform/Render/Shadows.h"
#include "Platform/Scene.h"
#include "Storage/BoolPrefDescriptor.h"
#include "Storage/DummyPrefDescriptor.h"
#include "Storage/FloatPrefDescriptor.h"
#include "Storage/IntPrefDescriptor.h"
#include "Storage/SettingsManager.h"
#include "Storage/UserData.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace StorageTest;

namespace {

using Value = SettingsManager::SettingsValue;

// The rows below are aggregates and follow this field order. PrintTo lets googletest name a
// failing row by its preference instead of dumping its bytes.
struct DescriptorCase {
    Pref Member;
    const char* Name;
    PrefType Type;
    const char* UIName;
    const char* DefaultText;
    float RangeMin, RangeMax; // Float preferences only
    friend void PrintTo(const DescriptorCase& c, std::ostream* os) { *os << c.Name; }
};

class StoragePrefDescriptors : public ::testing::TestWithParam<DescriptorCase> {};

TEST_P(StoragePrefDescriptors, MatchTheTable) {
    const DescriptorCase& c = GetParam();
    const PrefDescription& d = DescriptionOf(c.Member);
    EXPECT_EQ(PrefName(c.Member), c.Name);
    EXPECT_EQ(d.PrefType, c.Type);
    EXPECT_EQ(d.UIName, c.UIName);
    EXPECT_EQ(d.DefaultStringValue(), c.DefaultText);
    // The cast gives null for other kinds of descriptor, so the 0, 0 in their rows is filler that
    // nothing compares.
    if (auto* f = dynamic_cast<const FloatPrefDescriptor*>(&d)) {
        EXPECT_EQ(f->RangeMin, c.RangeMin);
        EXPECT_EQ(f->RangeMax, c.RangeMax);
    }
    // AllPrefs is indexed directly with the enum value, so its order must follow the enum: a
    // preference inserted in one but not the other shifts the entries after it, and their rows
    // fail here.
    EXPECT_EQ(AllPrefs()[static_cast<int>(c.Member)], c.Member) << "a preference's value is its index";
}

// Default texts use the stored form: whole floats without a decimal point (200, 1), booleans with
// a capital letter. Uninitialized is an entry too, a Bool by type with an empty default text.
INSTANTIATE_TEST_SUITE_P(
    All, StoragePrefDescriptors,
    ::testing::Values(
        DescriptorCase{Pref::Uninitialized, "Uninitialized", PrefType::Bool, "DUMMY", "", 0, 0},
        DescriptorCase{Pref::SensitivityX, "SensitivityX", PrefType::Float, "Horizontal sensitivity", "200",
                       50, 400},
        DescriptorCase{Pref::SensitivityY, "SensitivityY", PrefType::Float, "Vertical sensitivity", "200", 50,
                       400},
        DescriptorCase{Pref::InvertX, "InvertX", PrefType::Bool, "Invert X", "False", 0, 0},
        DescriptorCase{Pref::InvertY, "InvertY", PrefType::Bool, "Invert Y", "False", 0, 0},
        DescriptorCase{Pref::SoundMasterMute, "SoundMasterMute", PrefType::Bool, "Mute audio", "False", 0, 0},
        DescriptorCase{Pref::SoundMasterVolume, "SoundMasterVolume", PrefType::Float, "Audio volume", "1", 0,
                       1},
        DescriptorCase{Pref::VibrationFeedback, "VibrationFeedback", PrefType::Bool, "Vibration feedback",
                       "True", 0, 0},
        DescriptorCase{Pref::VibrationEffects, "VibrationEffects", PrefType::Bool, "Vibration effects",
                       "True", 0, 0},
        DescriptorCase{Pref::GraphicsQuality, "GraphicsQuality", PrefType::Integer, "Graphics quality", "1",
                       0, 0},
        DescriptorCase{Pref::PauseOnFocusLoss, "PauseOnFocusLoss", PrefType::Bool,
                       "Pause when the window loses focus", "True", 0, 0},
        DescriptorCase{Pref::FrameRateCap, "FrameRateCap", PrefType::Integer, "Frame-rate cap", "1", 0, 0},
        DescriptorCase{Pref::Fullscreen, "Fullscreen", PrefType::Bool, "Fullscreen", "False", 0, 0}));

// Builds descriptors directly to cover what the table has no row for: a negative integer, a
// fractional float and the name of the Enum type.
TEST(StoragePrefDescriptorKinds, DefaultTextsOfEachKind) {
    EXPECT_EQ(IntPrefDescriptor("Stars", -3, -10, 10).DefaultStringValue(), "-3");
    EXPECT_EQ(FloatPrefDescriptor("Speed", 0.25f, 0, 1).DefaultStringValue(), "0.25");
    EXPECT_EQ(BoolPrefDescriptor("On", true).DefaultStringValue(), "True");
    EXPECT_EQ(DummyPrefDescriptor("Unused").UIName, "DUMMY");
    EXPECT_EQ(PrefTypeName(PrefType::Enum), "Enum");
}

class StorageSettings : public ::testing::Test {
protected:
    // Declared before the engine, so it is built first and destroyed last: the scene lives its
    // whole life with the temporary folder in place.
    DataFolder folder;
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();

    SettingsManager* AddManager() {
        return engine->ActiveScene().CreateObject("Settings")->AddComponent<SettingsManager>();
    }
    // A new run of the game: the store and the scene start from the file.
    void Restart() {
        // The old scene goes before the store is forgotten; otherwise something in it could load
        // the store again before the new run does. The folder stays, so whatever was saved is what
        // the new manager reads.
        engine.reset();
        UserData::ResetForTests();
        engine = std::make_unique<Engine>();
        AddManager();
    }
};

TEST_F(StorageSettings, FirstStartUsesTheDefaultsAndWritesNothing) {
    AddManager();
    EXPECT_EQ(SettingsManager::Get(Pref::SensitivityX).FloatValue(), 200);
    EXPECT_EQ(SettingsManager::Get(Pref::SensitivityY).FloatValue(), 200);
    EXPECT_FALSE(SettingsManager::Get(Pref::InvertX).BoolValue());
    EXPECT_FALSE(SettingsManager::Get(Pref::InvertY).BoolValue());
    EXPECT_FALSE(SettingsManager::Get(Pref::SoundMasterMute).BoolValue());
    EXPECT_EQ(SettingsManager::Get(Pref::SoundMasterVolume).FloatValue(), 1);
    EXPECT_TRUE(SettingsManager::Get(Pref::VibrationFeedback).BoolValue());
    EXPECT_TRUE(SettingsManager::Get(Pref::VibrationEffects).BoolValue());
    // The defaults come from the descriptors and are not copied into the store just by being read,
    // so a start without changes leaves neither a key nor a file.
    EXPECT_FALSE(UserData::HasKey("settings.SensitivityX"));
    EXPECT_FALSE(fs::exists(folder.File("player-data.json")));
}

TEST_F(StorageSettings, SavedValuesComeBackOnTheNextStart) {
    AddManager();
    SettingsManager::Get(Pref::SensitivityX).SetFloatValue(150);
    SettingsManager::Get(Pref::SoundMasterVolume).SetFloatValue(0.35f);
    SettingsManager::Get(Pref::InvertY).SetBoolValue(true);
    SettingsManager::Get(Pref::VibrationEffects).SetBoolValue(false);
    EXPECT_FALSE(UserData::HasKey("settings.SensitivityX")) << "changes stay in memory until a save";
    SettingsManager::Save();

    Json j = folder.ReadJson("player-data.json");
    EXPECT_EQ(j["settings.SensitivityX"], "150");
    // Never changed in this test: a save writes the current value of untouched preferences too,
    // here the default 200.
    EXPECT_EQ(j["settings.SensitivityY"], "200");
    EXPECT_EQ(j["settings.SoundMasterVolume"], "0.35");
    EXPECT_EQ(j["settings.InvertY"], "True");
    EXPECT_EQ(j["settings.VibrationEffects"], "False");
    EXPECT_FALSE(j.contains("settings.Uninitialized"));

    Restart();
    EXPECT_EQ(SettingsManager::Get(Pref::SensitivityX).FloatValue(), 150);
    // An exact comparison: 0.35 has no exact binary form, so the stored text must carry enough
    // digits to read back as the same float.
    EXPECT_EQ(SettingsManager::Get(Pref::SoundMasterVolume).FloatValue(), 0.35f);
    EXPECT_TRUE(SettingsManager::Get(Pref::InvertY).BoolValue());
    EXPECT_FALSE(SettingsManager::Get(Pref::VibrationEffects).BoolValue());
}

TEST_F(StorageSettings, GraphicsQualityReachesTheRendererOnLoadAndSave) {
    struct Case {
        const char* stored;
        GraphicsQuality quality;
        int mapPixels; // for the game's lowest shadow resolution, 512 texels
        bool soft;
    };
    // The map size is the 512 texels scaled by quality: half for Low (256), unchanged for Medium
    // (512), double for High (1024). The row without a stored text has to come first, since all
    // rows share one folder and the later ones leave a file in it. The stored 7 lies above High,
    // which is stored as 2, and is clamped to it.
    const Case cases[] = {{nullptr, GraphicsQuality::Medium, 512, false},
                          {"0", GraphicsQuality::Low, 256, false},
                          {"2", GraphicsQuality::High, 1024, true},
                          {"7", GraphicsQuality::High, 1024, true}}; // out of range: the nearest
    Shadows::SetResolution(ShadowResolution::Low);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "first start");
        if (c.stored)
            folder.Write("player-data.json",
                         std::string(R"({"dataVersion": 2, "settings.GraphicsQuality": ")") + c.stored +
                             "\"}");
        Restart();
        EXPECT_EQ(Shadows::Quality(), c.quality);
        EXPECT_EQ(Shadows::MapPixels(), c.mapPixels);
        EXPECT_EQ(Shadows::SoftEdges(), c.soft);
    }
    // The menu changes it and closes (saves): the renderer follows at once.
    SettingsManager::Get(Pref::GraphicsQuality).SetIntValue(0);
    SettingsManager::Save();
    EXPECT_EQ(Shadows::Quality(), GraphicsQuality::Low);
    EXPECT_EQ(folder.ReadJson("player-data.json")["settings.GraphicsQuality"], "0");
    // Shadows keeps its state outside this fixture's engine, so both settings are put to Medium
    // before the tests that follow.
    Shadows::SetQuality(GraphicsQuality::Medium);
    Shadows::SetResolution(ShadowResolution::Medium);
}

// Each stored text differs from its default (False for the inverts, True for the vibration, 200
// for the sensitivity), so a text that was ignored would show. 87.5 lies inside 50 to 400, so no
// clamping mixes in.
TEST_F(StorageSettings, StoredTextsAreReadLeniently) {
    folder.Write("player-data.json",
                 R"({"dataVersion": 2, "settings.InvertX": "true", "settings.InvertY": "TRUE",
        "settings.VibrationFeedback": "false", "settings.SensitivityY": "+87.5"})");
    AddManager();
    EXPECT_TRUE(SettingsManager::Get(Pref::InvertX).BoolValue());
    EXPECT_TRUE(SettingsManager::Get(Pref::InvertY).BoolValue());
    EXPECT_FALSE(SettingsManager::Get(Pref::VibrationFeedback).BoolValue());
    EXPECT_EQ(SettingsManager::Get(Pref::SensitivityY).FloatValue(), 87.5f);
}

// A text this game never writes: the default plays, the error names the file and key, and the text
// stays in the store until the player changes that preference.
TEST_F(StorageSettings, AnUnreadableStoredTextFallsBackToTheDefaultAndIsKept) {
    // Three ways to be unreadable: a word for a number, a word that is no boolean, and nan, which
    // many number parsers accept but which is refused here.
    folder.Write("player-data.json", R"({"dataVersion": 2, "settings.SensitivityX": "fast",
        "settings.InvertX": "yes", "settings.SoundMasterVolume": "nan"})");
    LogCapture log;
    AddManager();
    EXPECT_EQ(SettingsManager::Get(Pref::SensitivityX).FloatValue(), 200);
    EXPECT_FALSE(SettingsManager::Get(Pref::InvertX).BoolValue());
    EXPECT_EQ(SettingsManager::Get(Pref::SoundMasterVolume).FloatValue(), 1);
    EXPECT_EQ(log.Count(LogLevel::Error), 3);
    EXPECT_TRUE(
        log.ContainsPart("player-data.json: \"settings.SensitivityX\" holds \"fast\", which is not a Float"));

    // The preference now plays 200, yet the save must not write that over the text it could not
    // read, or the stored entry would be lost.
    SettingsManager::Save();
    EXPECT_EQ(folder.ReadJson("player-data.json")["settings.SensitivityX"], "fast");

    SettingsManager::Get(Pref::SensitivityX).SetFloatValue(120);
    SettingsManager::Save();
    EXPECT_EQ(folder.ReadJson("player-data.json")["settings.SensitivityX"], "120");
    EXPECT_EQ(folder.ReadJson("player-data.json")["settings.InvertX"], "yes");
}

// Numbers outside their range play at the nearest end, with a warning naming the file; the other
// preferences and the account's keys are read as stored, and the next save writes the clamped values.
TEST_F(StorageSettings, NumbersOutsideTheirRangeAreClampedAndNothingElseIsLost) {
    folder.Write("player-data.json", R"({"dataVersion": 2, "settings.SensitivityX": "9000",
        "settings.SensitivityY": "-3", "settings.SoundMasterVolume": "1.5", "settings.InvertX": "True",
        "settings.SoundMasterMute": "True", "account.dukats": 345, "score.highscore": 1200})");
    LogCapture log;
    AddManager();
    // 400 and 50 differ from the default 200, which tells clamping from falling back to the
    // default. For the volume both give 1, so there the warning count below makes the difference.
    struct Case {
        Pref Member;
        float Expected;
    } cases[] = {{Pref::SensitivityX, 400}, {Pref::SensitivityY, 50}, {Pref::SoundMasterVolume, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(SettingsManager::Get(c.Member).FloatValue(), c.Expected) << PrefName(c.Member);
    EXPECT_TRUE(SettingsManager::Get(Pref::InvertX).BoolValue());
    EXPECT_TRUE(SettingsManager::Get(Pref::SoundMasterMute).BoolValue());
    // One warning for each clamped number and no error: out of range is treated as a milder case
    // than unreadable.
    EXPECT_EQ(log.Count(LogLevel::Warning), 3);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_TRUE(log.ContainsPart(
        "player-data.json: \"settings.SensitivityX\" holds 9000, outside its range; using 400"));

    SettingsManager::Save();
    Json j = folder.ReadJson("player-data.json");
    EXPECT_EQ(j["settings.SensitivityX"], "400");
    EXPECT_EQ(j["settings.SensitivityY"], "50");
    EXPECT_EQ(j["settings.SoundMasterVolume"], "1");
    EXPECT_EQ(j["settings.InvertX"], "True");
    Restart();
    EXPECT_EQ(UserData::GetInt("account.dukats", 0), 345);
    EXPECT_EQ(UserData::GetInt("score.highscore", 0), 1200);
    EXPECT_EQ(SettingsManager::Get(Pref::SensitivityX).FloatValue(), 400);
}

// Access is a plain function pointer, which works because the lambdas in the table capture
// nothing. Message is the complete text of the exception, with the preference's own type first and
// the requested one second.
struct WrongTypeCase {
    const char* Name;
    Pref Member;
    void (*Access)(Value&);
    const char* Message;
    friend void PrintTo(const WrongTypeCase& c, std::ostream* os) { *os << c.Name; }
};

// Adds the parameter through WithParamInterface because StorageSettings already derives from Test;
// TestWithParam would bring in a second Test base.
class StorageSettingsWrongType : public StorageSettings,
                                 public ::testing::WithParamInterface<WrongTypeCase> {};

// Get runs outside the try block, so an error from looking up the preference cannot pass for the
// expected one. The catch is written out instead of using EXPECT_THROW because the message is
// checked as well.
TEST_P(StorageSettingsWrongType, IsAProgrammingError) {
    AddManager();
    Value& v = SettingsManager::Get(GetParam().Member);
    try {
        GetParam().Access(v);
        // Reached when Access threw nothing. FAIL records the failure and returns from the test,
        // so it does not end up in the catch below.
        FAIL() << "no error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), GetParam().Message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Accessors, StorageSettingsWrongType,
    ::testing::Values(WrongTypeCase{"BoolOfFloat", Pref::SensitivityX, [](Value& v) { (void)v.BoolValue(); },
                                    "Trying to access Float preference as Bool."},
                      WrongTypeCase{"SetIntOfFloat", Pref::SensitivityX, [](Value& v) { v.SetIntValue(3); },
                                    "Trying to access Float preference as Integer."},
                      WrongTypeCase{"FloatOfBool", Pref::InvertX, [](Value& v) { (void)v.FloatValue(); },
                                    "Trying to access Bool preference as Float."},
                      WrongTypeCase{"SetStringOfBool", Pref::VibrationEffects,
                                    [](Value& v) { v.SetStringValue("x"); },
                                    "Trying to access Bool preference as String."},
                      WrongTypeCase{"IntOfFloat", Pref::SoundMasterVolume,
                                    [](Value& v) { (void)v.IntValue(); },
                                    "Trying to access Float preference as Integer."}));

TEST_F(StorageSettings, PauseFocusLossAndQuitSaveButComingBackDoesNot) {
    AddManager();
    engine->RunFrames(1);
    SettingsManager::Get(Pref::InvertX).SetBoolValue(true);
    // Created after the first frame, so writes made while starting up are not counted.
    SaveCounter saves;

    engine->SetApplicationPaused(false);
    engine->SetApplicationFocused(true);
    EXPECT_EQ(saves.Count(), 0);
    engine->SetApplicationPaused(true);
    EXPECT_EQ(saves.Count(), 1);
    EXPECT_EQ(folder.ReadJson("player-data.json")["settings.InvertX"], "True");
    // Nothing has changed since the pause, yet losing focus writes again, and so does quitting:
    // these saves do not depend on a change.
    engine->SetApplicationFocused(false);
    EXPECT_EQ(saves.Count(), 2);
    engine->Quit();
    EXPECT_EQ(saves.Count(), 3);
}

TEST_F(StorageSettings, TheManagerIsFoundInTheSceneWhenFirstAsked) {
    engine->ActiveScene().BeginBatch(); // as a scene file loads: no hooks yet
    SettingsManager* m = AddManager();
    // With the hooks still held back, the manager cannot have announced itself through them, so
    // Instance has to find it by searching the scene.
    EXPECT_EQ(&SettingsManager::Instance(), m);
    EXPECT_EQ(SettingsManager::Get(Pref::SensitivityY).FloatValue(), 200);
    engine->ActiveScene().EndBatch();
    EXPECT_EQ(&SettingsManager::Instance(), m);
}

TEST_F(StorageSettings, WithoutAManagerInTheSceneAskingIsAnError) {
    EXPECT_THROW(SettingsManager::Get(Pref::InvertX), std::logic_error);
    SettingsManager* m = AddManager();
    // Save has to notice that the object is gone; a pointer kept from the manager's start would
    // dangle here.
    engine->ActiveScene().DestroyImmediate(m->gameObject());
    EXPECT_THROW(SettingsManager::Save(), std::logic_error) << "a destroyed manager is not used again";
}

} // namespace
