/*
 * Converts an analytics value to log text or to an SDK value by visiting whichever alternative the
 * variant holds; only the SDK path sends floats through decimal text first.
 */
#include "Analytics/AnalyticsValue.h"

#include "Platform/CharConv.h"

#include <charconv>
#include <fmt/format.h>

double AnalyticsValue::FloatToDouble(float v) {
    char buffer[32];
    // No terminating zero is written, so the returned end marks where the text stops: 0.7f gives
    // the three characters 0.7, read back as 0.7 rather than 0.699999988079071.
    auto end = fmt::format_to_n(buffer, sizeof buffer, "{}", v).out;
    double d = v;
    CharConv::FromChars(buffer, end, d); // leaves d as the plain widening for inf and nan
    return d;
}

std::string AnalyticsValue::ToString() const {
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return {};
            else if constexpr (std::is_same_v<T, bool>)
                return v ? "true" : "false";
            else if constexpr (std::is_same_v<T, std::string>)
                return v;
            else
                return fmt::format("{}", v);
        },
        value);
}

SdkValue AnalyticsValue::ToSdkValue() const {
    return std::visit(
        [](const auto& v) -> SdkValue {
            using T = std::decay_t<decltype(v)>;
            // Flags need their own branch ahead of the last one, whose cast would turn true into
            // the integer 1.
            if constexpr (std::is_same_v<T, std::monostate>)
                return std::monostate{};
            else if constexpr (std::is_same_v<T, bool>)
                return v;
            else if constexpr (std::is_same_v<T, std::string>)
                return v;
            else if constexpr (std::is_same_v<T, float>)
                return FloatToDouble(v);
            else if constexpr (std::is_same_v<T, double>)
                return v;
            else
                return static_cast<int64_t>(v);
        },
        value);
}
