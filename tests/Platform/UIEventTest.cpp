// UIEvent: listeners that add or remove listeners (themselves included) while the event runs.
#include "Platform/UI/UIEvent.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {
struct EventLog {
    UIEvent<int> event;
    std::vector<std::string> heard;
    std::vector<int> ids;

    // A listener that notes its name (kept in the listener, so it must still be alive when read).
    int Named(std::string name) {
        const int id = event.AddListener([this, name = name + std::string(40, '.')](int v) {
            heard.push_back(name.substr(0, name.find('.')) + std::to_string(v));
        });
        ids.push_back(id);
        return id;
    }
};

struct RemovalCase {
    const char* what;
    int remover;            // which of A, B, C removes
    int removed;            // which it removes; -1: all of them
    const char* firstCall;  // heard during the call that removes
    const char* secondCall; // heard during the next one
};

std::string Joined(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& x : v)
        s += (s.empty() ? "" : " ") + x;
    return s;
}
} // namespace

TEST(UIEvent, RemovalsDuringTheCallTakeEffectAtOnceAndNeverCutTheRunningListenerShort) {
    const RemovalCase cases[] = {
        {"itself", 1, 1, "A1 B1 b1 C1", "A2 C2"},
        {"a later one", 0, 2, "A1 a1 B1", "A2 a2 B2"},
        {"an earlier one", 2, 0, "A1 B1 C1 c1", "B2 C2 c2"},
        {"every one", 1, -1, "A1 B1 b1", ""},
    };
    for (const RemovalCase& c : cases) {
        SCOPED_TRACE(c.what);
        EventLog log;
        const char* names[] = {"A", "B", "C"};
        for (int i = 0; i < 3; ++i) {
            if (i == c.remover) {
                // The remover goes on using what it holds after the removal.
                const std::string tag = std::string(1, static_cast<char>('a' + i)) + std::string(40, '.');
                log.ids.push_back(log.event.AddListener([&log, &c, i, names, tag](int v) {
                    log.heard.push_back(names[i] + std::to_string(v));
                    if (c.removed < 0)
                        log.event.RemoveAllListeners();
                    else
                        log.event.RemoveListener(log.ids[static_cast<size_t>(c.removed)]);
                    log.heard.push_back(tag.substr(0, 1) + std::to_string(v));
                }));
            } else {
                log.Named(names[i]);
            }
        }
        log.event.Invoke(1);
        EXPECT_EQ(Joined(log.heard), c.firstCall);
        log.heard.clear();
        log.event.Invoke(2);
        EXPECT_EQ(Joined(log.heard), c.secondCall);
        EXPECT_EQ(log.event.ListenerCount(), c.removed < 0 ? 0 : 2);
    }
}

TEST(UIEvent, ListenersAddedDuringTheCallRunFromTheNextCallOn) {
    EventLog log;
    int addedId = 0;
    // Small enough to live inside its std::function, so it would move with a list that grows.
    log.event.AddListener([&log, &addedId](int v) {
        if (v == 1)
            for (int i = 0; i < 20; ++i)
                addedId = log.Named("N");
        log.heard.push_back("first" + std::to_string(v));
    });
    log.Named("B");
    log.event.Invoke(1);
    EXPECT_EQ(Joined(log.heard), "first1 B1");
    EXPECT_EQ(log.event.ListenerCount(), 22);
    log.heard.clear();
    log.event.RemoveListener(addedId);
    log.event.Invoke(2);
    EXPECT_EQ(log.heard.size(), 2u + 19u);
    EXPECT_EQ(log.heard.front(), "first2");
    EXPECT_EQ(log.heard.back(), "N2");
}

TEST(UIEvent, AListenerAddedAndRemovedInTheSameCallNeverRuns) {
    EventLog log;
    log.event.AddListener([&](int v) {
        if (v != 1) return;
        log.event.RemoveListener(log.Named("late"));
        EXPECT_EQ(log.event.ListenerCount(), 1);
    });
    log.event.Invoke(1);
    log.event.Invoke(2);
    EXPECT_TRUE(log.heard.empty());
    EXPECT_EQ(log.event.ListenerCount(), 1);
}

TEST(UIEvent, ANestedCallRunsEveryListenerAndTheOuterOneGoesOn) {
    EventLog log;
    bool removeC = false;
    log.Named("A");
    log.event.AddListener([&](int v) {
        if (v == 1)
            log.event.Invoke(10);
        else if (removeC)
            log.event.RemoveListener(log.ids[1]);
    });
    log.Named("C");
    log.event.Invoke(1);
    EXPECT_EQ(Joined(log.heard), "A1 A10 C10 C1");
    // A removal inside the nested call holds for the rest of the outer one.
    log.heard.clear();
    removeC = true;
    log.event.Invoke(1);
    EXPECT_EQ(Joined(log.heard), "A1 A10");
    EXPECT_EQ(log.event.ListenerCount(), 2);
}

TEST(UIEvent, AThrowingListenerLeavesTheEventWorking) {
    EventLog log;
    const int thrower = log.event.AddListener([](int v) {
        if (v == 1) throw std::runtime_error("listener failed");
    });
    log.Named("A");
    EXPECT_THROW(log.event.Invoke(1), std::runtime_error);
    log.event.RemoveListener(thrower);
    log.Named("B");
    log.event.Invoke(2);
    EXPECT_EQ(Joined(log.heard), "A2 B2");
    EXPECT_EQ(log.event.ListenerCount(), 2);
}
