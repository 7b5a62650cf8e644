/*
 * Parses a switch for player input and passes it to the game on start, finishing in that same
 * call.
 */
#include "Logic/Commands/Input.h"

#include "Core/Util.h"
#include "Logic/IStageContext.h"
#include "Logic/ParsingException.h"
#include "Logic/StageTokens.h"

Input::Input(ASeqenceElement* parent, ::Stage* stage, IStageContext* gmgr,
             std::vector<std::string_view>& lines, int& pos, int)
    : ASeqenceElement(parent, stage, gmgr) {
    const StageTokens tokens(lines[pos]);
    // The command word is token 0, so this guards the read of token 1; further tokens are ignored.
    if (tokens.size() < 2)
        throw ParsingException("'Input' needs a true/false argument.", "UNKNOWN", pos,
                               std::string(lines[pos]));
    Enable = Util::ParseFuzzyBool(tokens[1]);
    ++pos;
}

void Input::InternalStart() {
    Game().SetInputEnabled(Enable);
    done = true;
}

std::string Input::ToString() const {
    return std::string("Input (") + Util::BoolText(Enable) + ")";
}
