// What the game's rules let the stored account and progression keys hold, checked once on load: a
// hand-edited or foreign file may hold anything, and a value kept as it is would be saved back.
#include "Storage/JSONFileStorageProvider.h"

#include "Platform/Log.h"
#include "Storage/StoredText.h"

#include <cmath>
#include <limits>

namespace {
constexpr int IntMax = std::numeric_limits<int>::max();

struct IntRule {
    int Min, Max, Default;
};

// The rule of a key, or none for keys the account and the progression do not own.
std::optional<IntRule> RuleFor(std::string_view key) {
    if (key == "account.dukats" || key == "score.highscore" || key == "score.stage")
        return IntRule{0, IntMax, 0};
    if (key == "account.balls_0" || key == "account.balls_1" || key == "account.balls_2")
        return IntRule{0, IntMax, 0};
    if (key == "account.firstRun") return IntRule{0, 1, 1};
    if (key.starts_with("progression.levels.")) return IntRule{-1, 3, -1};
    return std::nullopt;
}
} // namespace

void JSONFileStorageProvider::CheckStoredValues() {
    for (std::size_t i = 0; i < storage.size(); ++i) {
        Entry& entry = storage.Mutable(i); // nothing shares the chunks while the file is read
        const std::string& key = entry.Key;
        const std::optional<IntRule> rule = RuleFor(key);
        if (!rule) continue;
        Json& value = entry.Value;
        // The number the value stands for, as a double (every int fits), if it is one.
        std::optional<double> number;
        if (value.is_number_integer() || value.is_number_unsigned())
            number = value.get<double>();
        else if (value.is_number_float() && std::isfinite(value.get<double>()))
            number = std::trunc(value.get<double>());
        else if (value.is_string())
            if (auto parsed = StoredText::ParseInt(value.get_ref<const std::string&>())) number = *parsed;
        if (key == "account.firstRun" && number) number = *number != 0 ? 1 : 0; // any non-zero is true
        if (!number) {
            Log::Error("Player data file {}: \"{}\" holds {}, which is not an integer; using {}",
                       path.string(), key, value.dump(-1, ' ', false, Json::error_handler_t::replace),
                       rule->Default);
            value = rule->Default;
            continue;
        }
        const double clamped =
            std::clamp(*number, static_cast<double>(rule->Min), static_cast<double>(rule->Max));
        if (clamped != *number || !value.is_number_integer()) {
            if (clamped != *number)
                Log::Warning("Player data file {}: \"{}\" holds {}, outside {}..{}; using {}", path.string(),
                             key, value.dump(-1, ' ', false, Json::error_handler_t::replace), rule->Min,
                             rule->Max, static_cast<int>(clamped));
            value = static_cast<int>(clamped);
        }
    }
}
