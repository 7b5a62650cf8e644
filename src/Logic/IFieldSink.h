#pragma once
// Receives the fields an element read from its script line, under their field names. Lets tools
// (the checker's JSON report) list a parsed tree without knowing every element class.
#include <array>
#include <string_view>

class IFieldSink {
public:
    virtual ~IFieldSink() = default;
    virtual void Bool(std::string_view name, bool value) = 0;
    virtual void Int(std::string_view name, int value) = 0;
    virtual void Float(std::string_view name, float value) = 0;
    virtual void Text(std::string_view name, std::string_view value) = 0;
    virtual void Null(std::string_view name) = 0;
    virtual void Color(std::string_view name, const std::array<float, 4>& value) = 0;
};
