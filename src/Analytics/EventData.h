#pragma once
// An analytics event's data: text keys with values, kept in insertion order, which is the order the
// parameters are sent in. Keys are unique. The data lives for one report; the entry lists of
// finished ones are kept and handed to the next, so a report in the middle of play (a Dukat target
// hit) allocates nothing for its list once the game has made a few. Keys too long to sit inside their
// string ("BallsPurchased_Type0") reuse the buffers of finished ones. Main thread only.
#include "Analytics/AnalyticsValue.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class EventData {
public:
    using Entry = std::pair<std::string, AnalyticsValue>;

    EventData();
    EventData(std::initializer_list<Entry> entries); // throws std::invalid_argument on a repeated key
    EventData(const EventData& other);
    EventData(EventData&& other) noexcept = default;
    EventData& operator=(const EventData& other) = default;
    EventData& operator=(EventData&& other) noexcept;
    ~EventData();

    void Add(std::string_view key, AnalyticsValue value); // throws std::invalid_argument when the key exists
    void Set(std::string_view key, AnalyticsValue value); // replaces the value, or appends a new key
    const AnalyticsValue* Find(std::string_view key) const;
    bool Contains(std::string_view key) const { return Find(key) != nullptr; }

    std::size_t Size() const { return entries.size(); }
    bool Empty() const { return entries.empty(); }
    auto begin() const { return entries.begin(); }
    auto end() const { return entries.end(); }

    bool operator==(const EventData& o) const = default;

private:
    std::vector<Entry> entries;
};
