/*
 * Exercises the static task queue: tasks are posted, at once or with a frame delay, and run when
 * the test calls Drain, which stands for one frame and returns how many tasks it ran. Most tests
 * use a single thread and check order and timing; the last has several threads posting while the
 * main one drains. Many tasks refer to locals of their test, so none may stay queued beyond it.
 */
#include "Platform/Sdk/MainThreadQueue.h"
#include "Platform/Log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {
class MainThreadQueueSdkTest : public ::testing::Test {
protected:
    // The queue outlives the fixture, so it is emptied on both sides of a test; a task left over
    // would refer to locals that are gone.
    void SetUp() override { MainThreadQueue::Clear(); }
    void TearDown() override { MainThreadQueue::Clear(); }
};

TEST_F(MainThreadQueueSdkTest, RunsTasksAtTheNextDrainInPostOrder) {
    std::vector<int> ran;
    for (int i = 0; i < 3; ++i)
        MainThreadQueue::Post([&ran, i] { ran.push_back(i); });
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(MainThreadQueue::Drain(), 3u);
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(MainThreadQueue::Drain(), 0u);
}

TEST_F(MainThreadQueueSdkTest, TaskPostedWhileDrainingWaitsForTheNextDrain) {
    int ran = 0;
    // The task posts itself again. If a drain also ran tasks posted during it, the first Drain
    // below would not return.
    std::function<void()> again = [&] {
        ++ran;
        MainThreadQueue::Post(again);
    };
    MainThreadQueue::Post(again);
    MainThreadQueue::Drain();
    EXPECT_EQ(ran, 1);
    MainThreadQueue::Drain();
    EXPECT_EQ(ran, 2);
    // One more copy is still pending and refers to the locals of this test.
    MainThreadQueue::Clear();
}

TEST_F(MainThreadQueueSdkTest, DelayedTaskRunsAtItsFrameAndKeepsOrderWithOthers) {
    struct Case {
        int frames;
        int runsAtDrain;
    };
    // Delays of 0 and 1 both mean the first drain; from there the delay equals the number of the
    // drain.
    for (Case c : {Case{0, 1}, Case{1, 1}, Case{2, 2}, Case{5, 5}}) {
        MainThreadQueue::Clear();
        int ranAt = 0;
        // Zero means not run yet, and -1 means run during the current drain; the loop then
        // replaces -1 with that drain's number.
        MainThreadQueue::PostAfterFrames(c.frames, [&] { ranAt = -1; });
        for (int drain = 1; drain <= 6 && ranAt == 0; ++drain) {
            MainThreadQueue::Drain();
            if (ranAt == -1) ranAt = drain;
        }
        EXPECT_EQ(ranAt, c.runsAtDrain) << "frames " << c.frames;
    }
    // A later post that is due earlier runs first; equal due frames keep the post order.
    std::vector<char> order;
    MainThreadQueue::PostAfterFrames(2, [&] { order.push_back('a'); });
    MainThreadQueue::Post([&] { order.push_back('b'); });
    MainThreadQueue::Drain();
    // One drain has passed, so 'c' falls due at drain 2, the same as 'a', which was posted first.
    // 'b' ran at drain 1, giving b, a, c.
    MainThreadQueue::PostAfterFrames(1, [&] { order.push_back('c'); });
    MainThreadQueue::Drain();
    EXPECT_EQ(order, (std::vector<char>{'b', 'a', 'c'}));
}

TEST_F(MainThreadQueueSdkTest, ThrowingTaskIsLoggedAndTheOthersStillRun) {
    LogCapture log;
    std::vector<int> ran;
    MainThreadQueue::Post([&] { ran.push_back(1); });
    MainThreadQueue::Post([] { throw std::runtime_error("boom"); });
    MainThreadQueue::Post([&] { ran.push_back(3); });
    // The throwing task counts as run too.
    EXPECT_EQ(MainThreadQueue::Drain(), 3u);
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
    EXPECT_TRUE(log.Contains("A main-thread task failed: boom"));
}

TEST_F(MainThreadQueueSdkTest, ClearDropsWhatIsPending) {
    bool ran = false;
    MainThreadQueue::PostAfterFrames(3, [&] { ran = true; });
    EXPECT_EQ(MainThreadQueue::Pending(), 1u);
    MainThreadQueue::Clear();
    // Four drains go past the third, at which the task would have run.
    for (int i = 0; i < 4; ++i)
        MainThreadQueue::Drain();
    EXPECT_FALSE(ran);
}

// Worker threads post while the main thread drains: every task runs exactly once, on the main thread,
// and each worker's tasks keep their order.
TEST_F(MainThreadQueueSdkTest, WorkersPostingWhileMainThreadDrainsLoseNothing) {
    constexpr int workers = 4, perWorker = 5000;
    // Needs no lock because tasks run on the draining thread alone; the workers do not touch it.
    std::vector<std::vector<int>> seen(workers);
    std::atomic<bool> go{false};
    const auto mainId = std::this_thread::get_id();
    std::atomic<int> offMainThread{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w)
        threads.emplace_back([&, w] {
            // Holds the workers until all threads exist, so that their posts overlap with each
            // other and with the draining.
            while (!go)
                std::this_thread::yield();
            for (int i = 0; i < perWorker; ++i)
                MainThreadQueue::Post([&, w, i] {
                    if (std::this_thread::get_id() != mainId) ++offMainThread;
                    seen[static_cast<size_t>(w)].push_back(i);
                });
        });
    go = true;
    std::size_t total = 0;
    // Goes on until 4 * 5000 = 20000 tasks are counted; a lost task would keep it from ending.
    while (total < static_cast<std::size_t>(workers * perWorker))
        total += MainThreadQueue::Drain();
    for (auto& t : threads)
        t.join();
    // With the workers joined nothing more can be posted, so a task queued twice would show up
    // here as a total above 20000.
    total += MainThreadQueue::Drain();
    EXPECT_EQ(total, static_cast<std::size_t>(workers * perWorker));
    EXPECT_EQ(offMainThread, 0);
    for (int w = 0; w < workers; ++w) {
        ASSERT_EQ(seen[static_cast<size_t>(w)].size(), static_cast<size_t>(perWorker));
        for (int i = 0; i < perWorker; ++i)
            ASSERT_EQ(seen[static_cast<size_t>(w)][static_cast<size_t>(i)], i);
    }
}
} // namespace
