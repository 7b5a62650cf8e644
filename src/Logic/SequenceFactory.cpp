#include "Logic/SequenceFactory.h"

#include "Core/Util.h"
#include "Logic/Barrier.h"
#include "Logic/BasicSequence.h"
#include "Logic/Commands/ActivateEffect.h"
#include "Logic/Commands/Announce.h"
#include "Logic/Commands/HideAllTargets.h"
#include "Logic/Commands/HideTarget.h"
#include "Logic/Commands/Input.h"
#include "Logic/Commands/Message.h"
#include "Logic/Commands/MoveCamera.h"
#include "Logic/Commands/Shooting.h"
#include "Logic/Commands/ShowTarget.h"
#include "Logic/Commands/StartSpawning.h"
#include "Logic/Commands/StopEffect.h"
#include "Logic/Commands/StopSpawning.h"
#include "Logic/Commands/SwitchBalls.h"
#include "Logic/Commands/Timer.h"
#include "Logic/Commands/Transition.h"
#include "Logic/Commands/Tutorial.h"
#include "Logic/Commands/Wait.h"
#include "Logic/HitSequence.h"
#include "Logic/ParsingException.h"

#include <array>

namespace {
constexpr std::string_view firstPrefix = "[First] ";
constexpr std::string_view laterPrefix = "[Later] ";

// Lines inside a block that open a plain nested block.
constexpr std::array<std::string_view, 6> blockOpeners = {
    "Sequence start:", "Setup:", "First time:", "On win:", "On fail:", "[Sequence] "};

std::string RemoveAll(std::string_view from, std::string_view text) {
    std::string line(from);
    for (std::size_t at = line.find(text); at != std::string::npos; at = line.find(text, at))
        line.erase(at, text.size());
    return line;
}
} // namespace

std::unique_ptr<ASeqenceElement> SequenceFactory::ParseLine(ASeqenceElement* parent, ::Stage* stage,
                                                            IStageContext* gmgr, std::string_view fileName,
                                                            std::vector<std::string_view>& lines,
                                                            int baseIndent, int& pos) {
    int indent = 0;
    std::string_view rest = Util::FindIndents(lines[pos], indent);
    if (indent < baseIndent) return nullptr;

    // Blocks parse recursively, so an absurd nesting would overflow the stack (and the run-time's).
    int depth = 0;
    for (const ASeqenceElement* up = parent; up; up = up->Parent())
        ++depth;
    if (depth > MaxBlockDepth)
        throw ParsingException("Blocks are nested more than " + std::to_string(MaxBlockDepth) + " deep.",
                               std::string(fileName), pos, std::string(rest));

    RunFilter filter = RunFilter::Always;
    std::string unprefixed; // only a prefixed line needs a copy; others are read in place
    std::string_view text = rest;
    if (rest.starts_with(firstPrefix) || rest.starts_with(laterPrefix)) {
        const bool first = rest.starts_with(firstPrefix);
        filter = first ? RunFilter::FirstTimeOnly : RunFilter::LaterOnly;
        unprefixed = rest.substr(firstPrefix.size());
        text = unprefixed;
        // The command reads its line from `lines`, so the prefix goes from there too.
        lines[pos] = stage->KeepLine(RemoveAll(lines[pos], first ? firstPrefix : laterPrefix));
    }

    const int sourceLine = pos + 1;
    std::unique_ptr<ASeqenceElement> element;
    // The first letter rules out nearly every keyword without comparing the rest.
    const auto begins = [&](std::string_view keyword) {
        return !text.empty() && text[0] == keyword[0] && text.starts_with(keyword);
    };
    const auto opensBlock = [&] {
        for (std::string_view opener : blockOpeners)
            if (begins(opener)) return true;
        return false;
    };

    if (opensBlock())
        element = std::make_unique<BasicSequence>(parent, stage, gmgr, lines, pos, indent);
    else if (begins("Hit "))
        element = std::make_unique<HitSequence>(parent, stage, gmgr, lines, pos, indent);
    else if (begins("Wait "))
        element = std::make_unique<Wait>(parent, stage, gmgr, lines, pos, indent);
    else if (begins("Announce "))
        element = std::make_unique<Announce>(parent, stage, gmgr, lines, pos, indent);
    else if (begins("Message "))
        element = std::make_unique<Message>(parent, stage, gmgr, lines, pos, indent);
    else if (begins("Transition "))
        element = std::make_unique<Transition>(parent, stage, gmgr, lines, pos, indent);
    else if (begins("Move camera to "))
        element = std::make_unique<MoveCamera>(parent, stage, gmgr, lines, pos, indent);
    else if (begins("Input "))
        element = std::make_unique<Input>(parent, stage, gmgr, lines, pos, indent);
    else if (begins("Shooting "))
        element = std::make_unique<Shooting>(parent, stage, gmgr, lines, pos, indent);
    else if (begins("Switch balls to "))
        element = std::make_unique<SwitchBalls>(parent, stage, gmgr, lines, pos, indent);
    else if (begins("Timer "))
        element = std::make_unique<Timer>(parent, stage, gmgr, lines, pos, indent);
    else if (begins("---") || begins("==="))
        element = std::make_unique<Barrier>(parent, stage, gmgr, lines, pos, indent);
    else if (begins("Tutorial "))
        element = std::make_unique<Tutorial>(parent, stage, gmgr, lines, pos, indent);
    else if (begins("+"))
        element = std::make_unique<ShowTarget>(parent, stage, gmgr, lines, pos, indent);
    else if (begins("-"))
        element = std::make_unique<HideTarget>(parent, stage, gmgr, lines, pos, indent);
    else if (begins("Activate effect "))
        element = std::make_unique<ActivateEffect>(parent, stage, gmgr, lines, pos, indent);
    else if (begins("Stop effect")) {
        element = std::make_unique<StopEffect>(parent, stage, gmgr);
        ++pos;
    } else if (begins("Hide all targets")) {
        element = std::make_unique<HideAllTargets>(parent, stage, gmgr);
        ++pos;
    } else if (begins("Start auto spawning"))
        element = std::make_unique<StartSpawning>(parent, stage, gmgr, lines, pos, indent);
    else if (begins("Stop auto spawning")) {
        element = std::make_unique<StopSpawning>(parent, stage, gmgr);
        ++pos;
    } else
        throw ParsingException("Uknown command '" + std::string(text) + "'.", std::string(fileName), pos,
                               std::string(text));

    element->SetFilter(filter);
    element->SetSourceLine(sourceLine);
    return element;
}
