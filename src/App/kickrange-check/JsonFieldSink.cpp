/*
 * Turns the field callbacks of IFieldSink into members of the JSON object handed to the
 * constructor, replacing a member when its name comes again.
 */
#include "JsonFieldSink.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <string>

double JsonFieldSink::Number(float value) {
    if (!std::isfinite(value)) return static_cast<double>(value); // written as null
    // The float is printed as its shortest text, then read back as a double; a plain cast of 0.1f
    // would show rounding digits. If reading failed, result would keep the cast value.
    const std::string text = fmt::format("{}", value);
    double result = value;
    std::from_chars(text.data(), text.data() + text.size(), result);
    return result;
}

void JsonFieldSink::Bool(std::string_view name, bool value) {
    object[std::string(name)] = value;
}
void JsonFieldSink::Int(std::string_view name, int value) {
    object[std::string(name)] = value;
}
void JsonFieldSink::Float(std::string_view name, float value) {
    object[std::string(name)] = Number(value);
}
void JsonFieldSink::Text(std::string_view name, std::string_view value) {
    object[std::string(name)] = std::string(value);
}
void JsonFieldSink::Null(std::string_view name) {
    object[std::string(name)] = nullptr;
}

void JsonFieldSink::Color(std::string_view name, const std::array<float, 4>& value) {
    auto& list = object[std::string(name)] = nlohmann::ordered_json::array();
    for (float channel : value)
        list.push_back(Number(channel));
}
