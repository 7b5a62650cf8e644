/*
 * Keeps calls in a vector that grows to Capacity and is then used as a ring. Both Record overloads
 * go through Put, which fills one slot under the mutex. Readers take the same mutex and get
 * copies, so what they hold does not change as recording goes on.
 */
#include "Platform/Sdk/SdkCallLog.h"

#include "Platform/Log.h"

void SdkCallLog::Record(std::string_view name, nlohmann::ordered_json args) {
    Put(name, &args);
}

void SdkCallLog::Record(std::string_view name) {
    Put(name, nullptr);
}

void SdkCallLog::Put(std::string_view name, nlohmann::ordered_json* args) {
    bool firstDrop = false;
    {
        std::lock_guard lock(mutex);
        SdkCall* slot;
        if (calls.size() < Capacity) {
            slot = &calls.emplace_back();
        } else {
            slot = &calls[oldest];
            // The 10001st call overwrites index 0 and moves `oldest` to 1, so reading then runs
            // from 1 to 9999 and ends at 0.
            oldest = (oldest + 1) % Capacity;
            firstDrop = dropped++ == 0;
        }
        // assign can reuse the storage of the name being overwritten.
        slot->Name.assign(name);
        if (args)
            slot->Args = std::move(*args);
        else
            slot->Args = nullptr;
    }
    // Said once; the log is not for other threads, and drops only happen in long main-thread runs.
    if (firstDrop) Log::Warning("{} call record is full; dropping the oldest calls", service);
}

template <class F> void SdkCallLog::Each(F&& f) const {
    // The caller must hold the mutex. With no calls the loop body is not entered, so the modulo
    // never divides by zero.
    for (std::size_t i = 0; i < calls.size(); ++i)
        f(calls[(oldest + i) % calls.size()]);
}

namespace {
SdkCall Exposed(const SdkCall& c) {
    SdkCall out = c;
    if (out.Args.is_null()) out.Args = nlohmann::ordered_json::object();
    return out;
}
} // namespace

std::vector<SdkCall> SdkCallLog::Calls() const {
    std::lock_guard lock(mutex);
    std::vector<SdkCall> out;
    out.reserve(calls.size());
    Each([&](const SdkCall& c) { out.push_back(Exposed(c)); });
    return out;
}

std::vector<SdkCall> SdkCallLog::Named(std::string_view name) const {
    std::lock_guard lock(mutex);
    std::vector<SdkCall> out;
    Each([&](const SdkCall& c) {
        if (c.Name == name) out.push_back(Exposed(c));
    });
    return out;
}

int SdkCallLog::Count(std::string_view name) const {
    std::lock_guard lock(mutex);
    int n = 0;
    // Order does not matter for a count, so this skips Each and copies nothing.
    for (const auto& c : calls)
        if (c.Name == name) ++n;
    return n;
}

std::size_t SdkCallLog::Size() const {
    std::lock_guard lock(mutex);
    return calls.size();
}

std::size_t SdkCallLog::Dropped() const {
    std::lock_guard lock(mutex);
    return dropped;
}

void SdkCallLog::Clear() {
    std::lock_guard lock(mutex);
    calls.clear();
    oldest = 0;
    // Back at 0, the next time the record fills up the warning is given again.
    dropped = 0;
}
