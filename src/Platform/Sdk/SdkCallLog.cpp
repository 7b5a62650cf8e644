#include "Platform/Sdk/SdkCallLog.h"

#include "Platform/Log.h"

void SdkCallLog::Record(std::string name, nlohmann::ordered_json args) {
    bool firstDrop = false;
    {
        std::lock_guard lock(mutex);
        calls.push_back({std::move(name), std::move(args)});
        if (calls.size() > Capacity) {
            calls.pop_front();
            firstDrop = dropped++ == 0;
        }
    }
    // Said once; the log is not for other threads, and drops only happen in long main-thread runs.
    if (firstDrop) Log::Warning("{} call record is full; dropping the oldest calls", service);
}

std::vector<SdkCall> SdkCallLog::Calls() const {
    std::lock_guard lock(mutex);
    return {calls.begin(), calls.end()};
}

std::vector<SdkCall> SdkCallLog::Named(std::string_view name) const {
    std::lock_guard lock(mutex);
    std::vector<SdkCall> out;
    for (const auto& c : calls)
        if (c.Name == name) out.push_back(c);
    return out;
}

int SdkCallLog::Count(std::string_view name) const {
    std::lock_guard lock(mutex);
    int n = 0;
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
    dropped = 0;
}
