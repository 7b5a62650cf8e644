#pragma once
// Owns the running routines and resumes them once per frame, in the order they were started.
#include "Platform/Routine.h"

#include <memory>
#include <vector>

class Component;
struct LifeToken;

class RoutineScheduler {
public:
    RoutineScheduler();
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Runs the routine up to its first wait. owner may be null (a routine of the engine itself).
    RoutineHandle Start(Component* owner, Routine routine);
    void Stop(RoutineHandle handle);
    void StopAll(const Component* owner);
    void StopEverything();
    bool IsRunning(RoutineHandle handle) const;
    int RunningCount() const { return running; }

    // The frame's clocks; set at the start of every frame, before any hook can start a routine.
    void SetClock(uint64_t frame, double scaledTime, double realTime);
    // Resume every routine whose wait is over.
    void ResumeDue();

private:
    friend struct Routine::promise_type;
    struct Slot {
        Routine::Handle Root;
        Routine::Handle Current;
        const Component* Owner = nullptr;
        std::shared_ptr<LifeToken> OwnerLife;
        Routine::WaitKind Wait = Routine::WaitKind::None;
        double WakeAt = 0;
        uint64_t SuspendedFrame = 0;
        uint32_t Generation = 0;
        bool InUse = false;
        bool Resuming = false;
        bool StopRequested = false;
        bool Finished = false;
    };

    void Suspend(int slot, Routine::WaitKind kind, float seconds);
    void Finish(int slot);
    void Resume(int slot);
    void Release(int slot);

    std::vector<Slot> slots;
    std::vector<int> freeSlots;
    int running = 0;
    uint64_t frame = 0;
    double scaledTime = 0;
    double realTime = 0;
};
