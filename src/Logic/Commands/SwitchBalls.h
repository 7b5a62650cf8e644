#pragma once
// "Switch balls to regular|bomb|electro": selects the ball type the player kicks next.
#include "Logic/ASeqenceElement.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

class SwitchBalls : public ASeqenceElement {
public:
    // Ball names in scripts; the index is the ball type id.
    static constexpr std::array<std::string_view, 3> ballNames = {"regular", "bomb", "electro"};

    SwitchBalls(ASeqenceElement* parent, ::Stage* stage, IStageContext* gmgr,
                std::vector<std::string_view>& lines, int& pos, int baseIndent);

    std::string ToString() const override { return "Switch balls (" + std::to_string(ballsID) + ")"; }
    const char* ClassName() const override { return "SwitchBalls"; }
    void ReportFields(IFieldSink& sink) const override { sink.Int("ballsID", ballsID); }

    int BallsID() const { return ballsID; }

protected:
    void InternalStart() override;
    bool InternalIsDone() const override { return true; }
    ::Outcome InternalOutcome() const override { return ::Outcome::Neutral; }

private:
    int ballsID = 0;
};
