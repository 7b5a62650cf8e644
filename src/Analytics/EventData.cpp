/*
 * Stores one event's data as a flat list that is searched from the front, and recycles both the
 * list and the buffers of long keys through two process-wide pools. The constructors written here
 * take a list from the pool, Add and Set draw key buffers, and the destructor gives both back. The
 * pools have no lock, so this works from one thread only.
 */
#include "Analytics/EventData.h"

#include <stdexcept>

namespace {
constexpr std::size_t KeptLists = 16;
constexpr std::size_t ListRoom = 24; // entries; the longest report has about twenty

// Long keys' buffers, kept from finished data for the next long keys. Made with room up front, so
// even the first report with such keys allocates nothing for them.
constexpr std::size_t KeptKeys = 32;
constexpr std::size_t KeyRoom = 32;

std::vector<std::string>& SpareKeys() {
    static auto* keys = [] { // never destroyed, as the lists below
        auto* k = new std::vector<std::string>(KeptKeys / 2);
        for (std::string& key : *k)
            key.reserve(KeyRoom);
        // Room for all 32 is reserved here, so KeepKeys, which stops at that count, never makes
        // this vector grow.
        k->reserve(KeptKeys);
        return k;
    }();
    return *keys;
}

std::string MakeKey(std::string_view key) {
    auto& spare = SpareKeys();
    // A key that fits inside the string object needs no buffer. With an inline capacity of 15, the
    // 20 characters of "BallsPurchased_Type0" take a spare.
    if (key.size() <= std::string().capacity() || spare.empty()) return std::string(key);
    std::string made = std::move(spare.back());
    spare.pop_back();
    made.assign(key);
    return made;
}

std::vector<std::vector<EventData::Entry>>& SpareLists() {
    // Never destroyed: event data may still go away while the program's statics do.
    static auto* lists = [] {
        auto* l = new std::vector<std::vector<EventData::Entry>>();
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

void KeepKeys(std::vector<EventData::Entry>& list) {
    auto& keys = SpareKeys();
    // Only strings that own a heap buffer are kept. The moved ones stay in the list as husks, so
    // callers clear it or let it go.
    for (EventData::Entry& e : list)
        if (e.first.capacity() > std::string().capacity() && keys.size() < KeptKeys)
            keys.push_back(std::move(e.first));
}

void GiveBack(std::vector<EventData::Entry>& list) {
    KeepKeys(list);
    auto& spare = SpareLists();
    // A list that was moved away has capacity 0 and is not worth pooling.
    if (list.capacity() == 0 || spare.size() >= KeptLists) return;
    list.clear();
    spare.push_back(std::move(list));
}
} // namespace

EventData::EventData() : entries(TakeList()) {}

EventData::EventData(const EventData& other) : entries(TakeList()) {
    entries = other.entries;
}

EventData& EventData::operator=(EventData&& other) noexcept {
    // The old entries land in other, whose list keeps its capacity and reaches the pool when other
    // is destroyed.
    entries.swap(other.entries);
    KeepKeys(other.entries);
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

void EventData::Add(std::string_view key, AnalyticsValue value) {
    // Checked before appending, so a throw leaves the data unchanged.
    if (Contains(key))
        throw std::invalid_argument("An item with the same key has already been added. Key: " +
                                    std::string(key));
    entries.emplace_back(MakeKey(key), std::move(value));
}

void EventData::Set(std::string_view key, AnalyticsValue value) {
    for (auto& e : entries)
        if (e.first == key) {
            e.second = std::move(value);
            return;
        }
    entries.emplace_back(MakeKey(key), std::move(value));
}

const AnalyticsValue* EventData::Find(std::string_view key) const {
    for (const auto& e : entries)
        if (e.first == key) return &e.second;
    return nullptr;
}
