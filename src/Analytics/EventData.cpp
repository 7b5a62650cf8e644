/*
 * Keeps an event's entries in a vector in the order added, finds keys by linear search, and
 * recycles the vectors through a shared pool. The constructors here take a spare list, and the
 * destructor returns it emptied but with its capacity, so repeated events need fewer allocations.
 * The pool has no lock, so event data must not be created or destroyed on two threads at once.
 */
#include "Analytics/EventData.h"

#include <stdexcept>

namespace {
constexpr std::size_t KeptLists = 16;
constexpr std::size_t ListRoom = 24; // entries; the longest report has about twenty

std::vector<std::vector<EventData::Entry>>& SpareLists() {
    // Never destroyed: event data may still go away while the program's statics do.
    static auto* lists = [] {
        auto* l = new std::vector<std::vector<EventData::Entry>>();
        // Room for every list the pool may hold, so push_back in GiveBack never reallocates inside
        // a destructor.
        l->reserve(KeptLists);
        return l;
    }();
    return *lists;
}

std::vector<EventData::Entry> TakeList() {
    auto& spare = SpareLists();
    if (spare.empty()) {
        std::vector<EventData::Entry> fresh;
        fresh.reserve(ListRoom);
        return fresh;
    }
    std::vector<EventData::Entry> list = std::move(spare.back());
    spare.pop_back();
    return list;
}

void GiveBack(std::vector<EventData::Entry>& list) {
    auto& spare = SpareLists();
    // A list without storage, such as one moved from, would save its next user nothing.
    if (list.capacity() == 0 || spare.size() >= KeptLists) return;
    list.clear();
    spare.push_back(std::move(list));
}
} // namespace

EventData::EventData() : entries(TakeList()) {}

EventData::EventData(const EventData& other) : entries(TakeList()) {
    // Assigning into the pooled list reuses its capacity.
    entries = other.entries;
}

EventData& EventData::operator=(EventData&& other) noexcept {
    // The swap hands this object's old storage to `other`, whose destructor can return it to the
    // pool.
    entries.swap(other.entries);
    other.entries.clear();
    return *this;
}

EventData::~EventData() {
    GiveBack(entries);
}

EventData::EventData(std::initializer_list<Entry> list) : entries(TakeList()) {
    entries.reserve(list.size());
    for (const auto& e : list)
        Add(e.first, e.second);
}

void EventData::Add(std::string key, AnalyticsValue value) {
    if (Contains(key))
        throw std::invalid_argument("An item with the same key has already been added. Key: " + key);
    entries.emplace_back(std::move(key), std::move(value));
}

void EventData::Set(std::string key, AnalyticsValue value) {
    for (auto& e : entries)
        if (e.first == key) {
            e.second = std::move(value);
            return;
        }
    entries.emplace_back(std::move(key), std::move(value));
}

// The pointer leads into `entries`, so adding an entry may invalidate it.
const AnalyticsValue* EventData::Find(std::string_view key) const {
    for (const auto& e : entries)
        if (e.first == key) return &e.second;
    return nullptr;
}
