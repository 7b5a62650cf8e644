// The player account: loading, defaults, when it saves, and the one-account rule.
#include "StorageTestSupport.h"

#include "Platform/Engine.h"
#include "Platform/Log.h"
#include "Platform/Scene.h"
#include "Storage/AccountManager.h"
#include "Storage/UserData.h"

#include <gtest/gtest.h>

#include <climits>

using namespace StorageTest;

namespace {

// Drives the player account through its static accessors and checks the outcome twice over, in
// memory and in the JSON file it writes. Each test gets its own data folder and engine, and the
// account comes into being on the first access, so a test that needs stored data writes the file
// before touching AccountManager. Tests about pausing, focus or saving call StartAccount first, so
// that the account has already run a frame. SaveCounter and LogCapture notice only what happens
// while they exist, so where they are created decides what is counted.
class StorageAccount : public ::testing::Test {
protected:
    DataFolder folder; // declared first: the engine's account saves into it when destroyed
    Engine engine;

    Json SavedFile() const { return folder.ReadJson("player-data.json"); }
    // Makes the account and lets it meet its first frame (hooks such as pause reach started ones).
    void StartAccount() {
        AccountManager::Instance();
        engine.RunFrames(1);
    }
};

TEST_F(StorageAccount, WithNoStoredDataEverythingIsAtItsDefault) {
    // Created before the first accessor, because that call loads the account and writes the log
    // lines counted below.
    LogCapture log;
    EXPECT_EQ(AccountManager::Dukats(), 0);
    for (int id = 0; id < 3; ++id)
        EXPECT_EQ(AccountManager::GetBallCount(id), 0) << id;
    EXPECT_EQ(AccountManager::HighScore(), 0);
    EXPECT_EQ(AccountManager::LatestStage(), 0);
    EXPECT_TRUE(AccountManager::FirstRun());
    // One line for the Dukats and one for each of the three ball types; high score, stage and
    // first run are loaded without a line.
    EXPECT_EQ(log.Lines().size(), 4u);
    EXPECT_TRUE(log.Contains("ACCOUNT: Dukats = 0"));
    EXPECT_TRUE(log.Contains("ACCOUNT: Balls[2] = 0"));
    EXPECT_FALSE(fs::exists(folder.File("player-data.json"))) << "loading writes nothing";
}

TEST_F(StorageAccount, LoadsTheStoredAccountOnceAndLogsIt) {
    // Every value differs from the others and from its default, so a field read from the wrong
    // key, or not read at all, fails its check.
    folder.Write("player-data.json", R"({"dataVersion": 2, "account.dukats": 75, "score.highscore": 900,
        "score.stage": 6, "account.firstRun": 0, "account.balls_0": 1, "account.balls_1": 4, "account.balls_2": 9})");
    LogCapture log;
    EXPECT_EQ(AccountManager::Dukats(), 75);
    EXPECT_EQ(AccountManager::HighScore(), 900);
    EXPECT_EQ(AccountManager::LatestStage(), 6);
    EXPECT_FALSE(AccountManager::FirstRun());
    EXPECT_EQ(AccountManager::GetBallCount(1), 4);
    EXPECT_EQ(AccountManager::GetBallCount(2), 9);
    EXPECT_EQ(log.Lines().size(), 4u) << "the account loads and logs once";
    EXPECT_TRUE(log.Contains("ACCOUNT: Dukats = 75"));
    EXPECT_TRUE(log.Contains("ACCOUNT: Balls[0] = 1"));
    EXPECT_TRUE(log.Contains("ACCOUNT: Balls[1] = 4"));
    EXPECT_TRUE(log.Contains("ACCOUNT: Balls[2] = 9"));
}

// Member is a piece of JSON spliced in behind dataVersion. It brings its own leading comma, so the
// empty string leaves a valid document without the key.
struct FirstRunCase {
    const char* Name;
    const char* Member;
    bool FirstRun;
    // GoogleTest finds this by argument lookup and prints the case's name instead of the struct's
    // raw bytes.
    friend void PrintTo(const FirstRunCase& c, std::ostream* os) { *os << c.Name; }
};

class StorageAccountFirstRun : public StorageAccount, public ::testing::WithParamInterface<FirstRunCase> {};

TEST_P(StorageAccountFirstRun, AnyNonZeroStoredValueIsTrue) {
    // For the case "Zero" this writes {"dataVersion": 2, "account.firstRun": 0}.
    folder.Write("player-data.json", std::string(R"({"dataVersion": 2)") + GetParam().Member + "}");
    EXPECT_EQ(AccountManager::FirstRun(), GetParam().FirstRun);
}

// Seven tells "not 0" apart from "equal to 1", and Absent shows that a missing key counts as a
// first run.
INSTANTIATE_TEST_SUITE_P(Values, StorageAccountFirstRun,
                         ::testing::Values(FirstRunCase{"Absent", "", true},
                                           FirstRunCase{"One", R"(, "account.firstRun": 1)", true},
                                           FirstRunCase{"Zero", R"(, "account.firstRun": 0)", false},
                                           FirstRunCase{"Seven", R"(, "account.firstRun": 7)", true}));

TEST_F(StorageAccount, InstanceCreatesAnAccountObjectOnlyWhenTheSceneHasNone) {
    AccountManager& created = AccountManager::Instance();
    EXPECT_EQ(created.gameObject()->Name(), "AccountManager");
    EXPECT_EQ(&AccountManager::Instance(), &created);
    // Still one object after two calls: the second call found the first account instead of
    // creating another.
    EXPECT_EQ(engine.ActiveScene().ObjectCount(), 1);
}

TEST_F(StorageAccount, InstanceIsTheAccountPlacedInTheScene) {
    // The account is placed before any static access; an earlier access would have created one,
    // and this would then be the second.
    GameObject* placed = engine.ActiveScene().CreateObject("Account");
    AccountManager* account = placed->AddComponent<AccountManager>();
    EXPECT_EQ(&AccountManager::Instance(), account);
    EXPECT_EQ(engine.ActiveScene().ObjectCount(), 1);
}

TEST_F(StorageAccount, ChangesOfItsOwnAreSavedAtOnce) {
    StartAccount();
    AccountManager::SetDukats(120);
    EXPECT_EQ(SavedFile()["account.dukats"], 120);
    EXPECT_TRUE(AccountManager::Pay(20));
    EXPECT_EQ(SavedFile()["account.dukats"], 100);
    AccountManager::SetFirstRun(false);
    EXPECT_EQ(SavedFile()["account.firstRun"], 0);

    // A save writes the whole account, so keys whose values were never changed here, such as the
    // ball counts, must be in the file too.
    Json j = SavedFile();
    for (const char* key : {"dataVersion", "account.dukats", "score.highscore", "score.stage",
                            "account.firstRun", "account.balls_0", "account.balls_1", "account.balls_2"})
        EXPECT_TRUE(j.contains(key)) << key;
}

TEST_F(StorageAccount, PayingMoreThanTheBalanceChangesNothing) {
    StartAccount();
    AccountManager::SetDukats(50);
    // Counting starts after SetDukats, whose own save would otherwise be included.
    SaveCounter saves;
    EXPECT_TRUE(AccountManager::CanAfford(50));
    EXPECT_FALSE(AccountManager::CanAfford(51));
    EXPECT_FALSE(AccountManager::Pay(51));
    EXPECT_EQ(AccountManager::Dukats(), 50);
    EXPECT_EQ(saves.Count(), 0);
    EXPECT_TRUE(AccountManager::Pay(50));
    EXPECT_EQ(AccountManager::Dukats(), 0);
    EXPECT_EQ(saves.Count(), 1);
}

// A price below 0 is a content fault: paying it would hand out Dukats (INT_MIN would give INT_MAX).
TEST_F(StorageAccount, APriceBelowZeroIsRefusedAndChangesNothing) {
    StartAccount();
    // The balance sits 3 below the int limit, so subtracting -10 would already overflow; the price
    // has to be refused before any arithmetic.
    AccountManager::SetDukats(INT_MAX - 3);
    for (int price : {-10, INT_MIN}) {
        EXPECT_FALSE(AccountManager::Pay(price)) << price;
        EXPECT_EQ(AccountManager::Dukats(), INT_MAX - 3) << price;
    }
}

// High score and stage share one rule: only a strictly better value is stored, and only then saved.
struct RecordCase {
    const char* Name;
    // Pointers to AccountManager's static functions, so one test body serves both records; Key is
    // the entry the value has in the file.
    bool (*Check)(int);
    int (*Read)();
    const char* Key;
    friend void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.Name; }
};

class StorageAccountRecord : public StorageAccount, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(StorageAccountRecord, OnlyABetterValueIsStoredAndSaved) {
    const RecordCase& c = GetParam();
    StartAccount();
    SaveCounter saves;
    // The new account starts at 0, so 10 is an improvement and causes the one save counted here.
    EXPECT_TRUE(c.Check(10));
    EXPECT_EQ(c.Read(), 10);
    EXPECT_EQ(saves.Count(), 1);
    EXPECT_EQ(SavedFile()[c.Key], 10);

    EXPECT_FALSE(c.Check(10)) << "equal is not better";
    EXPECT_FALSE(c.Check(3));
    EXPECT_EQ(c.Read(), 10);
    EXPECT_EQ(saves.Count(), 1) << "no save without a change";
}

INSTANTIATE_TEST_SUITE_P(Records, StorageAccountRecord,
                         ::testing::Values(RecordCase{"HighScore", AccountManager::CheckHighScore,
                                                      AccountManager::HighScore, "score.highscore"},
                                           RecordCase{"Stage", AccountManager::CheckStage,
                                                      AccountManager::LatestStage, "score.stage"}));

TEST_F(StorageAccount, BallIdsOutsideTheThreeTypesAreIgnored) {
    // The first id past the end, one below the start and one far outside.
    for (int id : {3, -1, 100}) {
        AccountManager::SetBallCount(id, 5);
        EXPECT_EQ(AccountManager::GetBallCount(id), 0) << id;
    }
    // Makes sure that no refused 5 landed in one of the valid slots instead.
    for (int id = 0; id < 3; ++id)
        EXPECT_EQ(AccountManager::GetBallCount(id), 0) << id;
}

TEST_F(StorageAccount, BallCountsWaitForTheNextSaveAndPauseSavesThem) {
    StartAccount();
    SaveCounter saves;
    AccountManager::SetBallCount(1, 7);
    EXPECT_EQ(AccountManager::GetBallCount(1), 7);
    EXPECT_EQ(saves.Count(), 0);

    engine.SetApplicationPaused(false); // coming back writes nothing
    engine.SetApplicationFocused(true);
    EXPECT_EQ(saves.Count(), 0);

    // The 7 was only in memory until now, so the one save counted and the value in the file both
    // come from the pause.
    engine.SetApplicationPaused(true);
    EXPECT_EQ(saves.Count(), 1);
    EXPECT_EQ(SavedFile()["account.balls_1"], 7);
}

TEST_F(StorageAccount, LosingFocusSaves) {
    StartAccount();
    AccountManager::SetBallCount(2, 3);
    // Losing focus has to save without a pause; nothing earlier in this test would have put the 3
    // on disk.
    engine.SetApplicationFocused(false);
    EXPECT_EQ(SavedFile()["account.balls_2"], 3);
}

TEST_F(StorageAccount, ASecondAccountRemovesItselfWithoutTouchingTheStore) {
    folder.Write("player-data.json", R"({"dataVersion": 2, "account.dukats": 75})");
    StartAccount();
    AccountManager& first = AccountManager::Instance();
    // This unsaved 7 is the witness: a second account that reloaded the store or took over would
    // lose it.
    AccountManager::SetBallCount(1, 7); // in memory only

    SaveCounter saves;
    LogCapture log;
    GameObject* extra = engine.ActiveScene().CreateObject("StorageAccount 2");
    AccountManager* second = extra->AddComponent<AccountManager>();
    // The component counts as dead as soon as AddComponent returns, while its object is looked for
    // only after the next frame.
    EXPECT_FALSE(second->IsAlive());
    engine.RunFrames(1);

    EXPECT_EQ(engine.ActiveScene().Find("StorageAccount 2"), nullptr);
    EXPECT_EQ(&AccountManager::Instance(), &first);
    EXPECT_EQ(AccountManager::Dukats(), 75);
    EXPECT_EQ(AccountManager::GetBallCount(1), 7);
    EXPECT_EQ(saves.Count(), 0) << "the second account must not save its empty fields";
    EXPECT_FALSE(log.ContainsPart("ACCOUNT:")) << "a second account never loads";
}

TEST_F(StorageAccount, UnloadingTheSceneSavesAndTheNextAccessLoadsAgain) {
    // The loader adds nothing, so the next scene starts without an account and Instance has to
    // make one there.
    engine.SetSceneLoader([](Scene&, const std::string&) {});
    StartAccount();
    AccountManager::SetDukats(40);
    // Unlike the Dukats, which are saved when set, this count is still unsaved when the scene
    // goes, so only the save on destruction can bring the 6 to disk.
    AccountManager::SetBallCount(2, 6);

    engine.LoadSceneNow("Next");
    EXPECT_EQ(SavedFile()["account.balls_2"], 6) << "the account saved as it was destroyed";

    UserData::ResetForTests(); // and even from the file alone:
    LogCapture log;
    AccountManager& next = AccountManager::Instance();
    EXPECT_EQ(next.gameObject()->GetScene(), &engine.ActiveScene());
    EXPECT_EQ(AccountManager::Dukats(), 40);
    EXPECT_EQ(AccountManager::GetBallCount(2), 6);
    EXPECT_TRUE(log.Contains("ACCOUNT: Dukats = 40"));
}

} // namespace
