#pragma once
// "Move camera to OBJECT|ROOM_START [over DURATION]": flies the camera to a room object's pose (or
// home to the shooting spot) and keeps the script waiting for the flight (1 second by default).
#include "Logic/ASeqenceElement.h"

#include <string>
#include <vector>

class MoveCamera : public ASeqenceElement {
public:
    MoveCamera(ASeqenceElement* parent, ::Stage* stage, IStageContext* gmgr,
               std::vector<std::string_view>& lines, int& pos, int baseIndent);

    std::string ToString() const override;
    const char* ClassName() const override { return "MoveCamera"; }
    void ReportFields(IFieldSink& sink) const override;

    const std::string& ObjectName() const { return objectName; }
    bool RoomStart() const { return roomStart; }
    float TransitionTime() const { return transitionTime; }

protected:
    void InternalStart() override;
    void InternalUpdate() override;
    bool InternalIsDone() const override { return done; }
    ::Outcome InternalOutcome() const override { return ::Outcome::Neutral; }

private:
    bool done = false;
    std::string objectName;
    bool roomStart = false;
    float transitionTime = 1;
    float time = 0;
};
