/*
 * Turns one script line into the element it stands for. ParseLine measures the indent, leaves a
 * line that closes the caller's block alone, takes off a play prefix and asks KindOf for the kind;
 * a switch then constructs the matching class. KindOf searches a keyword table grouped by first
 * byte at compile time. `lines` and `pos` are shared with the caller and with constructors that
 * read arguments: a prefixed line is rewritten in the list before its element reads it, and `pos`
 * has to be past the element's lines on return.
 */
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

#include <algorithm>
#include <array>

namespace {
// Both prefixes are eight characters long, and ParseLine relies on it: it cuts either one off with
// firstPrefix.size(). The closing space belongs to them, so "[First]Hit 3" does not count as
// prefixed.
constexpr std::string_view firstPrefix = "[First] ";
constexpr std::string_view laterPrefix = "[Later] ";

// What a line inside a block is, by the keyword it starts with.
enum class LineKind : uint8_t {
    Block, // opens a plain nested block
    Hit,
    Wait,
    Announce,
    Message,
    Transition,
    MoveCamera,
    Input,
    Shooting,
    SwitchBalls,
    Timer,
    Barrier,
    Tutorial,
    ShowTarget,
    HideTarget,
    ActivateEffect,
    StopEffect,
    HideAllTargets,
    StartSpawning,
    StopSpawning,
    Unknown,
};

struct Keyword {
    // Compared case-sensitively and in full, trailing space included: "Hit 3" is a hit, a bare
    // "Hit" is Unknown.
    std::string_view Word;
    LineKind Kind;
};

// Every keyword once, in the order they are tried ("---" before "-"); none but those two is a
// prefix of another.
constexpr Keyword keywords[] = {
    {"Sequence start:", LineKind::Block},
    {"Setup:", LineKind::Block},
    {"First time:", LineKind::Block},
    {"On win:", LineKind::Block},
    {"On fail:", LineKind::Block},
    {"[Sequence] ", LineKind::Block},
    {"Hit ", LineKind::Hit},
    {"Wait ", LineKind::Wait},
    {"Announce ", LineKind::Announce},
    {"Message ", LineKind::Message},
    {"Transition ", LineKind::Transition},
    {"Move camera to ", LineKind::MoveCamera},
    {"Input ", LineKind::Input},
    {"Shooting ", LineKind::Shooting},
    {"Switch balls to ", LineKind::SwitchBalls},
    {"Timer ", LineKind::Timer},
    {"---", LineKind::Barrier},
    {"===", LineKind::Barrier},
    {"Tutorial ", LineKind::Tutorial},
    {"+", LineKind::ShowTarget},
    {"-", LineKind::HideTarget},
    {"Activate effect ", LineKind::ActivateEffect},
    {"Stop effect", LineKind::StopEffect},
    {"Hide all targets", LineKind::HideAllTargets},
    {"Start auto spawning", LineKind::StartSpawning},
    {"Stop auto spawning", LineKind::StopSpawning},
};
constexpr std::size_t keywordCount = std::size(keywords);

// The keywords by their first byte, each byte's in the order above: a line is compared only with
// the few that can match it.
struct KeywordIndex {
    // One entry for each byte value plus an end mark, so that start[b + 1] exists for byte 255
    // too. A byte that starts no keyword has two equal neighbours, hence an empty range.
    std::array<uint8_t, 257> start{}; // keywords of byte b: order[start[b]] .. order[start[b + 1] - 1]
    std::array<uint8_t, keywordCount> order{};
};
// Collects the keyword positions byte by byte, keeping table order within a byte. '+' (43) comes
// first: start[43] is 0 and order[0] is 19. '-' (45) then gets start[45] = 1 and start[46] = 3,
// with order[1] = 16 for "---" and order[2] = 20 for "-", so the longer one is still tried first.
constexpr KeywordIndex MakeKeywordIndex() {
    KeywordIndex index;
    std::size_t n = 0;
    for (int b = 0; b < 256; ++b) {
        index.start[static_cast<std::size_t>(b)] = static_cast<uint8_t>(n);
        for (std::size_t k = 0; k < keywordCount; ++k)
            if (static_cast<unsigned char>(keywords[k].Word[0]) == b)
                index.order[n++] = static_cast<uint8_t>(k);
    }
    index.start[256] = static_cast<uint8_t>(n);
    return index;
}
constexpr KeywordIndex keywordIndex = MakeKeywordIndex();

// The first candidate that fits wins: "-- x" fails against "---", then matches "-" and is a
// HideTarget, while "---" is a Barrier.
LineKind KindOf(std::string_view text) {
    if (text.empty()) return LineKind::Unknown;
    // Where char is signed, a byte above 127 would be a negative index without this cast.
    const auto b = static_cast<unsigned char>(text[0]);
    for (std::size_t i = keywordIndex.start[b]; i < keywordIndex.start[b + 1u]; ++i) {
        const Keyword& k = keywords[keywordIndex.order[i]];
        // Keywords are a few bytes: compared in place, without a library call per candidate.
        if (text.size() >= k.Word.size() && std::equal(k.Word.begin(), k.Word.end(), text.begin()))
            return k.Kind;
    }
    return LineKind::Unknown;
}

// Each erase pulls the rest of the line left, so the search resumes at the same place. Leading
// TABs stay, and with them the indent the element's constructor will see.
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
    // Tested before anything is changed, so the enclosing block finds the line and `pos` as they
    // were. An indent deeper than asked for is accepted and becomes the element's own.
    if (indent < baseIndent) return nullptr;

    // Blocks parse recursively, so an absurd nesting would overflow the stack (and the run-time's).
    int depth = 0;
    for (const ASeqenceElement* up = parent; up; up = up->Parent())
        ++depth;
    // A section's opening line has no parent and counts 0, a line directly inside it 1. A line
    // with 64 blocks around it still passes; with 65 it throws before another constructor is
    // entered.
    if (depth > MaxBlockDepth)
        throw ParsingException("Blocks are nested more than " + std::to_string(MaxBlockDepth) + " deep.",
                               std::string(fileName), pos, std::string(rest));

    RunFilter filter = RunFilter::Always;
    std::string unprefixed; // only a prefixed line needs a copy; others are read in place
    std::string_view text = rest;
    if (rest.starts_with(firstPrefix) || rest.starts_with(laterPrefix)) {
        const bool first = rest.starts_with(firstPrefix);
        filter = first ? RunFilter::FirstTimeOnly : RunFilter::LaterOnly;
        // `text` views this string, which therefore has to outlive the switch and its error
        // message. One prefix is taken off, not two: "[First] [Later] Hit 3" leaves "[Later] Hit
        // 3", which matches no keyword.
        unprefixed = rest.substr(firstPrefix.size());
        text = unprefixed;
        // The command reads its line from `lines`, so the prefix goes from there too.
        lines[pos] = stage->KeepLine(RemoveAll(lines[pos], first ? firstPrefix : laterPrefix));
    }

    // Counted from 1, and taken now because `pos` moves while the element is built.
    const int sourceLine = pos + 1;
    std::unique_ptr<ASeqenceElement> element;
    // Constructors given `lines` and `pos` are relied on to step past what they read. The other
    // commands have no arguments to read, so their cases advance `pos` here; otherwise the caller
    // would meet the same line again.
    switch (KindOf(text)) {
    case LineKind::Block:
        element = std::make_unique<BasicSequence>(parent, stage, gmgr, lines, pos, indent);
        break;
    case LineKind::Hit:
        element = std::make_unique<HitSequence>(parent, stage, gmgr, lines, pos, indent);
        break;
    case LineKind::Wait:
        element = std::make_unique<Wait>(parent, stage, gmgr, lines, pos, indent);
        break;
    case LineKind::Announce:
        element = std::make_unique<Announce>(parent, stage, gmgr, lines, pos, indent);
        break;
    case LineKind::Message:
        element = std::make_unique<Message>(parent, stage, gmgr, lines, pos, indent);
        break;
    case LineKind::Transition:
        element = std::make_unique<Transition>(parent, stage, gmgr, lines, pos, indent);
        break;
    case LineKind::MoveCamera:
        element = std::make_unique<MoveCamera>(parent, stage, gmgr, lines, pos, indent);
        break;
    case LineKind::Input:
        element = std::make_unique<Input>(parent, stage, gmgr, lines, pos, indent);
        break;
    case LineKind::Shooting:
        element = std::make_unique<Shooting>(parent, stage, gmgr, lines, pos, indent);
        break;
    case LineKind::SwitchBalls:
        element = std::make_unique<SwitchBalls>(parent, stage, gmgr, lines, pos, indent);
        break;
    case LineKind::Timer:
        element = std::make_unique<Timer>(parent, stage, gmgr, lines, pos, indent);
        break;
    case LineKind::Barrier:
        element = std::make_unique<Barrier>(parent, stage, gmgr, lines, pos, indent);
        break;
    case LineKind::Tutorial:
        element = std::make_unique<Tutorial>(parent, stage, gmgr, lines, pos, indent);
        break;
    case LineKind::ShowTarget:
        element = std::make_unique<ShowTarget>(parent, stage, gmgr, lines, pos, indent);
        break;
    case LineKind::HideTarget:
        element = std::make_unique<HideTarget>(parent, stage, gmgr, lines, pos, indent);
        break;
    case LineKind::ActivateEffect:
        element = std::make_unique<ActivateEffect>(parent, stage, gmgr, lines, pos, indent);
        break;
    case LineKind::StopEffect:
        element = std::make_unique<StopEffect>(parent, stage, gmgr);
        ++pos;
        break;
    case LineKind::HideAllTargets:
        element = std::make_unique<HideAllTargets>(parent, stage, gmgr);
        ++pos;
        break;
    case LineKind::StartSpawning:
        element = std::make_unique<StartSpawning>(parent, stage, gmgr, lines, pos, indent);
        break;
    case LineKind::StopSpawning:
        element = std::make_unique<StopSpawning>(parent, stage, gmgr);
        ++pos;
        break;
    // `pos` still stands on the offending line, so the exception points at it. Every other case
    // builds something, so `element` is set once the switch is left.
    case LineKind::Unknown:
        throw ParsingException("Uknown command '" + std::string(text) + "'.", std::string(fileName), pos,
                               std::string(text));
    }

    // Applied after construction, so neither the constructor nor child lines read in it can ask
    // this element for its filter.
    element->SetFilter(filter);
    element->SetSourceLine(sourceLine);
    return element;
}
