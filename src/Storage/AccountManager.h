#pragma once
// The player's account: Dukats, the stored ball stock, the best survival score and stage, and the
// first-run flag. One per process at a time, reached through the static operations; it loads from
// the store on first use and writes back after each of its own changes and whenever the app is
// paused, loses focus or the account object goes away.
#include "Platform/Component.h"

#include <array>

class AccountManager : public Component {
public:
    static constexpr int BallTypeCount = 3;

    // Holds the account's saves while one trade is made (Dukats paid for a ball, for a continue)
    // and saves once when the last one held ends: no file ever holds half of a trade. Nests.
    class Change {
    public:
        Change();
        ~Change();
        Change(const Change&) = delete;
        Change& operator=(const Change&) = delete;
    };

    // The account in use: the stored one, else the first in the scene, else a new object
    // "AccountManager" in the active scene.
    static AccountManager& Instance();

    static int Dukats();
    static void SetDukats(int value); // saves
    static bool CanAfford(int price);
    // False, and nothing changes, when the balance is short or the price is below 0 (content that
    // would hand out Dukats); else pays and saves (inside a Change: when the change ends).
    static bool Pay(int price);
    // 0 for ids outside 0..2.
    static int GetBallCount(int id);
    // Ignored for ids outside 0..2. Does not save: the count reaches the store with the next save.
    static void SetBallCount(int id, int count);
    // True (and saved) only for a strictly better value.
    static bool CheckHighScore(int currentScore);
    static bool CheckStage(int currentStage);
    static int HighScore();
    static int LatestStage();
    static bool FirstRun();
    static void SetFirstRun(bool value); // saves

    // Writes every field to its key, then the store to its medium; inside a Change, when it ends.
    void Save();
    void CheckInit();

    void Awake() override;
    void OnDestroy() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;

private:
    void PullData();
    void Write();
    bool IsInstance() const;

    bool initDone = false;
    bool firstRun = true;
    int dukats = 0;
    std::array<int, BallTypeCount> specialBalls{0, 0, 0};
    int highestScore = 0;
    int latestStage = 0;
};
