#pragma once
// The record of every call an SDK layer received, with its arguments, for tests and the debug view.
// Safe to record from any thread. Holds the newest Capacity calls; older ones are dropped (and
// counted) so a long run cannot grow it without end.
//
// Recording costs no heap work: every slot of the ring is set aside at construction (its pages are
// only touched once a call lands there) and keeps the call's name and its arguments as compact JSON
// text inline. Only a call too long for a slot keeps its text beside the ring, which the calls the
// layers make do not need. Readers parse the text back into objects, and may allocate. What they
// get is what the delivered-event log would write: broken UTF-8 in a text comes back replaced, a
// number that is not finite comes back null.
#include "Platform/Sdk/SdkArg.h"
#include "Platform/Sdk/SdkJsonWriter.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <span>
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
    // Name and argument text a slot holds without spilling. The longest calls the layers make: a
    // resource event naming a stage, about 140 (the longest on a frame path); an analytics report
    // with all its fields, about 215. Most calls take under 70.
    static constexpr std::size_t InlineBytes = 247; // a slot of 256 bytes, no padding

    explicit SdkCallLog(std::string service);
    ~SdkCallLog();

    // For layers off the frame path: the arguments are written out as they are.
    void Record(std::string_view name, const nlohmann::ordered_json& args);
    void Record(std::string_view name); // no arguments
    // Allocation-free: the arguments, in order, as one object. Keys are distinct. (Not an overload
    // of Record: a json value converts to an argument's bool or number and would pick this one.)
    void RecordArgs(std::string_view name, std::span<const SdkArg> args);
    void RecordArgs(std::string_view name, std::initializer_list<SdkArg> args) {
        RecordArgs(name, std::span<const SdkArg>(args.begin(), args.size()));
    }
    // Arguments already written as one JSON object (by SdkJsonWriter), e.g. shared with the
    // delivered-event log. Empty: no arguments.
    void RecordJson(std::string_view name, std::string_view argsJson);

    std::vector<SdkCall> Calls() const;
    std::vector<SdkCall> Named(std::string_view name) const;
    int Count(std::string_view name) const;
    std::size_t Size() const;
    std::size_t Dropped() const;
    const std::string& Service() const { return service; }
    void Clear();

private:
    // Left uninitialised on purpose: a slot is written whole before it is read.
    struct Slot {
        std::uint32_t nameBytes;
        std::uint32_t argsBytes; // 0: a call without arguments
        bool spilled;            // the text is in `spills`, not in `text`
        char text[InlineBytes];  // the name, then the arguments
    };
    struct View {
        std::string_view name, args;
    };

    std::string service;
    mutable std::mutex mutex;
    std::unique_ptr<Slot[]> slots;
    std::size_t size = 0;
    std::size_t oldest = 0; // oldest first from here on, wrapping once the ring is full
    std::size_t dropped = 0;
    std::map<std::size_t, std::string> spills; // by slot, for the rare call too long for one
    SdkJsonWriter json;                        // arguments given as values are written here first

    // Writes the arguments under the lock, then keeps the call.
    template <class WriteArgs> void Store(std::string_view name, WriteArgs&& writeArgs);
    bool Put(std::string_view name, std::string_view argsJson); // true: the first call dropped
    View At(std::size_t slot) const;
    template <class F> void Each(F&& f) const;
};
