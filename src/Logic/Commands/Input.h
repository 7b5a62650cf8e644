#pragma once
// "Input on|off": lets the player aim, or not. The game switches it back on at every stage start.
#include "Logic/ASeqenceElement.h"

#include <string>
#include <vector>

class Input : public ASeqenceElement {
public:
    Input(ASeqenceElement* parent, ::Stage* stage, IStageContext* gmgr, std::vector<std::string_view>& lines,
          int& pos, int baseIndent);

    std::string ToString() const override;
    const char* ClassName() const override { return "Input"; }
    void ReportFields(IFieldSink& sink) const override { sink.Bool("Enable", Enable); }

    bool Enable = false;

protected:
    void InternalStart() override;
    bool InternalIsDone() const override { return done; }
    ::Outcome InternalOutcome() const override { return ::Outcome::Neutral; }

private:
    bool done = false;
};
