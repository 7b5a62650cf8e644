/*
 * Parses a switch for shooting and passes it to the game on start. It holds until something else
 * sets it, such as a "===" barrier.
 */
#include "Logic/Commands/Shooting.h"

#include "Core/Util.h"
#include "Logic/IStageContext.h"
#include "Logic/ParsingException.h"
#include "Logic/StageTokens.h"

Shooting::Shooting(ASeqenceElement* parent, ::Stage* stage, IStageContext* gmgr,
                   std::vector<std::string_view>& lines, int& pos, int)
    : ASeqenceElement(parent, stage, gmgr) {
    const StageTokens tokens(lines[pos]);
    // Guards the read of token 1, as token 0 is the command word.
    if (tokens.size() < 2)
        throw ParsingException("'Shooting' needs a true/false argument.", "UNKNOWN", pos,
                               std::string(lines[pos]));
    Enable = Util::ParseFuzzyBool(tokens[1]);
    ++pos;
}

void Shooting::InternalStart() {
    Game().SetShootingEnabled(Enable);
    done = true;
}

std::string Shooting::ToString() const {
    return std::string("Shooting (") + Util::BoolText(Enable) + ")";
}
