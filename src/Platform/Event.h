#pragma once
// A parameterless multicast event: listeners are called in the order they subscribed. Subscribing or
// unsubscribing during a raise takes effect from the next raise.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class Event {
public:
    using Id = uint32_t;
    Id Subscribe(std::function<void()> listener) {
        listeners.emplace_back(++lastId, std::move(listener));
        return lastId;
    }
    void Unsubscribe(Id id) {
        for (auto& [lid, fn] : listeners)
            if (lid == id) fn = nullptr;
        if (!raising) Compact();
    }
    void Raise() {
        ++raising;
        size_t n = listeners.size();
        for (size_t i = 0; i < n; ++i)
            if (listeners[i].second) listeners[i].second();
        if (--raising == 0) Compact();
    }
    size_t Count() const {
        size_t n = 0;
        for (auto& l : listeners)
            n += l.second ? 1 : 0;
        return n;
    }
    void Clear() { listeners.clear(); }

private:
    void Compact() {
        std::erase_if(listeners, [](auto& l) { return !l.second; });
    }
    std::vector<std::pair<Id, std::function<void()>>> listeners;
    Id lastId = 0;
    int raising = 0;
};
