/*
 * Resolves the effect name while parsing, so a misspelt one is logged when the script is read, and
 * starts the stored effect when the element runs.
 */
#include "Logic/Commands/ActivateEffect.h"

#include "Core/Util.h"
#include "Logic/IStageContext.h"
#include "Logic/ParsingException.h"
#include "Logic/StageTokens.h"
#include "Platform/Log.h"

ActivateEffect::ActivateEffect(ASeqenceElement* parent, ::Stage* stage, IStageContext* gmgr,
                               std::vector<std::string_view>& lines, int& pos, int)
    : ASeqenceElement(parent, stage, gmgr) {
    const StageTokens tokens(lines[pos]);
    // The name is the third token, after "Activate" and "effect"; anything behind it is ignored.
    if (tokens.size() < 3)
        throw ParsingException("'Activate effect' needs an effect name.", "UNKNOWN", pos,
                               std::string(lines[pos]));
    effectName = std::string(tokens[2]);
    effect = GameEffectFactory::GetEffect(effectName);
    // Not fatal: the stage still plays, without the effect.
    if (!effect) Log::Error("There's no effect named '" + effectName + "'");
    ++pos;
}

void ActivateEffect::InternalStart() {
    // With an unknown name this does nothing, and as the element always reports done, the script
    // simply moves on.
    if (effect) Game().StartEffect(*effect, true);
}

void ActivateEffect::ReportFields(IFieldSink& sink) const {
    sink.Text("effectName", effectName);
    if (effect)
        sink.Text("effect", GameEffectFactory::Name(*effect));
    else
        sink.Null("effect");
}
