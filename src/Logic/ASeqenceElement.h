#pragma once
// One node of a parsed stage script: a block or a command. Every element has the same life cycle
// (start, update once per frame, done, outcome), a run filter from its line's prefix, and counters of
// the targets shown, hit and hidden on behalf of it or anything below it.
#include "Logic/IFieldSink.h"
#include "Logic/ITargetListener.h"
#include "Logic/Outcome.h"
#include "Logic/RunFilter.h"
#include "Logic/StageIteration.h"

#include <memory>
#include <span>
#include <string>

class IStageContext;
class Stage;

class ASeqenceElement : public ITargetListener {
public:
    ASeqenceElement(ASeqenceElement* parent, ::Stage* stage, IStageContext* gmgr);
    ~ASeqenceElement() override = default;
    ASeqenceElement(const ASeqenceElement&) = delete;
    ASeqenceElement& operator=(const ASeqenceElement&) = delete;

    // One-line debug description.
    virtual std::string ToString() const = 0;

    // A target shown for this element counts here and in every enclosing block.
    void NotifyTargetShown(ITarget& source) final;
    void NotifyTargetHit(ITarget& source) final;
    void NotifyTargetHidden(ITarget& source) final;

    // Resets the counters and starts the element, unless its filter excludes this play.
    void Start(StageIteration retryMode);
    void Update();
    bool ShouldRun() const;
    bool IsDone() const;
    ::Outcome Outcome() const;

    IStageContext* GMgr() const { return gmgr; }
    ::Stage* Stage() const { return stage; }
    ASeqenceElement* Parent() const { return parent; }

    int MajorTargetsShown() const { return majorTargetsShown; }
    int BonusTargetsShown() const { return bonusTargetsShown; }
    int MajorTargetsHit() const { return majorTargetsHit; }
    int BonusTargetsHit() const { return bonusTargetsHit; }
    int MajorTargetsHidden() const { return majorTargetsHidden; }
    int BonusTargetsHidden() const { return bonusTargetsHidden; }
    int TotalTargetsActive() const { return totalTargetsActive; }
    int TargetsShown() const { return majorTargetsShown + bonusTargetsShown; }
    int TargetsHit() const { return majorTargetsHit + bonusTargetsHit; }
    int TargetsHidden() const { return majorTargetsHidden + bonusTargetsHidden; }

    StageIteration RetryMode() const { return retryMode; }
    RunFilter Filter() const { return filter; }
    void SetFilter(RunFilter value) { filter = value; }
    // The script line (from 1) the element was read from, so tools can point at it; 0 if unknown.
    int SourceLine() const { return sourceLine; }
    void SetSourceLine(int line) { sourceLine = line; }

    // For tools: the element's class name, the fields it parsed, and (blocks) its children.
    virtual const char* ClassName() const = 0;
    virtual void ReportFields(IFieldSink&) const {}
    virtual std::span<const std::unique_ptr<ASeqenceElement>> Children() const { return {}; }
    virtual bool IsBlock() const { return false; }

protected:
    virtual void InternalStart() {}
    virtual void InternalUpdate() {}
    virtual bool InternalIsDone() const = 0;
    virtual ::Outcome InternalOutcome() const = 0;

    // The game the element runs in. Running an element of a stage parsed without one is a
    // programming error.
    IStageContext& Game() const;

private:
    IStageContext* gmgr;
    ::Stage* stage;
    ASeqenceElement* parent;
    int majorTargetsShown = 0;
    int bonusTargetsShown = 0;
    int majorTargetsHit = 0;
    int bonusTargetsHit = 0;
    int majorTargetsHidden = 0;
    int bonusTargetsHidden = 0;
    StageIteration retryMode = StageIteration::FirstRunFirstTime;
    RunFilter filter = RunFilter::Always;
    int sourceLine = 0;
    int totalTargetsActive = 0;
};
