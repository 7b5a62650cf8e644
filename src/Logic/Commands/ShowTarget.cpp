/*
 * Reads a tag and a free mix of options, then asks the room's spawner for a target with those
 * settings. The element passes itself along, which ties the target to the counters here and in the
 * enclosing blocks, where a barrier looks for them. After that it either finishes at once or holds
 * the script for a fixed time, whatever happens to the target.
 */
#include "Logic/Commands/ShowTarget.h"

#include "Core/Util.h"
#include "Logic/IStageContext.h"
#include "Logic/StageIterationUtils.h"
#include "Logic/StageTokens.h"
#include "Platform/Log.h"

namespace {
constexpr float defaultWait = 0.5f;
}

ShowTarget::ShowTarget(ASeqenceElement* parent, ::Stage* stage, IStageContext* gmgr,
                       std::vector<std::string_view>& lines, int& pos, int)
    : ASeqenceElement(parent, stage, gmgr) {
    const StageTokens tokens(lines[pos]);
    TargetTag = std::string(tokens[0].substr(1));
    // Options may come in any order, and a repeated value replaces the earlier one. Those that
    // take a value step `i` past it, so it isn't read as an option itself.
    for (std::size_t i = 1; i < tokens.size(); ++i) {
        const std::string_view token = tokens[i];
        const bool hasNext = i + 1 < tokens.size();
        if (token.starts_with('$')) {
            // "$25" gives 25.
            DukatBonus = Util::ParseInt(token.substr(1));
        } else if (token == "ShowOff") {
            ShowOff = true;
        } else if (token == "ShowOffFirstTime") {
            ShowOff = true;
            FirstTimeOnly = true;
        } else if (token == "Bonus") {
            Bonus = true;
        } else if (token == "Wait") {
            blocking = true;
            // The next token is taken as the time even when it is no number (it then reads as 0).
            if (hasNext) Util::TryParseSeconds(tokens[++i], customTimeout);
        } else if (token == "TimeBonus") {
            if (hasNext) Util::TryParseSeconds(tokens[++i], timeBonus);
        } else if (token == "Effect") {
            if (hasNext) {
                const std::string_view name = tokens[++i];
                effect = GameEffectFactory::GetEffect(name);
                // The target is still shown, just without an effect.
                if (!effect) Log::Error("There's no effect named '" + std::string(name) + "'");
            }
        }
        // Unknown options are ignored.
    }
    ++pos;
}

void ShowTarget::InternalStart() {
    done = false;
    if (ITargetSpawner* spawner = Game().GetSpawner(TargetTag)) {
        const StageIteration play = RetryMode();
        // The bonus is offered on a first run only; later runs spawn the same target with 0.
        const int dukats = StageIterationUtils::IsFirstRun(play) ? DukatBonus : 0;
        // Plain "ShowOff" applies on every play, while "ShowOffFirstTime" is dropped on a retry
        // within the run.
        const bool showOff = ShowOff && !(FirstTimeOnly && StageIterationUtils::IsRetryInRun(play));
        spawner->SpawnTarget(this, dukats, 0, showOff, Bonus, timeBonus, effect);
    } else {
        Log::Error("ShowTarget error: spawner '" + TargetTag + "' does not exist!");
    }
    // Reached even when the spawner is missing, so a blocking line keeps its pause. A time of 0
    // means the default here too, so "Wait" can't ask for no wait.
    if (blocking)
        timeout = customTimeout == 0 ? defaultWait : customTimeout;
    else
        done = true;
}

void ShowTarget::InternalUpdate() {
    if (!blocking || done) return;
    timeout -= Game().DeltaTime();
    // Zero is not enough: the default 0.5 in steps of 0.25 reaches 0 on the second update and
    // finishes on the third.
    if (timeout < 0) done = true;
}

std::string ShowTarget::ToString() const {
    return "Show target (" + TargetTag + ")";
}

void ShowTarget::ReportFields(IFieldSink& sink) const {
    sink.Text("TargetTag", TargetTag);
    sink.Int("DukatBonus", DukatBonus);
    sink.Bool("ShowOff", ShowOff);
    sink.Bool("FirstTimeOnly", FirstTimeOnly);
    sink.Bool("Bonus", Bonus);
    sink.Bool("blocking", blocking);
    sink.Float("customTimeout", customTimeout);
    sink.Float("timeBonus", timeBonus);
    if (effect)
        sink.Text("effect", GameEffectFactory::Name(*effect));
    else
        sink.Null("effect");
}
