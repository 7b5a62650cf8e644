#pragma once
// "Announce TEXT", "Announce #RRGGBB TEXT" or "Announce $NAME" (a predefined announcement).
#include "Logic/ASeqenceElement.h"

#include <array>
#include <string>
#include <vector>

class Announce : public ASeqenceElement {
public:
    static constexpr float DisplayLength = 2.0f; // seconds on screen

    Announce(ASeqenceElement* parent, ::Stage* stage, IStageContext* gmgr,
             std::vector<std::string_view>& lines, int& pos, int baseIndent);

    std::string ToString() const override { return "Announce (" + Text + ")"; }
    const char* ClassName() const override { return "Announce"; }
    void ReportFields(IFieldSink& sink) const override;

    std::string Text;
    std::array<float, 4> Color = {1, 1, 1, 1}; // red, green, blue, alpha

protected:
    void InternalStart() override;
    bool InternalIsDone() const override { return true; }
    ::Outcome InternalOutcome() const override { return ::Outcome::Neutral; }
};
