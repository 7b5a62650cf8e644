#pragma once
// Timed routines: C++20 coroutines owned by a component and resumed by the frame loop.
//
//   Routine Blink(Component* c) { for (;;) { Toggle(); co_await WaitSeconds{0.5f}; } }
//   handle = StartRoutine(Blink(this));
//
// A routine runs at once up to its first wait. Waits: NextFrame (the next frame's routine phase),
// WaitSeconds (scaled time, so time scale 0 holds it), WaitRealtime (unscaled), or another Routine
// (runs it as a sub-routine to its end). Stopping a routine or destroying / deactivating its owner
// destroys the coroutine frame with everything in it; it never resumes again.
#include "Platform/BlockCache.h"

#include "Platform/Coroutine.h"
#include <cstddef>
#include <cstdint>
#include <exception>

class RoutineScheduler;

struct NextFrame {};
struct WaitSeconds {
    float Seconds;
};
struct WaitRealtime {
    float Seconds;
};

struct RoutineHandle {
    int Slot = -1;
    uint32_t Generation = 0;
    bool IsSet() const { return Slot >= 0; }
    void Clear() { Slot = -1; }
};

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    enum class WaitKind { None, Frame, Scaled, Real };

    struct promise_type {
        RoutineScheduler* Scheduler = nullptr;
        int Slot = -1;
        Handle Parent;
        std::exception_ptr Error;

        // A routine's frame comes from the block cache: kicks, moves and waits start routines all
        // the time, in a handful of frame sizes.
        static void* operator new(std::size_t size) { return BlockCache::Allocate(size); }
        static void operator delete(void* frame) noexcept { BlockCache::Free(frame); }

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(Handle h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { Error = std::current_exception(); }

        struct WaitAwaiter {
            promise_type* Promise;
            WaitKind Kind;
            float Seconds;
            bool await_ready() noexcept { return false; }
            void await_suspend(Handle) noexcept;
            void await_resume() noexcept {}
        };
        WaitAwaiter await_transform(NextFrame) { return {this, WaitKind::Frame, 0}; }
        WaitAwaiter await_transform(WaitSeconds w) { return {this, WaitKind::Scaled, w.Seconds}; }
        WaitAwaiter await_transform(WaitRealtime w) { return {this, WaitKind::Real, w.Seconds}; }

        struct ChildAwaiter {
            Handle Child;
            bool await_ready() noexcept { return !Child || Child.done(); }
            std::coroutine_handle<> await_suspend(Handle parent) noexcept;
            void await_resume();
        };
        ChildAwaiter await_transform(Routine&& child) { return {child.h}; }
        ChildAwaiter await_transform(Routine& child) { return {child.h}; }
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : h(o.h) { o.h = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h) h.destroy();
            h = o.h;
            o.h = {};
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h) h.destroy();
    }

    Handle Release() {
        Handle r = h;
        h = {};
        return r;
    }

private:
    explicit Routine(Handle handle) : h(handle) {}
    Handle h;
};
