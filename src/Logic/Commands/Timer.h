/*
 * Declares a one-shot script element that stores which clock operation its line asked for. It
 * counts as done at all times and has a neutral outcome, so it neither holds up the script nor
 * decides a block's result.
 */
#pragma once
// "Timer pause|resume|reset": holds, releases or zeroes the stage clock.
#include "Logic/ASeqenceElement.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

class Timer : public ASeqenceElement {
public:
    enum class TimerCommand { Pause = 0, Resume = 1, Reset = 2 };
    // Names are listed by enumerator value, so Reset = 2 is at index 2; keep both lists in step.
    // As a friend defined in the class, it is found through its argument's type.
    friend constexpr std::array<std::string_view, 3> EnumNames(TimerCommand) {
        return {"Pause", "Resume", "Reset"};
    }
    friend constexpr std::string_view EnumTypeName(TimerCommand) { return "TimerCommand"; }

    Timer(ASeqenceElement* parent, ::Stage* stage, IStageContext* gmgr, std::vector<std::string_view>& lines,
          int& pos, int baseIndent);

    std::string ToString() const override;
    const char* ClassName() const override { return "Timer"; }
    void ReportFields(IFieldSink& sink) const override;

    TimerCommand Command() const { return command; }

protected:
    void InternalStart() override;
    bool InternalIsDone() const override { return true; }
    ::Outcome InternalOutcome() const override { return ::Outcome::Neutral; }

private:
    TimerCommand command = TimerCommand::Pause;
};
