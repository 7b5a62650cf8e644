#pragma once
// "Transition OBJECT to STATE [over DURATION]": moves a part of the room (a gate, a platform) to one
// of its named states. The script does not wait for the movement.
#include "Logic/ASeqenceElement.h"

#include <string>
#include <vector>

class Transition : public ASeqenceElement {
public:
    Transition(ASeqenceElement* parent, ::Stage* stage, IStageContext* gmgr,
               std::vector<std::string_view>& lines, int& pos, int baseIndent);

    std::string ToString() const override;
    const char* ClassName() const override { return "Transition"; }
    void ReportFields(IFieldSink& sink) const override;

    const std::string& ObjectName() const { return objectName; }
    const std::string& TargetState() const { return targetState; }
    float TransitionTime() const { return transitionTime; }

    // "1.5 secs", or " default time" for 0 or less (the moving part's own duration).
    static std::string TimeText(float time);

protected:
    void InternalStart() override;
    bool InternalIsDone() const override { return true; }
    ::Outcome InternalOutcome() const override { return ::Outcome::Neutral; }

private:
    std::string objectName;
    std::string targetState;
    float transitionTime = 0;
};
