/*
 * Wraps the derived elements' Internal methods in the shared life cycle. Start, Update, IsDone and
 * Outcome all ask ShouldRun first, so a filtered element does nothing, counts as done and stays
 * neutral. Target events climb the parent chain and are counted at each level up to the root.
 */
#include "Logic/ASeqenceElement.h"

#include <stdexcept>

ASeqenceElement::ASeqenceElement(ASeqenceElement* parentElement, ::Stage* owner, IStageContext* game)
    : gmgr(game), stage(owner), parent(parentElement) {}

void ASeqenceElement::NotifyTargetShown(ITarget& source) {
    const bool bonus = source.IsBonus();
    for (ASeqenceElement* e = this; e; e = e->parent) {
        ++(bonus ? e->bonusTargetsShown : e->majorTargetsShown);
        ++e->totalTargetsActive;
    }
}

void ASeqenceElement::NotifyTargetHit(ITarget& source) {
    const bool bonus = source.IsBonus();
    for (ASeqenceElement* e = this; e; e = e->parent) {
        ++(bonus ? e->bonusTargetsHit : e->majorTargetsHit);
        // Both a hit and a hide take the target off the active count, so one target must not
        // report both.
        --e->totalTargetsActive;
    }
}

void ASeqenceElement::NotifyTargetHidden(ITarget& source) {
    const bool bonus = source.IsBonus();
    for (ASeqenceElement* e = this; e; e = e->parent) {
        ++(bonus ? e->bonusTargetsHidden : e->majorTargetsHidden);
        --e->totalTargetsActive;
    }
}

void ASeqenceElement::Start(StageIteration mode) {
    // Stored before the filter check, because ShouldRun reads it.
    retryMode = mode;
    if (!ShouldRun()) return;
    // Only this element's counters restart; the enclosing blocks keep their totals.
    majorTargetsShown = bonusTargetsShown = 0;
    majorTargetsHit = bonusTargetsHit = 0;
    majorTargetsHidden = bonusTargetsHidden = 0;
    totalTargetsActive = 0;
    InternalStart();
}

void ASeqenceElement::Update() {
    if (ShouldRun()) InternalUpdate();
}

bool ASeqenceElement::ShouldRun() const {
    switch (filter) {
    case RunFilter::Always:
        return true;
    case RunFilter::FirstTimeOnly:
        return retryMode == StageIteration::FirstRunFirstTime;
    case RunFilter::LaterOnly:
        return retryMode != StageIteration::FirstRunFirstTime;
    }
    return true;
}

bool ASeqenceElement::IsDone() const {
    return !ShouldRun() || InternalIsDone();
}

Outcome ASeqenceElement::Outcome() const {
    return ShouldRun() ? InternalOutcome() : ::Outcome::Neutral;
}

IStageContext& ASeqenceElement::Game() const {
    if (!gmgr) throw std::logic_error("A stage script element was run without a game to run in.");
    return *gmgr;
}
