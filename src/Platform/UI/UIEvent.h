#pragma once
// A list of callbacks: button clicks, slider and toggle changes, panel events. Listeners may add
// or remove listeners while the event runs; added ones run from the next call on.
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

template <class... Args> class UIEvent {
public:
    using Listener = std::function<void(Args...)>;

    // Returns an id for RemoveListener.
    int AddListener(Listener listener) {
        listeners.push_back({++lastId, std::move(listener)});
        return lastId;
    }
    void RemoveListener(int id) {
        for (auto& l : listeners)
            if (l.first == id) l.second = nullptr;
        Compact();
    }
    void RemoveAllListeners() {
        for (auto& l : listeners)
            l.second = nullptr;
        Compact();
    }
    int ListenerCount() const {
        return static_cast<int>(
            std::count_if(listeners.begin(), listeners.end(), [](auto& l) { return bool(l.second); }));
    }

    void Invoke(Args... args) {
        ++invoking;
        size_t n = listeners.size();
        for (size_t i = 0; i < n && i < listeners.size(); ++i)
            if (listeners[i].second) {
                Listener copy = listeners[i].second; // survives the listener removing itself
                copy(args...);
            }
        --invoking;
        Compact();
    }

    // Copies of a component start with no listeners: callbacks point at the original's objects.
    UIEvent() = default;
    UIEvent(const UIEvent&) {}
    UIEvent& operator=(const UIEvent&) { return *this; }

private:
    void Compact() {
        if (invoking) return;
        listeners.erase(std::remove_if(listeners.begin(), listeners.end(), [](auto& l) { return !l.second; }),
                        listeners.end());
    }
    std::vector<std::pair<int, Listener>> listeners;
    int lastId = 0;
    int invoking = 0;
};
