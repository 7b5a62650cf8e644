#pragma once
// "Activate effect NAME": starts a game effect without a time limit; it runs until "Stop effect" or
// the end of the stage.
#include "GameEffects/GameEffectFactory.h"
#include "Logic/ASeqenceElement.h"

#include <optional>
#include <string>
#include <vector>

class ActivateEffect : public ASeqenceElement {
public:
    ActivateEffect(ASeqenceElement* parent, ::Stage* stage, IStageContext* gmgr,
                   std::vector<std::string_view>& lines, int& pos, int baseIndent);

    std::string ToString() const override { return "Activate effect (" + effectName + ")"; }
    const char* ClassName() const override { return "ActivateEffect"; }
    void ReportFields(IFieldSink& sink) const override;

    const std::string& EffectName() const { return effectName; }
    std::optional<EffectId> Effect() const { return effect; }

protected:
    void InternalStart() override;
    bool InternalIsDone() const override { return true; }
    ::Outcome InternalOutcome() const override { return ::Outcome::Neutral; }

private:
    std::string effectName = "NONE";
    std::optional<EffectId> effect; // none when the name is unknown (reported while parsing)
};
