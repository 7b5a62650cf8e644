/*
 * Stores each posted task with the number of the drain at which it falls due. Drain raises the
 * counter, moves the due tasks to a local list under the lock and runs them with the lock
 * released. One mutex guards the waiting tasks, the spare buffer and the counter.
 */
#include "Platform/Sdk/MainThreadQueue.h"

#include "Platform/Log.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <vector>

namespace {
struct Entry {
    uint64_t DueDrain;
    MainThreadQueue::Task Task;
};

std::mutex mutex;
std::vector<Entry> pending; // in post order
std::vector<Entry> running; // reused by Drain so a steady frame does not allocate
uint64_t drains = 0;

void Enqueue(int frames, MainThreadQueue::Task task) {
    if (!task) return;
    std::lock_guard lock(mutex);
    // After 10 drains, a task posted for 3 frames is due at drain 13; 0 or a negative count gives
    // 11, the same as Post.
    pending.push_back({drains + static_cast<uint64_t>(std::max(frames, 1)), std::move(task)});
}
} // namespace

void MainThreadQueue::Post(Task task) {
    Enqueue(1, std::move(task));
}
void MainThreadQueue::PostAfterFrames(int frames, Task task) {
    Enqueue(frames, std::move(task));
}

std::size_t MainThreadQueue::Drain() {
    std::vector<Entry> due;
    {
        std::lock_guard lock(mutex);
        ++drains;
        // Takes over the spare buffer's capacity; it is handed back at the end if it is the larger
        // one.
        due.swap(running);
        due.clear();
        // Stable: keeps the post order among the due tasks and among the waiting ones.
        auto firstLater = std::stable_partition(pending.begin(), pending.end(),
                                                [](const Entry& e) { return e.DueDrain <= drains; });
        std::move(pending.begin(), firstLater, std::back_inserter(due));
        pending.erase(pending.begin(), firstLater);
    }
    // The mutex is not recursive, so the tasks must run without it to be able to post more work.
    for (Entry& e : due) {
        try {
            e.Task();
        } catch (const std::exception& ex) {
            Log::Error("A main-thread task failed: {}", ex.what());
        } catch (...) {
            Log::Error("A main-thread task failed with an unknown error");
        }
    }
    std::size_t ran = due.size();
    // Destroys the tasks before the lock is taken, since what they captured may use the queue in
    // its destructor. The capacity stays.
    due.clear();
    std::lock_guard lock(mutex);
    if (running.capacity() < due.capacity()) running.swap(due);
    return ran;
}

std::size_t MainThreadQueue::Pending() {
    std::lock_guard lock(mutex);
    return pending.size();
}

uint64_t MainThreadQueue::DrainCount() {
    std::lock_guard lock(mutex);
    return drains;
}

void MainThreadQueue::Clear() {
    std::vector<Entry> dropped;
    std::lock_guard lock(mutex);
    dropped.swap(pending); // destroyed after the lock is released
}
