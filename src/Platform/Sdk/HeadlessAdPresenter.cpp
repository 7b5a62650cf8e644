/*
 * Chooses the callback when Present is called, then runs it at once or queues it, so later changes
 * to the settings do not affect it.
 */
#include "Platform/Sdk/HeadlessAdPresenter.h"

#include "Platform/Sdk/MainThreadQueue.h"

void HeadlessAdPresenter::Present(float /*seconds*/, std::function<void()> onFinished,
                                  std::function<void()> onSkipped) {
    std::function<void()> done = WatchToEnd ? std::move(onFinished) : std::move(onSkipped);
    if (Frames <= 0) {
        if (done) done();
        return;
    }
    MainThreadQueue::PostAfterFrames(Frames, std::move(done));
}
