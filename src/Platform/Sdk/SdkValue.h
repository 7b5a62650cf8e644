#pragma once
// Parameter values the SDK layers take, in the order they are given. The same values go to the call
// records and, as JSON, to the delivered-event log.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

using SdkValue = std::variant<std::monostate, bool, int64_t, double, std::string>;

struct SdkParam {
    std::string Name;
    SdkValue Value;
};

using SdkParams = std::vector<SdkParam>;

inline nlohmann::ordered_json SdkValueToJson(const SdkValue& value) {
    return std::visit(
        [](const auto& v) -> nlohmann::ordered_json {
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::monostate>)
                return nullptr;
            else
                return v;
        },
        value);
}

inline nlohmann::ordered_json SdkParamsToJson(const SdkParams& params) {
    auto j = nlohmann::ordered_json::object();
    for (const auto& p : params)
        j[p.Name] = SdkValueToJson(p.Value);
    return j;
}
