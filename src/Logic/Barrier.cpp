/*
 * Polls the enclosing block's counters on each update, because targets are counted for the
 * elements that show them and the blocks around those, not for this one.
 */
#include "Logic/Barrier.h"

#include "Core/Util.h"
#include "Logic/IStageContext.h"
#include "Logic/Stage.h"

Barrier::Barrier(ASeqenceElement* parent, ::Stage* stage, IStageContext* gmgr,
                 std::vector<std::string_view>& lines, int& pos, int)
    : ASeqenceElement(parent, stage, gmgr) {
    blockShooting = lines[pos].find("===") != std::string::npos;
    ++pos;
}

void Barrier::InternalUpdate() {
    const ASeqenceElement* block = Parent();
    if (done || !block) return;
    // Bonus targets don't hold it back. With 3 shown, 1 hit and 1 hidden, 2 < 3 keeps waiting;
    // with none shown, 0 < 0 is false and it opens on the first update.
    if (block->MajorTargetsHit() + block->MajorTargetsHidden() < block->MajorTargetsShown()) return;
    // Latched, so the switches below are thrown once per start.
    done = true;
    if (blockShooting) {
        Stage()->TimerPaused = true;
        Game().SetShootingEnabled(false);
    }
}

std::string Barrier::ToString() const {
    const ASeqenceElement* block = Parent();
    const int down = block ? block->MajorTargetsHit() + block->MajorTargetsHidden() : 0;
    const int needed = block ? block->MajorTargetsShown() : 0;
    return "Barrier (down:" + std::to_string(down) + ", needed:" + std::to_string(needed) +
           ", done = " + Util::BoolText(done) + ")";
}

void Barrier::ReportFields(IFieldSink& sink) const {
    sink.Bool("blockShooting", blockShooting);
}
