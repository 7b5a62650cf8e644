#pragma once
// "Start auto spawning [Dukats P% MIN-MAX] [Time P%] [Max N]": switches on the game's automatic
// spawning of random targets. Every target it shows reports to this element, so it counts in the
// enclosing blocks even after the command itself has finished.
#include "Logic/ASeqenceElement.h"

#include <string>
#include <vector>

class StartSpawning : public ASeqenceElement {
public:
    StartSpawning(ASeqenceElement* parent, ::Stage* stage, IStageContext* gmgr,
                  std::vector<std::string_view>& lines, int& pos, int baseIndent);

    std::string ToString() const override;
    const char* ClassName() const override { return "StartSpawning"; }
    void ReportFields(IFieldSink& sink) const override;

    float DukatChance() const { return dukatChance; }
    int DukatMin() const { return dukatMin; }
    int DukatMax() const { return dukatMax; }
    float TimeChance() const { return timeChance; }
    int MaxActiveTargets() const { return maxActiveTargets; }

protected:
    void InternalStart() override;
    bool InternalIsDone() const override { return true; }
    ::Outcome InternalOutcome() const override { return ::Outcome::Neutral; }

private:
    float dukatChance = 0; // 0..1
    int dukatMin = 0;
    int dukatMax = 0;
    float timeChance = 0;      // 0..1
    int maxActiveTargets = -1; // 0 or less: keep the game's current limit
};
