/*
 * Reads the options of the spawning command once, while the script is parsed, into plain fields,
 * and passes them to the game when the element starts. The constructor walks the tokens from left
 * to right, each recognised option swallowing its own values, so options may come in any order and
 * a repeated one overwrites the earlier values. Chances are kept as fractions and turned back into
 * percentages for the description.
 */
#include "Logic/Commands/StartSpawning.h"

#include "Core/Util.h"
#include "Logic/IStageContext.h"
#include "Logic/StageTokens.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {
// "10%" (or "10") as the chance 0.1.
float ReadPercentage(std::string_view token) {
    // Strips the sign before the integer parse; the result is not limited to 0..1, so "150%" gives
    // 1.5.
    while (token.ends_with('%'))
        token.remove_suffix(1);
    return static_cast<float>(Util::ParseInt(token)) / 100.0f;
}

// A chance shown as a whole percentage, as the description has always shown it (truncated).
long long PercentText(float chance) {
    // The clamp keeps the product within long long, since converting an out-of-range float to an
    // integer is undefined.
    return static_cast<long long>(std::clamp(chance * 100.0f, -1e15f, 1e15f));
}
} // namespace

StartSpawning::StartSpawning(ASeqenceElement* parent, ::Stage* stage, IStageContext* gmgr,
                             std::vector<std::string_view>& lines, int& pos, int)
    : ASeqenceElement(parent, stage, gmgr) {
    const StageTokens tokens(lines[pos]);
    // Options start after "Start auto"; "spawning" itself is just not an option.
    for (std::size_t i = 2; i < tokens.size(); ++i) {
        // Tokens left after this one. In "Start auto spawning Dukats 10% 1-5", Dukats is token 3
        // of 6, so 2 follow, just enough for its chance and range.
        const std::size_t following = tokens.size() - i - 1;
        if (tokens[i] == "Dukats" && following >= 2) {
            dukatChance = ReadPercentage(tokens[i + 1]);
            const std::string_view range = tokens[i + 2];
            const std::size_t dash = range.find('-');
            // Exactly one dash is accepted, so a negative bound such as "-1-5" is refused.
            if (dash == std::string_view::npos || range.find('-', dash + 1) != std::string_view::npos)
                throw std::runtime_error("Dukat range '" + std::string(range) +
                                         "' is not two integers joined by '-'.");
            dukatMin = Util::ParseInt(range.substr(0, dash));
            dukatMax = Util::ParseInt(range.substr(dash + 1));
            i += 2;
        } else if (tokens[i] == "Time" && following >= 1) {
            timeChance = ReadPercentage(tokens[++i]);
        } else if (tokens[i] == "Max" && following >= 1) {
            maxActiveTargets = Util::ParseInt(tokens[++i]);
        }
        // Unknown tokens, and options without their values, are ignored.
    }
    ++pos;
}

void StartSpawning::InternalStart() {
    if (maxActiveTargets > 0) Game().SetMaxActiveTargets(maxActiveTargets);
    // The element hands itself over as listener, so it must stay alive while targets spawned this
    // way can still report.
    Game().StartEndlessSpawning(this, dukatChance, dukatMin, dukatMax, timeChance);
}

std::string StartSpawning::ToString() const {
    return "Start spawning (Dukats " + std::to_string(PercentText(dukatChance)) + "% [" +
           std::to_string(dukatMin) + " - " + std::to_string(dukatMax) + "], Time " +
           std::to_string(PercentText(timeChance)) + "%)";
}

void StartSpawning::ReportFields(IFieldSink& sink) const {
    sink.Float("dukatChance", dukatChance);
    sink.Int("dukatMin", dukatMin);
    sink.Int("dukatMax", dukatMax);
    sink.Float("timeChance", timeChance);
    sink.Int("maxActiveTargets", maxActiveTargets);
}
