/*
 * Holds the script in one of two ways, chosen while parsing: by adding up frame times until a
 * delay is reached, or by comparing the stage clock with its limit. Starting the element zeroes
 * the sum, so a restarted wait runs its full length again.
 */
#include "Logic/Commands/Wait.h"

#include "Core/Util.h"
#include "Logic/IStageContext.h"
#include "Logic/Stage.h"

Wait::Wait(ASeqenceElement* parent, ::Stage* stage, IStageContext* gmgr, std::vector<std::string_view>& lines,
           int& pos, int)
    : ASeqenceElement(parent, stage, gmgr) {
    int indent = 0;
    const std::string_view rest = Util::FindIndents(lines[pos], indent).substr(5); // after "Wait "
    if (rest == "for timer")
        stageTimeMode = true;
    else
        delay = Util::ParseDuration(rest);
    ++pos;
}

void Wait::InternalUpdate() {
    time += Game().DeltaTime();
}

bool Wait::InternalIsDone() const {
    if (stageTimeMode) return Stage()->TimeElapsed() >= Stage()->TimeLimit;
    // With a delay of 2 and frames of 0.5 seconds, this turns true after the fourth update; a
    // delay of 0 is done at once.
    return time >= delay;
}

std::string Wait::ToString() const {
    return "Wait for " + Util::FloatText(delay) + " seconds (done = " + Util::BoolText(InternalIsDone()) +
           ")";
}

void Wait::ReportFields(IFieldSink& sink) const {
    sink.Float("delay", delay);
    sink.Bool("stageTimeMode", stageTimeMode);
}
