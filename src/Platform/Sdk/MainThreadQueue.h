#pragma once
// Work handed to the main thread. Outside SDKs call back on threads of their own; game code runs on
// the main thread only, so such callbacks post their work here and the frame loop runs it once per
// frame (Drain). Posting is safe from any thread; Drain belongs to the main thread.
#include <cstddef>
#include <cstdint>
#include <functional>

class MainThreadQueue {
public:
    using Task = std::function<void()>;

    // Runs at the next Drain.
    static void Post(Task task);
    // Runs at the frames-th Drain from now (1 = the next one, as Post; 0 counts as 1). SDK stand-ins
    // use this to make readiness and ad playback take real frames, unaffected by the time scale.
    static void PostAfterFrames(int frames, Task task);

    // Runs every task that is due, in the order posted. Tasks posted while draining wait for the next
    // Drain, so a task that re-posts itself cannot stall the frame. A task that throws is logged and
    // the others still run. Returns the number of tasks run.
    static std::size_t Drain();

    static std::size_t Pending();
    static uint64_t DrainCount();
    // Drops every pending task (a new test, a shut-down engine).
    static void Clear();
};
