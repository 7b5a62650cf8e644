#pragma once
// Shows a rewarded video to the player. The ad network asks its presenter to play one of `seconds`
// length; the presenter calls exactly one of the two callbacks, on the main thread: onFinished when
// the video played to its end (the reward is due), onSkipped when the player closed it early.
#include <functional>

class IAdPresenter {
public:
    virtual ~IAdPresenter() = default;
    virtual void Present(float seconds, std::function<void()> onFinished,
                         std::function<void()> onSkipped) = 0;
};
