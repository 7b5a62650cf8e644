#pragma once
// "+TAG [options]": asks the room's spawner TAG for a target, optionally carrying Dukats, a time bonus,
// an effect or the bonus mark, optionally with the show-off presentation, optionally waiting a while.
#include "GameEffects/GameEffectFactory.h"
#include "Logic/ASeqenceElement.h"

#include <optional>
#include <string>
#include <vector>

class ShowTarget : public ASeqenceElement {
public:
    ShowTarget(ASeqenceElement* parent, ::Stage* stage, IStageContext* gmgr,
               std::vector<std::string_view>& lines, int& pos, int baseIndent);

    std::string ToString() const override;
    const char* ClassName() const override { return "ShowTarget"; }
    void ReportFields(IFieldSink& sink) const override;

    std::string TargetTag;
    int DukatBonus = 0; // paid only while the stage has never been completed
    bool ShowOff = false;
    bool FirstTimeOnly = false; // the show-off is left out on restarts
    bool Bonus = false;

    bool Blocking() const { return blocking; }
    float CustomTimeout() const { return customTimeout; }
    float TimeBonus() const { return timeBonus; }
    std::optional<EffectId> Effect() const { return effect; }

protected:
    void InternalStart() override;
    void InternalUpdate() override;
    bool InternalIsDone() const override { return done; }
    ::Outcome InternalOutcome() const override { return ::Outcome::Neutral; }

private:
    bool done = false;
    bool blocking = false;
    float timeout = 0;
    float customTimeout = 0; // 0: the default wait
    float timeBonus = 0;
    std::optional<EffectId> effect;
};
