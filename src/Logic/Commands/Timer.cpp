/*
 * Translates the word after the command into a TimerCommand during parsing, then applies it to the
 * owning stage when the element starts. The effect lives entirely in the stage, so it outlasts
 * this element, which keeps nothing but the chosen command.
 */
#include "Logic/Commands/Timer.h"

#include "Core/Util.h"
#include "Logic/ParsingException.h"
#include "Logic/Stage.h"

Timer::Timer(ASeqenceElement* parent, ::Stage* stage, IStageContext* gmgr,
             std::vector<std::string_view>& lines, int& pos, int)
    : ASeqenceElement(parent, stage, gmgr) {
    int indent = 0;
    const std::string word = Util::ToLower(Util::FindIndents(lines[pos], indent).substr(6)); // after "Timer "
    // The whole rest of the line must match one word; anything after it ends in the exception.
    if (word == "pause")
        command = TimerCommand::Pause;
    else if (word == "resume")
        command = TimerCommand::Resume;
    else if (word == "reset")
        command = TimerCommand::Reset;
    else
        throw ParsingException("Timer can 'pause', 'resume' or 'reset', not '" + word + "'.", "UNKNOWN", pos,
                               std::string(lines[pos]));
    ++pos;
}

void Timer::InternalStart() {
    switch (command) {
    case TimerCommand::Pause:
        // A flag, not a counter: after two pauses a single resume lets the clock go on.
        Stage()->TimerPaused = true;
        break;
    case TimerCommand::Resume:
        Stage()->TimerPaused = false;
        break;
    case TimerCommand::Reset:
        Stage()->ResetTimer();
        break;
    }
}

std::string Timer::ToString() const {
    return "Timer (" + std::string(Util::EnumName(command)) + ")";
}

void Timer::ReportFields(IFieldSink& sink) const {
    sink.Text("command", Util::EnumName(command));
}
