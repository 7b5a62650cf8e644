// The key-value store: first start, the data version rule, typed values and the two providers.
#include "StorageTestSupport.h"

#include "Platform/Log.h"
#include "Storage/JSONFileStorageProvider.h"
#include "Storage/PlatformPrefsProvider.h"
#include "Storage/UserData.h"

#include <gtest/gtest.h>

#include <climits>

using namespace StorageTest;

namespace {

// The member is built before each test body and destroyed after it, so every test starts with an
// empty folder and no loaded store. The parameterised suites below inherit it.
class StorageProviders : public ::testing::Test {
protected:
    DataFolder folder;
};

TEST_F(StorageProviders, FirstStartHoldsOnlyTheDataVersionUntilTheFirstSave) {
    // The first UserData call loads the store. With no file present, the version comes from
    // memory; the default of -1 would show if it had not been set.
    EXPECT_EQ(UserData::GetInt("dataVersion", -1), 2);
    EXPECT_FALSE(UserData::HasKey("account.dukats"));
    EXPECT_FALSE(fs::exists(folder.File("player-data.json"))) << "loading must not write";

    ASSERT_TRUE(UserData::Save());
    EXPECT_EQ(folder.ReadJson("player-data.json"), Json::parse(R"({"dataVersion": 2})"));
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"player-data.json"});
}

TEST_F(StorageProviders, ReadsAFileOfTheCurrentVersionAsItIs) {
    folder.Write("player-data.json",
                 R"({"dataVersion": 2, "account.dukats": 40, "settings.InvertX": "True"})");
    EXPECT_EQ(UserData::GetInt("account.dukats", 0), 40);
    EXPECT_EQ(UserData::GetString("settings.InvertX", ""), "True");
    ASSERT_TRUE(UserData::Save());
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"player-data.json"})
        << "nothing to keep for version 2";
}

TEST_F(StorageProviders, AFileReadsBackInItsOwnOrderAndFormWhateverItHolds) {
    // Keys out of alphabetical order, nested values of every kind, and a key given twice (its first
    // place, its last value, as a JSON parser reads it).
    folder.Write("player-data.json",
                 R"({"dataVersion": 2, "zeta": 1, "alpha": {"b": [1, 2.5, "x", null], "a": {}},
        "mid": [], "zeta": 3, "text": "caf\u00e9"})");
    EXPECT_EQ(UserData::GetInt("zeta", 0), 3);
    ASSERT_TRUE(UserData::Save());
    EXPECT_EQ(*folder.Read("player-data.json"), R"({
  "dataVersion": 2,
  "zeta": 3,
  "alpha": {
    "a": {},
    "b": [
      1,
      2.5,
      "x",
      null
    ]
  },
  "mid": [],
  "text": "café"
})");
}

// A file of another version is wiped as the version rule says, but its exact bytes are kept under a
// name that says which version it was, written just before the first save replaces the file.
struct OldVersionCase {
    const char* Name;
    const char* Text;
    // The name expected for the copy of Text, which must match it byte for byte.
    const char* KeptAs;
    // GoogleTest finds this by argument-dependent lookup and prints the short name for a failing
    // case.
    friend void PrintTo(const OldVersionCase& c, std::ostream* os) { *os << c.Name; }
};

class StorageOldVersion : public StorageProviders, public ::testing::WithParamInterface<OldVersionCase> {};

TEST_P(StorageOldVersion, IsWipedAndKeptBeforeTheFirstSave) {
    const OldVersionCase& c = GetParam();
    folder.Write("player-data.json", c.Text);
    // The capture must exist before the first UserData call, because loading is what logs the
    // version message.
    LogCapture log;

    EXPECT_EQ(UserData::GetInt("account.dukats", 0), 0) << "every key of the old store reads as its default";
    EXPECT_EQ(UserData::GetInt("dataVersion", -1), 2);
    EXPECT_EQ(folder.Read("player-data.json"), std::string(c.Text)) << "loading writes nothing";
    EXPECT_TRUE(log.ContainsPart("player-data.json was written under data version"));

    UserData::SetInt("account.dukats", 5);
    ASSERT_TRUE(UserData::Save());
    EXPECT_EQ(folder.Read(c.KeptAs), std::string(c.Text));
    // Nothing of the old store leaks into the new one. In case One both 900 and the high score of
    // 12 are gone, and only the version and the new 5 are written.
    EXPECT_EQ(folder.ReadJson("player-data.json"), Json::parse(R"({"dataVersion": 2, "account.dukats": 5})"));
    EXPECT_TRUE(log.ContainsPart(std::string("as ") + folder.File(c.KeptAs).string()));

    // Kept once: later saves only replace player-data.json.
    ASSERT_TRUE(UserData::Save());
    // Names() sorts, and "player-data.j" comes before "player-data.v", so the live file is first
    // in every case. A second copy would show up here as an extra name.
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"player-data.json", c.KeptAs}));
}

// The copy's suffix comes from the stored version: 1 gives v1 and 3 gives v3, so a newer file is
// wiped like an older one. The text "1" still counts as version 1, while an absent version or the
// text "two" gives vnone.
INSTANTIATE_TEST_SUITE_P(
    Versions, StorageOldVersion,
    ::testing::Values(
        OldVersionCase{"One", R"({"dataVersion": 1, "account.dukats": 900, "score.highscore": 12})",
                       "player-data.v1.json"},
        OldVersionCase{"Newer", R"({"dataVersion": 3, "account.dukats": 900})", "player-data.v3.json"},
        OldVersionCase{"Absent", R"({"account.dukats": 900})", "player-data.vnone.json"},
        OldVersionCase{"NotANumber", R"({"dataVersion": "two", "account.dukats": 900})",
                       "player-data.vnone.json"},
        OldVersionCase{"Text", R"({"dataVersion": "1", "account.dukats": 900})", "player-data.v1.json"}));

TEST_F(StorageProviders, KeepingAnOldVersionNeverReplacesAnEarlierKeptFile) {
    folder.Write("player-data.v1.json", "first upgrade");
    folder.Write("player-data.v1.json.1", "second upgrade");
    folder.Write("player-data.json", R"({"dataVersion": 1, "account.dukats": 3})");
    // Save is the first UserData call here, so it loads the old file, keeps it and replaces it in
    // one go. The plain name and ".1" are taken, so the copy goes to ".2".
    ASSERT_TRUE(UserData::Save());
    EXPECT_EQ(folder.Read("player-data.v1.json"), "first upgrade");
    EXPECT_EQ(folder.Read("player-data.v1.json.1"), "second upgrade");
    EXPECT_EQ(folder.Read("player-data.v1.json.2"), R"({"dataVersion": 1, "account.dukats": 3})");
}

TEST_F(StorageProviders, AnOldVersionThatCannotBeKeptIsNotReplaced) {
    const std::string old = R"({"dataVersion": 1, "account.dukats": 900})";
    folder.Write("player-data.json", old);
    UserData::SetInt("account.dukats", 5);
    // Only the copy fails; player-data.json itself could still be written. The refusal below
    // therefore comes from the failed copy and not from the main write.
    Files::SetWriteFault([](const fs::path& p) { return p.filename() == "player-data.v1.json"; });
    LogCapture log;

    EXPECT_FALSE(UserData::Save());
    EXPECT_EQ(folder.Read("player-data.json"), old);
    EXPECT_TRUE(log.ContainsPart("could not be kept as " + folder.File("player-data.v1.json").string()));
    // A failed save leaves the values in memory, so the later retry still has the 5 to write.
    EXPECT_EQ(UserData::GetInt("account.dukats", 0), 5);

    Files::SetWriteFault(nullptr);
    // The old bytes are still waiting to be kept after the failure, so this save writes the copy
    // first and then the new store.
    ASSERT_TRUE(UserData::Save());
    EXPECT_EQ(folder.Read("player-data.v1.json"), old);
    EXPECT_EQ(folder.ReadJson("player-data.json")["account.dukats"], 5);
}

TEST_F(StorageProviders, ClearedDataReloadsWithoutAnythingToKeep) {
    UserData::SetInt("account.dukats", 5);
    ASSERT_TRUE(UserData::ClearAllData());
    // Clearing removes the version too, which is why the file saved next is a bare "{}".
    EXPECT_FALSE(UserData::HasKey("dataVersion"));
    ASSERT_TRUE(UserData::Save());
    EXPECT_EQ(folder.Read("player-data.json"), "{}");

    // Dropping the loaded store makes the next call read "{}" from disk. It has no version, yet
    // unlike the Absent case above it must not produce a vnone copy.
    UserData::ResetForTests();
    EXPECT_EQ(UserData::GetInt("dataVersion", -1), 2);
    ASSERT_TRUE(UserData::Save());
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"player-data.json"})
        << "an empty store holds nothing to keep";
}

// Zero and the empty string are stored values like any others. The defaults differ from them, so a
// store that took them for absent would return 7 or "seven".
TEST_F(StorageProviders, DefaultsOnlyForAbsentKeys) {
    UserData::SetInt("i", 0);
    UserData::SetFloat("f", 0);
    UserData::SetString("s", "");
    EXPECT_EQ(UserData::GetInt("i", 7), 0);
    EXPECT_EQ(UserData::GetFloat("f", 7), 0.0f);
    EXPECT_EQ(UserData::GetString("s", "seven"), "");
    EXPECT_EQ(UserData::GetInt("absent", 7), 7);
    EXPECT_EQ(UserData::GetFloat("absent", 7.5f), 7.5f);
    EXPECT_EQ(UserData::GetString("absent", "seven"), "seven");
}

TEST_F(StorageProviders, WritesTypedMembersInTheOrderKeysWereFirstAdded) {
    UserData::SetInt("b.int", 3);
    UserData::SetFloat("a.float", 0.1f);
    UserData::SetString("c.text", "x\"y");
    UserData::SetInt("b.int", 4); // replacing keeps the member's place
    ASSERT_TRUE(UserData::Save());

    Json j = folder.ReadJson("player-data.json");
    std::vector<std::string> keys;
    for (auto& [k, v] : j.items())
        keys.push_back(k);
    // The version leads because loading puts it in before the first Set call adds its key.
    EXPECT_EQ(keys, (std::vector<std::string>{"dataVersion", "b.int", "a.float", "c.text"}));
    EXPECT_TRUE(j["b.int"].is_number_integer());
    EXPECT_EQ(j["b.int"], 4);
    EXPECT_TRUE(j["a.float"].is_number_float());
    // Widened to double, 0.1f would print as 0.10000000149011612. The comma in the search text
    // rules that out; it is there because c.text follows a.float.
    EXPECT_NE(folder.Read("player-data.json")->find("0.1,"), std::string::npos) << "floats are written short";
    EXPECT_EQ(j["c.text"], "x\"y");

    // Forces a read from the file, so the short form has to give back exactly the same float.
    UserData::ResetForTests();
    EXPECT_EQ(UserData::GetFloat("a.float", 0), 0.1f);
    EXPECT_EQ(UserData::GetString("c.text", ""), "x\"y");
}

TEST_F(StorageProviders, TextThatIsNotUtf8DoesNotStopSaving) {
    UserData::SetInt("account.dukats", 8);
    // The byte 0xff never occurs in valid UTF-8, and the JSON library's default dump throws on it.
    UserData::SetString("name", "bad \xff byte");
    LogCapture log;
    ASSERT_TRUE(UserData::Save());
    EXPECT_TRUE(log.ContainsPart("not valid UTF-8"));
    Json j = folder.ReadJson("player-data.json");
    EXPECT_EQ(j["account.dukats"], 8);
    // The bad byte becomes U+FFFD, whose UTF-8 bytes are ef bf bd, and the text around it stays.
    EXPECT_EQ(j["name"], "bad \xef\xbf\xbd byte");
}

TEST_F(StorageProviders, ClearKeyInTheFileStoreTellsWhetherTheKeyWasThere) {
    UserData::SetInt("k", 1);
    EXPECT_TRUE(UserData::ClearKey("k"));
    EXPECT_FALSE(UserData::HasKey("k"));
    EXPECT_FALSE(UserData::ClearKey("k"));
    EXPECT_FALSE(UserData::ClearKey("never"));
}

// What a hand-edited file yields when a key holds another JSON type than the one asked for.
struct ConversionCase {
    const char* Name;
    const char* Value;
    // Expected results; -5 here and in AsFloat, or "default" in AsText, means the value could not
    // be converted and the caller's default came back.
    int AsInt;
    float AsFloat;
    const char* AsText;
    friend void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.Name; }
};

class StorageConversion : public StorageProviders, public ::testing::WithParamInterface<ConversionCase> {};

TEST_P(StorageConversion, ReadsAnyJsonValueAsTheAskedType) {
    const ConversionCase& c = GetParam();
    // Value is pasted in as raw JSON, so the text cases carry their own quotes.
    folder.Write("player-data.json", std::string(R"({"dataVersion": 2, "k": )") + c.Value + "}");
    EXPECT_EQ(UserData::GetInt("k", -5), c.AsInt);
    EXPECT_FLOAT_EQ(UserData::GetFloat("k", -5), c.AsFloat);
    EXPECT_EQ(UserData::GetString("k", "default"), c.AsText);
}

// Fractions are cut toward zero: 3.75 gives 3 and -3.75 gives -3. Numbers beyond int stop at its
// limits, so 1e12 reads as INT_MAX. Text must convert as a whole: "2.5" is a float but no int, and
// "12abc" is neither. Null and arrays give the default even when asked for as text.
INSTANTIATE_TEST_SUITE_P(
    Values, StorageConversion,
    ::testing::Values(ConversionCase{"Integer", "12", 12, 12, "12"},
                      ConversionCase{"Fraction", "3.75", 3, 3.75f, "3.75"},
                      ConversionCase{"NegativeFraction", "-3.75", -3, -3.75f, "-3.75"},
                      ConversionCase{"IntegerText", "\"42\"", 42, 42, "42"},
                      ConversionCase{"FractionText", "\"2.5\"", -5, 2.5f, "2.5"},
                      ConversionCase{"NotANumberText", "\"12abc\"", -5, -5, "12abc"},
                      ConversionCase{"Boolean", "true", 1, 1, "true"},
                      ConversionCase{"TooLarge", "1e12", INT_MAX, 1e12f, "1000000000000.0"},
                      ConversionCase{"TooSmall", "-99999999999", INT_MIN, -99999999999.0f, "-99999999999"},
                      ConversionCase{"Null", "null", -5, -5, "default"},
                      ConversionCase{"Array", "[1]", -5, -5, "default"}));

TEST_F(StorageProviders, APathInTheFolderGivesItsOwnStore) {
    fs::path other = folder.Path() / "other";
    fs::create_directories(other);
    // A provider made directly with a path is independent of the store behind UserData, so nothing
    // may appear in the outer folder.
    JSONFileStorageProvider store(other);
    EXPECT_EQ(store.Path(), other / "player-data.json");
    store.SetInt("x", 1);
    ASSERT_TRUE(store.Save());
    EXPECT_FALSE(fs::exists(folder.File("player-data.json")));
    EXPECT_TRUE(fs::exists(other / "player-data.json"));
}

// ---- the preferences-store provider ----

TEST_F(StorageProviders, PrefsProviderWipesAnotherVersion) {
    // The old values must be in Prefs before the provider is made, since it applies the version
    // rule to what it finds there.
    Prefs::SetInt("dataVersion", 1);
    Prefs::SetInt("account.dukats", 900);
    PlatformPrefsProvider store;
    EXPECT_FALSE(store.HasKey("account.dukats"));
    EXPECT_EQ(store.GetInt("dataVersion", -1), 2);

    store.SetInt("account.dukats", 9);
    // No Save comes in between: both providers work on the same Prefs values, so the second one
    // sees the 9 at once. Had it wiped the store again, this would read 0.
    PlatformPrefsProvider again;
    EXPECT_EQ(again.GetInt("account.dukats", 0), 9) << "a store of version 2 is kept";
}

TEST_F(StorageProviders, PrefsProviderRoundTripAndClear) {
    PlatformPrefsProvider store;
    store.SetInt("i", 0);
    store.SetFloat("f", 2.5f);
    store.SetString("s", "text");
    EXPECT_EQ(store.GetInt("i", 7), 0);
    EXPECT_EQ(store.GetFloat("f", 0), 2.5f);
    EXPECT_EQ(store.GetString("s", ""), "text");
    EXPECT_EQ(store.GetString("absent", "d"), "d");

    EXPECT_TRUE(store.ClearKey("i"));
    EXPECT_FALSE(store.HasKey("i"));
    // The file store returns false for a key that was never set; callers cannot rely on that with
    // this provider.
    EXPECT_TRUE(store.ClearKey("never")) << "the preferences store cannot tell";

    ASSERT_TRUE(store.Save());
    // Reload drops the values in memory and reads the file again, so the text is found only if
    // Save wrote it. The same provider object sees the reloaded values.
    Prefs::Reload();
    EXPECT_EQ(store.GetString("s", ""), "text") << "saved to the preferences file";

    EXPECT_TRUE(store.ClearAllData());
    EXPECT_FALSE(store.HasKey("s"));
    EXPECT_FALSE(store.HasKey("dataVersion"));
}

TEST_F(StorageProviders, PrefsProviderReportsAFailedSave) {
    PlatformPrefsProvider store;
    store.SetInt("i", 3);
    // Every write fails from here on; the fixture's destructor removes the fault.
    Files::SetWriteFault([](const fs::path&) { return true; });
    LogCapture log;
    EXPECT_FALSE(store.Save());
    EXPECT_TRUE(log.ContainsPart("Could not save preferences"));
    // As with the file store, a failed save does not lose the value in memory.
    EXPECT_EQ(store.GetInt("i", 0), 3);
}

} // namespace
