#pragma once
// The presenter without a screen: the "video" ends after a number of frames (counted by the frame
// loop's main-thread drain, so the time scale does not stretch it), or at once with 0. Whether the
// viewer watches to the end or closes it early is a setting.
#include "Platform/Sdk/IAdPresenter.h"

class HeadlessAdPresenter : public IAdPresenter {
public:
    int Frames = 0;         // 0: ends inside Present
    bool WatchToEnd = true; // false: the viewer skips (no reward)

    void Present(float seconds, std::function<void()> onFinished, std::function<void()> onSkipped) override;
};
