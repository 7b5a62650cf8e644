/*
 * Reads the destination and flight time, starts the flight through the game, then runs its own
 * clock beside it. The script is released when that clock reaches the flight time; the camera
 * itself is not asked whether it has arrived.
 */
#include "Logic/Commands/MoveCamera.h"

#include "Core/Util.h"
#include "Logic/Commands/Transition.h"
#include "Logic/IStageContext.h"
#include "Logic/ParsingException.h"
#include "Logic/StageTokens.h"
#include "Platform/Log.h"

MoveCamera::MoveCamera(ASeqenceElement* parent, ::Stage* stage, IStageContext* gmgr,
                       std::vector<std::string_view>& lines, int& pos, int)
    : ASeqenceElement(parent, stage, gmgr) {
    const StageTokens tokens(lines[pos]);
    const auto fail = [&](const std::string& message) {
        throw ParsingException(message, "UNKNOWN", pos, std::string(lines[pos]));
    };
    // Four tokens without a duration, six with "over" and one. Checking the count first keeps the
    // indexing below in range.
    if (tokens.size() != 4 && tokens.size() != 6) fail("Invalid syntax for 'Move camera'.");
    if (tokens[0] != "Move" || tokens[1] != "camera" || tokens[2] != "to")
        fail("Move camera command doesn't start with 'Move camera to'");
    if (tokens.size() == 6) {
        if (tokens[4] != "over") fail("Transition command doesn't have 'over' after target name.");
        transitionTime = Util::ParseDuration(tokens[5]);
    }
    objectName = std::string(tokens[3]);
    roomStart = objectName == "ROOM_START";
    // Advanced last, so that `fail` reports the line being parsed.
    ++pos;
}

void MoveCamera::InternalStart() {
    done = false;
    if (roomStart) {
        Game().MoveCameraHome(transitionTime);
    } else if (!Game().MoveCameraTo(objectName, transitionTime)) {
        Log::Error("Transition command can't find an object named '" + objectName + "'.");
        done = true;
        return;
    }
    // Needed when the element is started again: a clock left at the flight time would make the
    // update return early, and the element would never finish.
    time = 0;
    // A zero duration doesn't hold up the script at all.
    if (transitionTime <= 0) done = true;
}

void MoveCamera::InternalUpdate() {
    if (done || time >= transitionTime) return;
    time += Game().DeltaTime();
    if (time >= transitionTime) done = true;
}

std::string MoveCamera::ToString() const {
    return "Move camera (" + objectName + ", " + Transition::TimeText(transitionTime) + ")";
}

void MoveCamera::ReportFields(IFieldSink& sink) const {
    sink.Text("objectName", objectName);
    sink.Bool("roomStart", roomStart);
    sink.Float("transitionTime", transitionTime);
}
