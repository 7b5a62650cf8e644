#include "Storage/AccountManager.h"

#include "Platform/ComponentRegistry.h"
#include "Platform/Engine.h"
#include "Platform/Log.h"
#include "Platform/Scene.h"
#include "Storage/SaveFailures.h"
#include "Storage/UserData.h"

#include <algorithm>
#include <climits>
#include <string>

KR_COMPONENT(AccountManager);

namespace {
// A handle, so an account destroyed with its scene is never used again.
Handle<AccountManager> instance;

// Changes being made, and whether a save was asked for during them.
int changesOpen = 0;
bool saveHeld = false;

std::string BallKey(int id) {
    return "account.balls_" + std::to_string(id);
}
} // namespace

AccountManager::Change::Change() {
    ++changesOpen;
}

AccountManager::Change::~Change() {
    if (--changesOpen > 0 || !saveHeld) return;
    saveHeld = false;
    if (instance) instance->Save();
}

AccountManager& AccountManager::Instance() {
    if (!instance) {
        Scene& scene = Engine::Current().ActiveScene();
        AccountManager* found = scene.FindFirst<AccountManager>();
        if (!found) found = scene.CreateObject("AccountManager")->AddComponent<AccountManager>();
        found->CheckInit();
        instance.Reset(found);
    }
    return *instance.Get();
}

// Raw: while it is being destroyed the instance already reads as gone, and it still must save.
bool AccountManager::IsInstance() const {
    return instance.Raw() == this;
}

void AccountManager::CheckInit() {
    if (initDone) return;
    if (!instance) instance.Reset(this);
    PullData();
    Log::Info("ACCOUNT: Dukats = {}", dukats);
    for (int i = 0; i < BallTypeCount; ++i)
        Log::Info("ACCOUNT: Balls[{}] = {}", i, specialBalls[i]);
    initDone = true;
}

void AccountManager::PullData() {
    dukats = UserData::GetInt("account.dukats", 0);
    highestScore = UserData::GetInt("score.highscore", 0);
    latestStage = UserData::GetInt("score.stage", 0);
    firstRun = UserData::GetInt("account.firstRun", 1) != 0;
    for (int i = 0; i < BallTypeCount; ++i)
        specialBalls[i] = UserData::GetInt(BallKey(i), 0);
}

void AccountManager::Save() {
    // Only the account that loaded the store may write it back: anything else holds zeros.
    if (!initDone) return;
    if (changesOpen > 0 && IsInstance()) {
        // The fields stay in the account until the change ends: a save of anything else (the
        // settings) meanwhile writes the store as it was before the trade.
        saveHeld = true;
        return;
    }
    Write();
}

void AccountManager::Write() {
    UserData::SetInt("account.dukats", dukats);
    UserData::SetInt("score.highscore", highestScore);
    UserData::SetInt("score.stage", latestStage);
    UserData::SetInt("account.firstRun", firstRun ? 1 : 0);
    for (int i = 0; i < BallTypeCount; ++i)
        UserData::SetInt(BallKey(i), specialBalls[i]);
    UserData::Save();
}

void AccountManager::Awake() {
    if (instance && !IsInstance()) {
        // A second account never loads; the one in use stays.
        GetScene()->Destroy(gameObject());
        return;
    }
    CheckInit();
}

void AccountManager::OnDestroy() {
    if (!IsInstance()) return; // a second account that removed itself: it holds nothing to save
    // Gone for good: a held save could not wait for its change (objects go at the end of a frame,
    // never in the middle of a trade).
    if (initDone) Write();
    instance.Reset();
}

void AccountManager::Update() {
    if (IsInstance()) SaveFailures::EnsureNotice(); // one bool while saves work
}

void AccountManager::OnApplicationPause(bool paused) {
    if (paused && IsInstance()) Save();
}

void AccountManager::OnApplicationFocus(bool focused) {
    if (!focused && IsInstance()) Save();
}

int AccountManager::Dukats() {
    return Instance().dukats;
}

void AccountManager::SetDukats(int value) {
    AccountManager& a = Instance();
    a.dukats = value;
    a.Save();
}

bool AccountManager::CanAfford(int price) {
    return Instance().dukats >= price;
}

bool AccountManager::Pay(int price) {
    AccountManager& a = Instance();
    if (price < 0) {
        Log::Error("ACCOUNT: refused to pay a price of {} Dukats (a price is never below 0)", price);
        return false;
    }
    if (a.dukats < price) return false;
    a.dukats -= price;
    a.Save();
    return true;
}

int AccountManager::GetBallCount(int id) {
    AccountManager& a = Instance();
    return id >= 0 && id < BallTypeCount ? a.specialBalls[id] : 0;
}

void AccountManager::SetBallCount(int id, int count) {
    AccountManager& a = Instance();
    if (id >= 0 && id < BallTypeCount) a.specialBalls[id] = count;
}

bool AccountManager::CheckHighScore(int currentScore) {
    AccountManager& a = Instance();
    if (a.highestScore >= currentScore) return false;
    a.highestScore = currentScore;
    a.Save();
    return true;
}

bool AccountManager::CheckStage(int currentStage) {
    AccountManager& a = Instance();
    if (a.latestStage >= currentStage) return false;
    a.latestStage = currentStage;
    a.Save();
    return true;
}

int AccountManager::HighScore() {
    return Instance().highestScore;
}
int AccountManager::LatestStage() {
    return Instance().latestStage;
}
bool AccountManager::FirstRun() {
    return Instance().firstRun;
}

void AccountManager::SetFirstRun(bool value) {
    AccountManager& a = Instance();
    a.firstRun = value;
    a.Save();
}
