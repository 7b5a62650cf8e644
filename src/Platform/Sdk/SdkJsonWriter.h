#pragma once
// Writes SDK arguments and log lines as compact JSON into a kept buffer, through nlohmann's own
// serializer, so the text is byte for byte what `dump()` of the same object gives (number
// formatting, escapes; broken UTF-8 replaced, never thrown on). After its first calls it writes
// without heap work: the buffer and the scratch text value keep their capacity.
// One writer is not for two threads at once: its owner keeps it under a lock.
#include "Platform/Sdk/SdkArg.h"

#include <nlohmann/json.hpp>

#include <span>
#include <string>
#include <string_view>

class SdkJsonWriter {
public:
    SdkJsonWriter();
    SdkJsonWriter(const SdkJsonWriter&) = delete; // the serializer writes into `text`
    SdkJsonWriter& operator=(const SdkJsonWriter&) = delete;

    void Clear() { text.clear(); }
    void Raw(std::string_view json) { text.append(json); }
    void String(std::string_view value);
    void Value(const nlohmann::ordered_json& value);
    void Value(const SdkArg& arg);
    void Object(std::span<const SdkArg> args); // in the given order
    const std::string& Text() const { return text; }

private:
    std::string text;
    nlohmann::detail::serializer<nlohmann::ordered_json> json;
    nlohmann::ordered_json scratch; // a text value, refilled in place
};
