#include "Platform/Sdk/SdkCallLog.h"

#include "Platform/Log.h"

#include <cstring>

SdkCallLog::SdkCallLog(std::string service)
    : service(std::move(service)),
#if defined(__cpp_lib_smart_ptr_for_overwrite)
      slots(std::make_unique_for_overwrite<Slot[]>(Capacity)) {
#else
      // The web build's library lacks make_unique_for_overwrite; this is what it does.
      slots(new Slot[Capacity]) {
#endif
    static_assert(sizeof(Slot) == 256, "a slot is 256 bytes without padding");
}

SdkCallLog::~SdkCallLog() = default;

template <class WriteArgs> void SdkCallLog::Store(std::string_view name, WriteArgs&& writeArgs) {
    bool firstDrop;
    {
        std::lock_guard lock(mutex);
        firstDrop = Put(name, writeArgs());
    }
    // Said once; the log is not for other threads, and drops only happen in long main-thread runs.
    if (firstDrop) Log::Warning("{} call record is full; dropping the oldest calls", service);
}

bool SdkCallLog::Put(std::string_view name, std::string_view argsJson) {
    bool firstDrop = false;
    std::size_t index;
    if (size < Capacity) {
        index = size++;
    } else {
        index = oldest;
        oldest = (oldest + 1) % Capacity;
        firstDrop = dropped++ == 0;
    }
    Slot& slot = slots[index];
    slot.nameBytes = static_cast<std::uint32_t>(name.size());
    slot.argsBytes = static_cast<std::uint32_t>(argsJson.size());
    slot.spilled = name.size() + argsJson.size() > InlineBytes;
    if (!slot.spilled) {
        // (Never from a null pointer, not even for no bytes.)
        if (!name.empty()) std::memcpy(slot.text, name.data(), name.size());
        if (!argsJson.empty()) std::memcpy(slot.text + name.size(), argsJson.data(), argsJson.size());
        spills.erase(index);
    } else {
        std::string& spill = spills[index]; // a slot that spilled before keeps its buffer
        spill.assign(name).append(argsJson);
    }
    return firstDrop;
}

void SdkCallLog::Record(std::string_view name, const nlohmann::ordered_json& args) {
    if (args.is_null()) return Record(name);
    Store(name, [&] {
        json.Clear();
        json.Value(args);
        return std::string_view(json.Text());
    });
}

void SdkCallLog::Record(std::string_view name) {
    Store(name, [] { return std::string_view(); });
}

void SdkCallLog::RecordArgs(std::string_view name, std::span<const SdkArg> args) {
    Store(name, [&] {
        json.Clear();
        json.Object(args);
        return std::string_view(json.Text());
    });
}

void SdkCallLog::RecordJson(std::string_view name, std::string_view argsJson) {
    Store(name, [&] { return argsJson; });
}

SdkCallLog::View SdkCallLog::At(std::size_t index) const {
    const Slot& slot = slots[index];
    const char* text = slot.spilled ? spills.at(index).data() : slot.text;
    return {{text, slot.nameBytes}, {text + slot.nameBytes, slot.argsBytes}};
}

template <class F> void SdkCallLog::Each(F&& f) const {
    for (std::size_t i = 0; i < size; ++i)
        f(At((oldest + i) % size));
}

namespace {
SdkCall Parsed(std::string_view name, std::string_view args) {
    return {std::string(name),
            args.empty() ? nlohmann::ordered_json::object() : nlohmann::ordered_json::parse(args)};
}
} // namespace

std::vector<SdkCall> SdkCallLog::Calls() const {
    std::lock_guard lock(mutex);
    std::vector<SdkCall> out;
    out.reserve(size);
    Each([&](View c) { out.push_back(Parsed(c.name, c.args)); });
    return out;
}

std::vector<SdkCall> SdkCallLog::Named(std::string_view name) const {
    std::lock_guard lock(mutex);
    std::vector<SdkCall> out;
    Each([&](View c) {
        if (c.name == name) out.push_back(Parsed(c.name, c.args));
    });
    return out;
}

int SdkCallLog::Count(std::string_view name) const {
    std::lock_guard lock(mutex);
    int n = 0;
    for (std::size_t i = 0; i < size; ++i)
        if (At(i).name == name) ++n;
    return n;
}

std::size_t SdkCallLog::Size() const {
    std::lock_guard lock(mutex);
    return size;
}

std::size_t SdkCallLog::Dropped() const {
    std::lock_guard lock(mutex);
    return dropped;
}

void SdkCallLog::Clear() {
    std::lock_guard lock(mutex);
    size = 0;
    oldest = 0;
    dropped = 0;
    spills.clear();
}
