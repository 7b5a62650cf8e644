#pragma once
// "Shooting on|off": lets the player kick, or not. The game switches it back on at every stage start.
#include "Logic/ASeqenceElement.h"

#include <string>
#include <vector>

class Shooting : public ASeqenceElement {
public:
    Shooting(ASeqenceElement* parent, ::Stage* stage, IStageContext* gmgr,
             std::vector<std::string_view>& lines, int& pos, int baseIndent);

    std::string ToString() const override;
    const char* ClassName() const override { return "Shooting"; }
    void ReportFields(IFieldSink& sink) const override { sink.Bool("Enable", Enable); }

    bool Enable = false;

protected:
    void InternalStart() override;
    bool InternalIsDone() const override { return done; }
    ::Outcome InternalOutcome() const override { return ::Outcome::Neutral; }

private:
    bool done = false;
};
