#pragma once
// An SDK event that handlers subscribe to (the ad network's rewarded-video events). Handlers run on
// the main thread in the order they subscribed; a handler may unsubscribe itself or others while
// the event is being raised.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

template <class... Args> class SdkEvent {
public:
    using Handler = std::function<void(Args...)>;
    using Token = uint64_t;

    // Unsubscribes when it goes away, so a component can hold one as a member.
    class Subscription {
    public:
        Subscription() = default;
        Subscription(SdkEvent* event, Token token) : event(event), token(token) {}
        ~Subscription() { Reset(); }
        Subscription(Subscription&& o) noexcept : event(std::exchange(o.event, nullptr)), token(o.token) {}
        Subscription& operator=(Subscription&& o) noexcept {
            if (this != &o) {
                Reset();
                event = std::exchange(o.event, nullptr);
                token = o.token;
            }
            return *this;
        }
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;
        void Reset() {
            if (event) event->Remove(token);
            event = nullptr;
        }

    private:
        SdkEvent* event = nullptr;
        Token token = 0;
    };

    Token Add(Handler handler) {
        handlers.push_back({++lastToken, std::move(handler)});
        return lastToken;
    }
    [[nodiscard]] Subscription Subscribe(Handler handler) {
        return Subscription(this, Add(std::move(handler)));
    }
    void Remove(Token token) {
        for (auto it = handlers.begin(); it != handlers.end(); ++it)
            if (it->first == token) {
                handlers.erase(it);
                return;
            }
    }
    void Clear() { handlers.clear(); }
    std::size_t Count() const { return handlers.size(); }

    void Raise(Args... args) {
        // A copy: handlers may subscribe or unsubscribe while this runs.
        auto current = handlers;
        for (auto& [token, handler] : current)
            if (IsSubscribed(token) && handler) handler(args...);
    }

private:
    bool IsSubscribed(Token token) const {
        for (auto& h : handlers)
            if (h.first == token) return true;
        return false;
    }
    std::vector<std::pair<Token, Handler>> handlers;
    Token lastToken = 0;
};
