#pragma once
// The record of every call an SDK layer received, with its arguments, for tests and the debug view.
// Safe to record from any thread. Holds the newest Capacity calls; older ones are dropped (and
// counted) so a long run cannot grow it without end.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

struct SdkCall {
    std::string Name;
    nlohmann::ordered_json Args; // an object: argument name -> value
};

class SdkCallLog {
public:
    static constexpr std::size_t Capacity = 10000;

    explicit SdkCallLog(std::string service) : service(std::move(service)) {}

    void Record(std::string name, nlohmann::ordered_json args = nlohmann::ordered_json::object());

    std::vector<SdkCall> Calls() const;
    std::vector<SdkCall> Named(std::string_view name) const;
    int Count(std::string_view name) const;
    std::size_t Size() const;
    std::size_t Dropped() const;
    const std::string& Service() const { return service; }
    void Clear();

private:
    std::string service;
    mutable std::mutex mutex;
    std::deque<SdkCall> calls;
    std::size_t dropped = 0;
};
