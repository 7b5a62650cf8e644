#include "Analytics/EventData.h"

#include <stdexcept>

EventData::EventData(std::initializer_list<Entry> list) {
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

const AnalyticsValue* EventData::Find(std::string_view key) const {
    for (const auto& e : entries)
        if (e.first == key) return &e.second;
    return nullptr;
}
