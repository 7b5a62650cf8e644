#pragma once
// "Tutorial TAG": starts the aiming tutorial pointing at the room's spawner TAG. The script goes on
// at once.
#include "Logic/ASeqenceElement.h"

#include <string>
#include <vector>

class Tutorial : public ASeqenceElement {
public:
    Tutorial(ASeqenceElement* parent, ::Stage* stage, IStageContext* gmgr,
             std::vector<std::string_view>& lines, int& pos, int baseIndent);

    std::string ToString() const override { return "Tutorial (" + TargetTag + ")"; }
    const char* ClassName() const override { return "Tutorial"; }
    void ReportFields(IFieldSink& sink) const override { sink.Text("TargetTag", TargetTag); }

    std::string TargetTag;

protected:
    void InternalStart() override;
    bool InternalIsDone() const override { return done; }
    ::Outcome InternalOutcome() const override { return ::Outcome::Neutral; }

private:
    bool done = false;
};
