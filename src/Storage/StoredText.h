#pragma once
// Numbers as the player-data file and the "settings." texts hold them: decimal, locale-independent,
// the whole text or nothing (so "12abc" is not 12).
#include <optional>
#include <string>
#include <string_view>

namespace StoredText {
std::optional<int> ParseInt(std::string_view text);
// Finite numbers only: "nan" and "inf" would poison aiming or volume if a file ever held them.
std::optional<float> ParseFloat(std::string_view text);
std::optional<double> ParseDouble(std::string_view text);
// "True" / "False", read case-insensitively.
std::optional<bool> ParseBool(std::string_view text);

// The shortest text that reads back as the same float ("150", "0.5").
std::string FloatText(float value);
std::string IntText(int value);
std::string BoolText(bool value);
} // namespace StoredText
