#include "Logic/Commands/Tutorial.h"

#include "Core/Util.h"
#include "Logic/IStageContext.h"
#include "Logic/ParsingException.h"
#include "Logic/StageTokens.h"
#include "Platform/Log.h"

Tutorial::Tutorial(ASeqenceElement* parent, ::Stage* stage, IStageContext* gmgr,
                   std::vector<std::string_view>& lines, int& pos, int)
    : ASeqenceElement(parent, stage, gmgr) {
    const StageTokens tokens(lines[pos]);
    if (tokens.size() < 2)
        throw ParsingException("'Tutorial' needs a spawner tag.", "UNKNOWN", pos, std::string(lines[pos]));
    TargetTag = std::string(tokens[1]);
    ++pos;
}

void Tutorial::InternalStart() {
    done = true;
    // Without the spawner there is nothing to point at; the stage goes on without the tutorial.
    if (!Game().StartControlsTutorial(TargetTag))
        Log::Error("Tutorial error: spawner '" + TargetTag + "' does not exist!");
}
