#pragma once
// Stand-in for the rewarded-video ad network SDK: initialisation with an application key and ad
// units, integration check, application pause state, availability, showing a video, and the
// rewarded-video events. Events arrive on the main thread through MainThreadQueue (never inside
// the call that caused them), in the order the SDK gives them:
//   show:     AvailabilityChanged(false), Opened, Started, then the presenter plays the video;
//   watched:  Ended, Rewarded, Closed, then (after the reload) AvailabilityChanged(true);
//   skipped:  Closed, then AvailabilityChanged(true);
//   refused:  ShowFailed(error).
// What a headless run gets is configured with SetOutcome; a desktop front end installs a presenter
// of its own (an "advertisement" overlay with a countdown) and the player decides.
#include "Platform/Sdk/HeadlessAdPresenter.h"
#include "Platform/Sdk/SdkCallLog.h"
#include "Platform/Sdk/SdkEvent.h"

#include <string>
#include <vector>

struct AdPlacement {
    std::string Name;
    std::string RewardName;
    int RewardAmount = 0;
};

struct AdError {
    int Code = 0;
    std::string Description;
};

enum class AdOutcome { Rewarded, ClosedWithoutReward, ShowFailed, Unavailable };

class AdNetwork {
public:
    static constexpr const char* Service = "adnetwork";
    static constexpr const char* DefaultPlacement = "DefaultRewardedVideo";

    // Codes of ShowFailed.
    static constexpr int ErrorNotInitialized = 1;
    static constexpr int ErrorNoAdAvailable = 2;
    static constexpr int ErrorAlreadyShowing = 3;
    static constexpr int ErrorShowFailed = 4;

    static void Init(const std::string& appKey, const std::vector<std::string>& adUnits);
    static bool IsInitialized();
    static void ValidateIntegration(); // writes its findings to the log
    static void OnApplicationPause(bool paused);
    static bool IsPaused();
    static bool IsRewardedVideoAvailable();
    static void ShowRewardedVideo(const std::string& placementName = DefaultPlacement);
    static bool IsShowing();

    static SdkEvent<>& RewardedVideoOpened();
    static SdkEvent<>& RewardedVideoClosed();
    static SdkEvent<bool>& RewardedVideoAvailabilityChanged();
    static SdkEvent<>& RewardedVideoStarted();
    static SdkEvent<>& RewardedVideoEnded();
    static SdkEvent<const AdPlacement&>& RewardedVideoRewarded();
    static SdkEvent<const AdError&>& RewardedVideoShowFailed();

    // --- simulation and front-end set-up ---
    static void SetOutcome(AdOutcome outcome); // default Rewarded
    static AdOutcome Outcome();
    static void SetLoadFrames(int frames);      // frames until a video is available again; 0 = at once
    static void SetVideoSeconds(float seconds); // length handed to the presenter (default 5)
    static float VideoSeconds();
    // Not owned; nullptr goes back to the headless presenter. The presenter must outlive its use.
    static void SetPresenter(IAdPresenter* presenter);
    static IAdPresenter* Presenter(); // null: the headless one
    static HeadlessAdPresenter& Headless();

    static const SdkCallLog& Calls();
    // Forgets all state, settings and subscribers; callbacks of an earlier show or load do nothing.
    static void Reset();
};
