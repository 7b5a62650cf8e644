#include "Platform/Sdk/AdNetwork.h"

#include "Platform/Log.h"
#include "Platform/Sdk/MainThreadQueue.h"

#include <fmt/format.h>

#include <utility>

namespace {
struct State {
    bool initialized = false;
    std::string appKey;
    std::vector<std::string> adUnits;
    bool paused = false;
    bool available = false;
    bool showing = false;
    std::string placement;
    AdOutcome outcome = AdOutcome::Rewarded;
    int loadFrames = 0;
    float videoSeconds = 5;
    IAdPresenter* presenter = nullptr;
};

struct Events {
    SdkEvent<> opened, closed, started, ended;
    SdkEvent<bool> availabilityChanged;
    SdkEvent<const AdPlacement&> rewarded;
    SdkEvent<const AdError&> showFailed;
};

State state;
Events events;
HeadlessAdPresenter headless;
SdkCallLog calls(AdNetwork::Service);
// Bumped by Reset: events and loads queued before it are stale.
uint64_t generation = 0;
// Bumped by every show and by Reset: presenter callbacks of an older show are stale.
uint64_t showId = 0;

// True while the game's call into the SDK runs: events caused by it wait for the next drain.
bool inGameCall = false;

struct GameCall {
    bool outer = std::exchange(inGameCall, true); // handlers may call in again
    ~GameCall() { inGameCall = outer; }
};

// Events posted and not yet raised; while there are any, later events queue behind them.
int queuedEvents = 0;

// Queues an event for the main thread; dropped if the SDK was reset in between.
template <class Raise> void PostEvent(const char* name, nlohmann::ordered_json args, Raise raise) {
    uint64_t gen = generation;
    ++queuedEvents;
    MainThreadQueue::Post([gen, name, args = std::move(args), raise = std::move(raise)]() mutable {
        if (gen != generation) return;
        --queuedEvents;
        calls.Record(std::string("Event.") + name, std::move(args));
        raise();
    });
}

// Inside a call of the game the event is queued, so no handler runs in the middle of the caller's
// own work; from the SDK's side (a load or a video finishing during the frame) it is raised at once,
// in the frame it happened, unless earlier events still wait in the queue.
template <class Raise> void Emit(const char* name, nlohmann::ordered_json args, Raise raise) {
    if (inGameCall || queuedEvents > 0) return PostEvent(name, std::move(args), std::move(raise));
    calls.Record(std::string("Event.") + name, std::move(args));
    raise();
}

void SetAvailable(bool available) {
    if (state.available == available) return;
    state.available = available;
    Emit("AvailabilityChanged", {{"available", available}},
         [available] { events.availabilityChanged.Raise(available); });
}

void StartLoading() {
    if (!state.initialized || state.showing || state.outcome == AdOutcome::Unavailable) return;
    if (state.loadFrames <= 0) {
        SetAvailable(true);
        return;
    }
    uint64_t gen = generation;
    MainThreadQueue::PostAfterFrames(state.loadFrames, [gen] {
        if (gen != generation || !state.initialized || state.showing) return;
        if (state.outcome != AdOutcome::Unavailable) SetAvailable(true);
    });
}

void Fail(int code, std::string description) {
    AdError error{code, std::move(description)};
    PostEvent("ShowFailed", {{"code", error.Code}, {"description", error.Description}},
              [error] { events.showFailed.Raise(error); });
}

void Finish(uint64_t show, bool watched) {
    // Only the first callback of the current show counts.
    if (show != showId || !state.showing) return;
    state.showing = false;
    if (watched) {
        AdPlacement placement{state.placement, "Reward", 1};
        Emit("Ended", {}, [] { events.ended.Raise(); });
        Emit("Rewarded", {{"placement", placement.Name}}, [placement] { events.rewarded.Raise(placement); });
    }
    Emit("Closed", {}, [] { events.closed.Raise(); });
    StartLoading();
}
} // namespace

void AdNetwork::Init(const std::string& appKey, const std::vector<std::string>& adUnits) {
    GameCall call;
    calls.Record("Init", {{"appKey", appKey}, {"adUnits", adUnits}});
    if (state.initialized) {
        Log::Warning("Ad network: already initialised; Init ignored");
        return;
    }
    if (appKey.empty()) {
        Log::Error("Ad network: Init without an application key; no ads will be available");
        return;
    }
    state.initialized = true;
    state.appKey = appKey;
    state.adUnits = adUnits;
    StartLoading();
}

bool AdNetwork::IsInitialized() {
    return state.initialized;
}

void AdNetwork::ValidateIntegration() {
    calls.Record("ValidateIntegration");
    if (!state.initialized) {
        Log::Warning("Ad network integration: not initialised");
        return;
    }
    bool rewarded = false;
    for (const auto& unit : state.adUnits)
        rewarded = rewarded || unit == "rewardedvideo";
    if (rewarded)
        Log::Info("Ad network integration: VALID (application key set, ad units: {})",
                  fmt::join(state.adUnits, ", "));
    else
        Log::Warning("Ad network integration: no \"rewardedvideo\" ad unit was initialised (ad units: {})",
                     fmt::join(state.adUnits, ", "));
}

void AdNetwork::OnApplicationPause(bool paused) {
    calls.Record("OnApplicationPause", {{"paused", paused}});
    state.paused = paused;
}

bool AdNetwork::IsPaused() {
    return state.paused;
}

bool AdNetwork::IsRewardedVideoAvailable() {
    calls.Record("IsRewardedVideoAvailable", {{"result", state.available}});
    return state.available;
}

void AdNetwork::ShowRewardedVideo(const std::string& placementName) {
    GameCall call;
    calls.Record("ShowRewardedVideo", {{"placement", placementName}});
    if (!state.initialized) return Fail(ErrorNotInitialized, "The ad network is not initialised");
    if (state.showing) return Fail(ErrorAlreadyShowing, "A rewarded video is already showing");
    if (!state.available) return Fail(ErrorNoAdAvailable, "No rewarded video is available");
    if (state.outcome == AdOutcome::ShowFailed)
        return Fail(ErrorShowFailed, "The rewarded video could not be shown");

    uint64_t show = ++showId;
    state.showing = true;
    state.placement = placementName;
    SetAvailable(false);
    PostEvent("Opened", {}, [] { events.opened.Raise(); });
    PostEvent("Started", {}, [] { events.started.Raise(); });
    IAdPresenter* presenter = state.presenter ? state.presenter : &headless;
    presenter->Present(
        state.videoSeconds, [show] { Finish(show, true); }, [show] { Finish(show, false); });
}

bool AdNetwork::IsShowing() {
    return state.showing;
}

SdkEvent<>& AdNetwork::RewardedVideoOpened() {
    return events.opened;
}
SdkEvent<>& AdNetwork::RewardedVideoClosed() {
    return events.closed;
}
SdkEvent<bool>& AdNetwork::RewardedVideoAvailabilityChanged() {
    return events.availabilityChanged;
}
SdkEvent<>& AdNetwork::RewardedVideoStarted() {
    return events.started;
}
SdkEvent<>& AdNetwork::RewardedVideoEnded() {
    return events.ended;
}
SdkEvent<const AdPlacement&>& AdNetwork::RewardedVideoRewarded() {
    return events.rewarded;
}
SdkEvent<const AdError&>& AdNetwork::RewardedVideoShowFailed() {
    return events.showFailed;
}

void AdNetwork::SetOutcome(AdOutcome outcome) {
    GameCall call;
    state.outcome = outcome;
    headless.WatchToEnd = outcome != AdOutcome::ClosedWithoutReward;
    if (!state.initialized || state.showing) return;
    if (outcome == AdOutcome::Unavailable)
        SetAvailable(false);
    else if (!state.available)
        StartLoading();
}

AdOutcome AdNetwork::Outcome() {
    return state.outcome;
}
void AdNetwork::SetLoadFrames(int frames) {
    state.loadFrames = frames;
}
void AdNetwork::SetVideoSeconds(float seconds) {
    state.videoSeconds = seconds;
}
float AdNetwork::VideoSeconds() {
    return state.videoSeconds;
}
void AdNetwork::SetPresenter(IAdPresenter* presenter) {
    state.presenter = presenter;
}
IAdPresenter* AdNetwork::Presenter() {
    return state.presenter;
}
HeadlessAdPresenter& AdNetwork::Headless() {
    return headless;
}
const SdkCallLog& AdNetwork::Calls() {
    return calls;
}

void AdNetwork::Reset() {
    ++generation;
    queuedEvents = 0;
    ++showId;
    state = State{};
    // Cleared, not replaced: tokens stay unique, so an old subscription cannot remove a new one.
    events.opened.Clear();
    events.closed.Clear();
    events.started.Clear();
    events.ended.Clear();
    events.availabilityChanged.Clear();
    events.rewarded.Clear();
    events.showFailed.Clear();
    headless = HeadlessAdPresenter{};
    calls.Clear();
}
