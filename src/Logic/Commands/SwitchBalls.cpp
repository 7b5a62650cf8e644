/*
 * Looks up the ball name while the script is parsed, so an unknown name is reported before the
 * stage runs, and selects the stored id when the element starts.
 */
#include "Logic/Commands/SwitchBalls.h"

#include "Core/Util.h"
#include "Logic/IStageContext.h"
#include "Logic/ParsingException.h"

#include <algorithm>

SwitchBalls::SwitchBalls(ASeqenceElement* parent, ::Stage* stage, IStageContext* gmgr,
                         std::vector<std::string_view>& lines, int& pos, int)
    : ASeqenceElement(parent, stage, gmgr) {
    int indent = 0;
    const std::string_view name =
        Util::Trim(Util::FindIndents(lines[pos], indent).substr(16)); // after "Switch balls to "
    // Only the script's word is lowered, so the entries of ballNames must stay lower case.
    const auto found = std::find(ballNames.begin(), ballNames.end(), Util::ToLower(name));
    if (found == ballNames.end())
        throw ParsingException("Ball name '" + std::string(name) + "' is invalid.", "UNKNOWN", pos,
                               std::string(lines[pos]));
    // The position in the table is the id: "bomb" gives 1. Reordering ballNames would change which
    // balls are selected.
    ballsID = static_cast<int>(found - ballNames.begin());
    ++pos;
}

void SwitchBalls::InternalStart() {
    Game().SelectBalls(ballsID);
}
