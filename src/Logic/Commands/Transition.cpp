/*
 * Checks the command's fixed words and stores the object, state and optional duration, then asks
 * the game for the movement when the element starts. Mistakes in the syntax stop parsing with an
 * exception, while names the room doesn't know show up at run time and are just logged, so the
 * stage carries on.
 */
#include "Logic/Commands/Transition.h"

#include "Core/Util.h"
#include "Logic/IStageContext.h"
#include "Logic/ParsingException.h"
#include "Logic/StageTokens.h"
#include "Platform/Log.h"

Transition::Transition(ASeqenceElement* parent, ::Stage* stage, IStageContext* gmgr,
                       std::vector<std::string_view>& lines, int& pos, int)
    : ASeqenceElement(parent, stage, gmgr) {
    const StageTokens tokens(lines[pos]);
    // Always throws, so each check below can rely on the earlier ones having passed.
    const auto fail = [&](const std::string& message) {
        throw ParsingException(message, "UNKNOWN", pos, std::string(lines[pos]));
    };
    // Four tokens are the short form, six add "over" and a duration. Five means "over" came
    // without its duration, or a stray word, and is refused. This check must come first because
    // the later ones index into the tokens.
    if (tokens.size() != 4 && tokens.size() != 6) fail("Invalid syntax for 'Transition'.");
    if (tokens[0] != "Transition") fail("Transition command doesn't start with 'Transition'");
    if (tokens[2] != "to") fail("Transition command doesn't have 'to' after object name.");
    // In the short form transitionTime stays 0, which asks for the moving part's default duration.
    if (tokens.size() == 6) {
        if (tokens[4] != "over") fail("Transition command doesn't have 'over' after target name.");
        transitionTime = Util::ParseDuration(tokens[5]);
    }
    // Copied into owned strings, as the tokens are local to the constructor and the names are
    // needed at start.
    objectName = std::string(tokens[1]);
    targetState = std::string(tokens[3]);
    ++pos;
}

void Transition::InternalStart() {
    switch (Game().TransitionObject(objectName, targetState, transitionTime)) {
    case IStageContext::TransitionResult::Started:
        break;
    case IStageContext::TransitionResult::NoObject:
        Log::Error("Transition command can't find an object named '" + objectName + "'.");
        break;
    case IStageContext::TransitionResult::NoSlider:
        Log::Error("Object '" + objectName + "' doesn't have a PositionSlider component attached.");
        break;
    case IStageContext::TransitionResult::NoState:
        Log::Error("Object '" + objectName + "' doesn't have a transition state named '" + targetState +
                   "'.");
        break;
    }
}

std::string Transition::TimeText(float time) {
    return time > 0 ? Util::FloatText(time) + " secs" : std::string(" default time");
}

std::string Transition::ToString() const {
    return "Transition (" + objectName + " -> " + targetState + ", " + TimeText(transitionTime) + ")";
}

void Transition::ReportFields(IFieldSink& sink) const {
    sink.Text("objectName", objectName);
    sink.Text("targetState", targetState);
    sink.Float("transitionTime", transitionTime);
}
