#pragma once
// Collects an element's parsed fields into a JSON object.
#include "Logic/IFieldSink.h"

#include <nlohmann/json.hpp>

class JsonFieldSink : public IFieldSink {
public:
    explicit JsonFieldSink(nlohmann::ordered_json& target) : object(target) {}

    void Bool(std::string_view name, bool value) override;
    void Int(std::string_view name, int value) override;
    void Float(std::string_view name, float value) override;
    void Text(std::string_view name, std::string_view value) override;
    void Null(std::string_view name) override;
    void Color(std::string_view name, const std::array<float, 4>& value) override;

    // A float as the shortest decimal that reads back as it (0.1, not 0.10000000149011612).
    static double Number(float value);

private:
    nlohmann::ordered_json& object;
};
