#pragma once
// The record of every call an SDK layer received, with its arguments, for tests and the debug view.
// Safe to record from any thread. Holds the newest Capacity calls; older ones are dropped (and
// counted) so a long run cannot grow it without end. A full record writes over its oldest entry in
// place, and a call without arguments keeps none, so recording allocates little and, once full and
// warm, nothing.
#include <nlohmann/json.hpp>

#include <cstddef>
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

    void Record(std::string_view name, nlohmann::ordered_json args);
    void Record(std::string_view name); // no arguments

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
    // Oldest first from `oldest` on, wrapping once the ring is full. Args of a call without
    // arguments are null here and an empty object to readers.
    std::vector<SdkCall> calls;
    std::size_t oldest = 0;
    std::size_t dropped = 0;
    void Put(std::string_view name, nlohmann::ordered_json* args);
    template <class F> void Each(F&& f) const;
};
