/*
 * Runs coroutines that pause for a frame or a span of time, and continues them when the wait is
 * over. Start puts a routine into a slot and runs it at once; its awaiters call back into Suspend
 * or Finish, which only note the outcome in the slot, and Resume acts on it once control returns.
 * SetClock has to come before ResumeDue in a frame, since wake times and the once-per-frame rule
 * are both read from those clocks. Slots are reused, and Generation tells old handles from current
 * ones.
 */
#include "Platform/RoutineScheduler.h"

#include "Platform/Component.h"
#include "Platform/Log.h"

#include <stdexcept>

void Routine::promise_type::WaitAwaiter::await_suspend(Handle) noexcept {
    Promise->Scheduler->Suspend(Promise->Slot, Kind, Seconds);
}

std::coroutine_handle<> Routine::promise_type::ChildAwaiter::await_suspend(Handle parent) noexcept {
    promise_type& child = Child.promise();
    child.Scheduler = parent.promise().Scheduler;
    child.Slot = parent.promise().Slot;
    child.Parent = parent;
    // A chain of nested routines shares one slot, and Current names the innermost, so the next
    // Resume continues the child and not the parent waiting for it.
    child.Scheduler->slots[child.Slot].Current = Child;
    return Child;
}

void Routine::promise_type::ChildAwaiter::await_resume() {
    if (Child && Child.promise().Error) std::rethrow_exception(Child.promise().Error);
}

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(Handle h) noexcept {
    promise_type& p = h.promise();
    if (p.Parent) {
        // Back to the routine that awaited us; the child frame is destroyed with the parent's temporary.
        p.Scheduler->slots[p.Slot].Current = p.Parent;
        return p.Parent;
    }
    // Only a flag is set here: Resume still has to read the promise's Error, so the frame must
    // outlive this call. The no-op coroutine hands control back to Resume.
    if (p.Scheduler) p.Scheduler->Finish(p.Slot);
    return std::noop_coroutine();
}

RoutineScheduler::RoutineScheduler() {
    slots.reserve(256);
}
RoutineScheduler::~RoutineScheduler() {
    StopEverything();
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    int index;
    if (!freeSlots.empty()) {
        index = freeSlots.back();
        freeSlots.pop_back();
    } else {
        index = static_cast<int>(slots.size());
        slots.emplace_back();
    }
    Slot& s = slots[index];
    s.Root = s.Current = h;
    s.Owner = owner;
    s.OwnerLife = owner ? owner->Life() : nullptr;
    s.Wait = Routine::WaitKind::None;
    s.InUse = true;
    s.StopRequested = s.Finished = false;
    // Handles from an earlier use stop matching: once slot 3 goes from generation 5 to 6,
    // IsRunning({3, 5}) is false and Stop ignores that handle.
    ++s.Generation;
    ++running;
    h.promise().Scheduler = this;
    h.promise().Slot = index;
    RoutineHandle handle{index, s.Generation};
    Resume(index);
    return handle;
}

void RoutineScheduler::Resume(int index) {
    slots[index].Resuming = true;
    slots[index].Current.resume(); // may start routines, so `slots` may grow: index, never references
    Slot& s = slots[index];
    s.Resuming = false;
    if (s.Finished) {
        if (auto err = s.Root.promise().Error) {
            try {
                std::rethrow_exception(err);
            } catch (const std::exception& e) {
                Log::Error("Routine of {} failed: {}", s.Owner ? s.Owner->TypeName() : "engine", e.what());
            } catch (...) {
                Log::Error("Routine of {} failed", s.Owner ? s.Owner->TypeName() : "engine");
            }
        }
        Release(index);
    } else if (s.StopRequested) {
        Release(index);
    }
}

void RoutineScheduler::Suspend(int index, Routine::WaitKind kind, float seconds) {
    Slot& s = slots[index];
    s.Wait = kind;
    s.SuspendedFrame = frame;
    // With scaledTime at 10.0 and a scaled wait of 0.5, WakeAt is 10.5, and the first later frame
    // whose scaledTime reaches 10.5 resumes the routine.
    s.WakeAt = kind == Routine::WaitKind::Scaled ? scaledTime + seconds
               : kind == Routine::WaitKind::Real ? realTime + seconds
                                                 : 0;
}

void RoutineScheduler::Finish(int index) {
    slots[index].Finished = true;
}

void RoutineScheduler::Release(int index) {
    Slot& s = slots[index];
    if (!s.InUse) return;
    // The slot is emptied and given back before destroy, which runs the destructors of the
    // routine's locals; those may call the scheduler again, so only this local copy of the handle
    // is used there.
    Routine::Handle root = s.Root;
    s.InUse = false;
    s.Root = s.Current = {};
    s.Owner = nullptr;
    s.OwnerLife.reset();
    --running;
    freeSlots.push_back(index);
    root.destroy(); // destroys awaited sub-routines with it
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    if (!IsRunning(handle)) return;
    Slot& s = slots[handle.Slot];
    if (s.Resuming)
        s.StopRequested = true; // it is on the call stack: end it when it next suspends
    else
        Release(handle.Slot);
}

void RoutineScheduler::StopAll(const Component* owner) {
    for (int i = 0; i < static_cast<int>(slots.size()); ++i)
        if (slots[i].InUse && slots[i].Owner == owner) Stop({i, slots[i].Generation});
}

void RoutineScheduler::StopEverything() {
    for (int i = 0; i < static_cast<int>(slots.size()); ++i)
        if (slots[i].InUse) Stop({i, slots[i].Generation});
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    if (handle.Slot < 0 || handle.Slot >= static_cast<int>(slots.size())) return false;
    const Slot& s = slots[handle.Slot];
    return s.InUse && s.Generation == handle.Generation && !s.StopRequested && !s.Finished;
}

void RoutineScheduler::SetClock(uint64_t frameNow, double scaledNow, double realNow) {
    frame = frameNow;
    scaledTime = scaledNow;
    realTime = realNow;
}

void RoutineScheduler::ResumeDue() {
    // Routines started during this pass already ran to their first wait; they wait for the next frame.
    int count = static_cast<int>(slots.size());
    for (int i = 0; i < count; ++i) {
        Slot& s = slots[i];
        // A routine suspended in frame 10 is passed over until frame 11, even if its slot lies
        // ahead of i or its wait was zero seconds.
        if (!s.InUse || s.Resuming || s.SuspendedFrame >= frame) continue;
        // The slot shares ownership of the token, so it can be read after the component is gone.
        if (s.OwnerLife && !s.OwnerLife->Alive) {
            Release(i);
            continue;
        }
        bool due = s.Wait == Routine::WaitKind::Frame || s.Wait == Routine::WaitKind::None ||
                   (s.Wait == Routine::WaitKind::Scaled && scaledTime >= s.WakeAt) ||
                   (s.Wait == Routine::WaitKind::Real && realTime >= s.WakeAt);
        if (due) Resume(i);
    }
}
