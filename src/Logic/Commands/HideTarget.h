#pragma once
// "-TAG [Wait [time]]": hides the target of the room's spawner TAG, optionally waiting for it to go.
#include "Logic/ASeqenceElement.h"

#include <string>
#include <vector>

class HideTarget : public ASeqenceElement {
public:
    // Where the spawner's hide animation starts.
    static constexpr float HideAnimationOffset = 2.0f;

    HideTarget(ASeqenceElement* parent, ::Stage* stage, IStageContext* gmgr,
               std::vector<std::string_view>& lines, int& pos, int baseIndent);

    std::string ToString() const override;
    const char* ClassName() const override { return "HideTarget"; }
    void ReportFields(IFieldSink& sink) const override;

    std::string TargetTag;
    bool Blocking() const { return blocking; }
    float CustomTimeout() const { return customTimeout; }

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
};
