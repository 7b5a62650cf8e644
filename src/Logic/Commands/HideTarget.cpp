/*
 * Asks a spawner to hide its target and, if told to wait, counts a timer down before letting the
 * script go on. The wait is purely a matter of time: nothing here checks that the target has gone.
 */
#include "Logic/Commands/HideTarget.h"

#include "Core/Util.h"
#include "Logic/IStageContext.h"
#include "Logic/StageTokens.h"
#include "Platform/Log.h"

namespace {
constexpr float defaultWait = 2.0f;
}

HideTarget::HideTarget(ASeqenceElement* parent, ::Stage* stage, IStageContext* gmgr,
                       std::vector<std::string_view>& lines, int& pos, int)
    : ASeqenceElement(parent, stage, gmgr) {
    const StageTokens tokens(lines[pos]);
    // Drops the leading '-'.
    TargetTag = std::string(tokens[0].substr(1));
    for (std::size_t i = 1; i < tokens.size(); ++i) {
        if (tokens[i] != "Wait") continue; // the only option
        blocking = true;
        if (i + 1 < tokens.size()) Util::TryParseSeconds(tokens[++i], customTimeout);
    }
    ++pos;
}

void HideTarget::InternalStart() {
    done = false;
    ITargetSpawner* spawner = Game().GetSpawner(TargetTag);
    if (!spawner) {
        Log::Error("HideTarget error: spawner '" + TargetTag + "' does not exist!");
        // A wrong tag is logged and skipped, so it can't stall the script.
        done = true;
        return;
    }
    // Waiting only makes sense when a target is actually on its way out.
    if (spawner->HideTarget(HideAnimationOffset) && blocking)
        timeout = customTimeout == 0 ? defaultWait : customTimeout;
    else
        done = true;
}

void HideTarget::InternalUpdate() {
    if (!blocking || done) return;
    timeout -= Game().DeltaTime();
    // Strictly below zero: the default 2 seconds in steps of 0.5 reach 0 on the fourth update and
    // finish on the fifth.
    if (timeout < 0) done = true;
}

std::string HideTarget::ToString() const {
    return "Hide target (" + TargetTag + ")";
}

void HideTarget::ReportFields(IFieldSink& sink) const {
    sink.Text("TargetTag", TargetTag);
    sink.Bool("blocking", blocking);
    sink.Float("customTimeout", customTimeout);
}
