#pragma once
// "Wait DURATION" keeps the script waiting for scaled game time; "Wait for timer" waits until the
// stage clock reaches the time limit.
#include "Logic/ASeqenceElement.h"

#include <string>
#include <vector>

class Wait : public ASeqenceElement {
public:
    Wait(ASeqenceElement* parent, ::Stage* stage, IStageContext* gmgr, std::vector<std::string_view>& lines,
         int& pos, int baseIndent);

    std::string ToString() const override;
    const char* ClassName() const override { return "Wait"; }
    void ReportFields(IFieldSink& sink) const override;

    float Delay() const { return delay; }
    bool StageTimeMode() const { return stageTimeMode; }

protected:
    void InternalStart() override { time = 0; }
    void InternalUpdate() override;
    bool InternalIsDone() const override;
    ::Outcome InternalOutcome() const override { return ::Outcome::Neutral; }

private:
    float time = 0;
    float delay = 0;
    bool stageTimeMode = false;
};
