#pragma once
// A list of callbacks: button clicks, slider and toggle changes, panel events. Listeners may add
// or remove listeners while the event runs; added ones run from the next call on.
//
// Calling allocates nothing: while the event runs its list keeps its size and order, so the
// running listener never moves or goes away under itself. A removed listener is only marked, and
// one added meanwhile waits in a list of its own; both are settled once the outermost call ends.
#include <algorithm>
#include <functional>
#include <iterator>
#include <utility>
#include <vector>

template <class... Args> class UIEvent {
public:
    using Listener = std::function<void(Args...)>;

    // Returns an id for RemoveListener.
    int AddListener(Listener listener) {
        (invoking ? added : listeners).push_back({++lastId, true, std::move(listener)});
        return lastId;
    }
    void RemoveListener(int id) {
        for (Entry& l : listeners)
            if (l.id == id) l.live = false;
        // One added during this call has not run yet: it can go at once.
        std::erase_if(added, [id](const Entry& l) { return l.id == id; });
        Settle();
    }
    void RemoveAllListeners() {
        for (Entry& l : listeners)
            l.live = false;
        added.clear();
        Settle();
    }
    int ListenerCount() const {
        return static_cast<int>(
            std::count_if(listeners.begin(), listeners.end(), [](const Entry& l) { return l.live; }) +
            added.size());
    }

    void Invoke(Args... args) {
        {
            Running running(invoking); // a throwing listener still ends the call
            const size_t n = listeners.size();
            for (size_t i = 0; i < n; ++i)
                if (listeners[i].live) listeners[i].call(args...);
        }
        Settle();
    }

    // Copies of a component start with no listeners: callbacks point at the original's objects.
    UIEvent() = default;
    UIEvent(const UIEvent&) {}
    UIEvent& operator=(const UIEvent&) { return *this; }

private:
    struct Entry {
        int id;
        bool live;
        Listener call;
    };
    struct Running {
        explicit Running(int& depth) : depth(depth) { ++depth; }
        ~Running() { --depth; }
        int& depth;
    };

    void Settle() {
        if (invoking) return;
        std::erase_if(listeners, [](const Entry& l) { return !l.live; });
        if (added.empty()) return;
        listeners.insert(listeners.end(), std::make_move_iterator(added.begin()),
                         std::make_move_iterator(added.end()));
        added.clear();
    }

    std::vector<Entry> listeners;
    std::vector<Entry> added; // while the event runs
    int lastId = 0;
    int invoking = 0;
};
