/*
 * Reads a stage script into header values and sections, then plays the sections one at a time.
 * Parse stores each field or has SequenceFactory build the section; Start fills the queue, and
 * Update drives Tick, which runs the clock, updates the current section and uses MainDone and
 * Advance to move on. isDone means that the outcome is decided, allDone that no section is left to
 * play. The queue holds bare pointers to sections the stage owns, so a section must not be
 * replaced during a play.
 */
#include "Logic/Stage.h"

#include "Core/Util.h"
#include "Logic/IStageContext.h"
#include "Logic/ParsingException.h"
#include "Logic/SequenceFactory.h"
#include "Logic/StageTokens.h"
#include "Platform/Log.h"

#include <algorithm>
#include <stdexcept>

// Field below names these positions: SequenceStartField is 14, the index of "Sequence start:". An
// entry added, moved or removed here needs the same change there, or Parse puts values into the
// wrong members.
const std::array<std::string_view, 23> Stage::HeaderFields = {
    "Title",      "Message",         "Bonus level",     "Regular balls", "Bomb balls",  "Electro balls",
    "Time limit", "3 stars:",        "2 stars:",        "1 star:",       "0 stars:",    "Announcements",
    "Combo",      "Hit ball reward", "Sequence start:", "Setup:",        "First time:", "On win:",
    "On fail:",   "[Sequence]",      "Wind strength",   "Ball TTL",      "Scoring on",
};

namespace {
// Positions in HeaderFields.
enum Field {
    TitleField,
    MessageField,
    BonusLevelField,
    RegularBallsField,
    BombBallsField,
    ElectroBallsField,
    TimeLimitField,
    ThreeStarsField,
    TwoStarsField,
    OneStarField,
    ZeroStarsField,
    AnnouncementsField,
    ComboField,
    HitBallRewardField,
    SequenceStartField,
    SetupField,
    FirstTimeField,
    OnWinField,
    OnFailField,
    CustomSequenceField,
    WindStrengthField,
    BallTTLField,
    ScoringOnField,
};

// Views into the script: its text outlives the parse.
std::vector<std::string_view> SplitLines(std::string_view data) {
    // Gives one line more than there are line breaks: "a\r\nb" yields "a" and "b", "a\n" yields
    // "a" and an empty line, and empty text yields one empty line.
    std::vector<std::string_view> lines;
    // One allocation for any script whose lines average 16 bytes or more (a longer list just grows).
    lines.reserve(data.size() / 16 + 1);
    std::size_t start = 0;
    while (true) {
        const std::size_t end = data.find('\n', start);
        std::string_view line = data.substr(start, end == std::string_view::npos ? end : end - start);
        // "\r\n" is one line break; a lone "\r" stays part of the line.
        if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        lines.emplace_back(line);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return lines;
}
} // namespace

Stage::Stage(IStageContext* game, std::string_view fileName, std::string_view data)
    : Stage(game, fileName, data, game ? StageParseMode::Full : StageParseMode::HeaderOnly) {}

Stage::Stage(IStageContext* game, std::string_view fileName, std::string_view data, StageParseMode mode)
    : gmgr(game) {
    std::vector<std::string_view> lines = SplitLines(data);
    Parse(fileName, lines, 0, 0, mode == StageParseMode::Full);
    keptLines.clear(); // nothing parsed keeps a view of a line
}

// `param` comes back as a view of the matching name itself, not of the line; Parse needs that to
// tell the field by its address. Names must not be empty, as their first character is read.
bool Stage::FindHeaderField(std::string_view line, std::span<const std::string_view> headerFields,
                            std::string_view& param, std::string_view& value) {
    if (line.empty()) return false;
    for (std::string_view name : headerFields) {
        // The first letter rules out nearly every name without comparing the rest.
        if (name[0] != line[0]) continue;
        if (Util::GetArgument(line, name, value)) {
            param = name;
            return true;
        }
    }
    return false;
}

int Stage::ParseBallValue(std::string_view value) {
    const std::string lower = Util::ToLower(value);
    if (lower == "infinite" || lower == "inf") return UnlimitedBalls;
    return Util::ParseInt(value);
}

void Stage::ParseTimeLimit(std::string_view value) {
    const auto pieces = Util::SplitSpaces(value);
    float seconds = 0;
    // The count is tested first so that the pieces exist. A failed check leaves `ending` empty,
    // which matches neither word and reaches the same throw as a wrong last word.
    const bool valid =
        pieces.size() == 3 && Util::TryParseSeconds(pieces[0], seconds) && Util::ToLower(pieces[1]) == "then";
    const std::string ending = valid ? Util::ToLower(pieces[2]) : std::string();
    if (ending == "fail")
        TimerMode = StageTimerMode::FailAtTheEnd;
    else if (ending == "grade")
        TimerMode = StageTimerMode::GradeAtTheEnd;
    else
        throw std::runtime_error("Time limit '" + std::string(value) + "' is malformed.");
    // Stored after the throw, so a malformed value changes neither the limit nor the mode.
    TimeLimit = seconds;
}

// The number of stars is also the index. at() throws outside 0 to 3, and for a negative number
// too, since the cast makes it huge.
void Stage::ParseGradeValue(int grade, std::string_view value) {
    Grades.at(static_cast<std::size_t>(grade)).Parse(value);
}

// With a limit of 60 and the clock at 50, an offset of 20 gives 60 and one of -70 gives 0. The
// inner max keeps the upper bound from dropping below the lower one, which std::clamp does not
// allow.
void Stage::OffsetTimer(float time) {
    stageTime = std::clamp(stageTime + time, 0.0f, std::max(TimeLimit, 0.0f));
}

void Stage::Parse(std::string_view fileName, std::vector<std::string_view>& lines, int pos, int baseIndent,
                  bool fullParse) {
    int i = pos;
    while (i < static_cast<int>(lines.size())) {
        if (lines[i].empty()) {
            ++i;
            continue;
        }
        int indent = 0;
        // A view of the line's own text: a section's parse may put another view in `lines[i]`, but
        // the text it points into (the script, or a line the stage keeps) lasts the whole parse.
        const std::string_view line = StageTokens::TrimmedEnd(Util::FindIndents(lines[i], indent));
        if (indent != baseIndent || line.starts_with('#')) {
            ++i;
            continue;
        }
        try {
            std::string_view param;
            std::string_view value;
            if (!FindHeaderField(line, HeaderFields, param, value)) {
                ++i; // stray text and deeper lines are none of the header's business
                continue;
            }
            // `param` is one of the names themselves: found by its address, not compared again.
            const auto field = static_cast<Field>(
                std::find_if(HeaderFields.begin(), HeaderFields.end(),
                             [&](std::string_view name) { return name.data() == param.data(); }) -
                HeaderFields.begin());
            switch (field) {
            case TitleField:
                Title = std::string(value);
                break;
            case MessageField:
                Message = std::string(value);
                break;
            case BonusLevelField:
                BonusLevel = true;
                break;
            case RegularBallsField:
                Balls[0] = ParseBallValue(value);
                break;
            case BombBallsField:
                Balls[1] = ParseBallValue(value);
                break;
            case ElectroBallsField:
                Balls[2] = ParseBallValue(value);
                break;
            case TimeLimitField:
                ParseTimeLimit(value);
                break;
            case ThreeStarsField:
                ParseGradeValue(3, value);
                break;
            case TwoStarsField:
                ParseGradeValue(2, value);
                break;
            case OneStarField:
                ParseGradeValue(1, value);
                break;
            case ZeroStarsField:
                ParseGradeValue(0, value);
                break;
            case AnnouncementsField:
                AnnouncementsEnabled = Util::ParseBool(value);
                break;
            case ComboField:
                ComboMode = Util::ParseEnumICase<::ComboMode>(value);
                break;
            case HitBallRewardField:
                HitBallReward = Util::ParseBool(value);
                break;
            case WindStrengthField:
                WindStrength = Util::ParseFloat(value);
                break;
            // An unreadable duration is no error here: BallTTL keeps the value it had.
            case BallTTLField: {
                float seconds = 0;
                if (Util::TryParseSeconds(value, seconds)) BallTTL = seconds;
                break;
            }
            case ScoringOnField:
                ScoringEnabled = true;
                break;
            // A full parse carries on after a section, so a field written below one is still read;
            // a header-only parse returns here and does not see it.
            case SequenceStartField:
            case SetupField:
            case FirstTimeField:
            case OnWinField:
            case OnFailField:
            case CustomSequenceField: {
                // The progression only needs the header: it stops at the first section.
                if (!fullParse) return;
                const std::string name(value);
                // Checked before the block is read, so the error points at the duplicate's own line.
                if (field == CustomSequenceField && CustomSequences.contains(name))
                    throw std::runtime_error("A sequence named '" + name + "' is already defined.");
                const int opening = i;
                // A section has no parent. Its own indent is passed as the base, so the factory
                // cannot take the line for the end of a block and return nothing.
                std::unique_ptr<ASeqenceElement> block =
                    SequenceFactory::ParseLine(nullptr, this, gmgr, fileName, lines, indent, i);
                if (i == opening) ++i; // never stall on a line the factory did not take
                switch (field) {
                case SequenceStartField:
                    RootSequence = std::move(block);
                    break;
                case SetupField:
                    SetupSequence = std::move(block);
                    break;
                case FirstTimeField:
                    FirstTimeSequence = std::move(block);
                    break;
                case OnWinField:
                    WinSequence = std::move(block);
                    break;
                case OnFailField:
                    FailSequence = std::move(block);
                    break;
                default:
                    CustomSequences.emplace(name, std::move(block));
                    break;
                }
                continue; // the factory has moved `i` past the block
            }
            }
            ++i;
        } catch (const std::exception& e) {
            // The factory moves `i` by reference, so after an error inside a block it may be past
            // the opening line, while `line` still holds that line's text. The original exception
            // travels along as the cause.
            throw ParsingException("Error parsing headers: " + std::string(e.what()), std::string(fileName),
                                   i, std::string(line), std::current_exception());
        }
    }
}

// ---- playing ----

void Stage::Start(StageIteration mode) {
    // A header-only parse builds no RootSequence, so such a stage is refused here, before the game
    // is touched.
    if (!RootSequence) throw std::logic_error("A stage without a main sequence cannot be started.");
    IStageContext& game = *gmgr;
    isDone = false;
    retryMode = mode;
    grade = -1;
    BallShots = 0;
    outcome = ::Outcome::Neutral;

    game.SetComboMode(ComboMode);
    game.SetAutoAnnouncements(AnnouncementsEnabled);
    game.SetBallTTL(BallTTL);
    stageTime = 0;
    TimerPaused = false;

    if (game.IsCampaign())
        for (int type = 0; type < static_cast<int>(Balls.size()); ++type)
            game.SetBalls(type, Balls[type]);
    game.SetHitBallReward(HitBallReward);

    constexpr std::array<float, 4> yellow = {1, 0.92f, 0.016f, 1};
    // Survival numbers start at 0, so stage 0 is announced as "STAGE 1". In the campaign a bonus
    // level gets its stock announcement in place of its title.
    if (!game.IsCampaign())
        game.AnnounceWithSound("STAGE " + std::to_string(game.SurvivalStageNumber() + 1), yellow, "Play", 2);
    else if (BonusLevel)
        game.AnnounceStock("BonusLevel");
    else if (Title && !Title->empty())
        game.AnnounceWithSound(*Title, yellow, "Play", 2);

    // Sections left over from a play that was cut short must not run in this one. With all three
    // present the queue becomes setup, introduction, main; the win or fail section joins once
    // MainDone has decided.
    sequenceQueue.clear();
    if (SetupSequence) sequenceQueue.push_back(SetupSequence.get());
    if (FirstTimeSequence && retryMode == StageIteration::FirstRunFirstTime)
        sequenceQueue.push_back(FirstTimeSequence.get());
    sequenceQueue.push_back(RootSequence.get());

    allDone = false;
    currentSequence = sequenceQueue.front();
    sequenceQueue.erase(sequenceQueue.begin());
    currentSequence->Start(retryMode);
    Tick();
    active = true;
}

void Stage::Update() {
    if (active && !allDone) Tick();
}

bool Stage::Advance() {
    if (sequenceQueue.empty()) {
        currentSequence = nullptr;
        active = false;
        allDone = true;
        return false;
    }
    // The new section gets its first Update at once. One that takes no time may be done on return,
    // and Tick's loop then moves on within the same frame.
    currentSequence = sequenceQueue.front();
    sequenceQueue.erase(sequenceQueue.begin());
    currentSequence->Start(retryMode);
    currentSequence->Update();
    return true;
}

void Stage::Tick() {
    if (!currentSequence) return;
    const bool main = currentSequence == RootSequence.get();
    // Once the outcome is decided it stays: a main sequence that plays on after FailNow neither moves
    // the clock nor decides again.
    if (main && !isDone && !currentSequence->IsDone() && !TimerPaused) {
        // The clock runs without a limit as well, for TimeElapsed. With a limit of 60, a clock at
        // 59.99 and a frame of 0.02 give 60.01, and the unfinished main sequence is left for what
        // MainDone has queued.
        stageTime += gmgr->DeltaTime();
        if (TimerMode != StageTimerMode::Disabled && stageTime >= TimeLimit) {
            MainDone();
            if (!Advance()) return;
        }
    }
    currentSequence->Update();
    while (currentSequence->IsDone()) {
        // Has to come before Advance: MainDone queues the win or fail section that Advance then
        // picks up. The other way round, the queue would be empty and the play would end without
        // it.
        if (currentSequence == RootSequence.get() && !isDone) MainDone();
        if (!Advance()) return;
    }
}

void Stage::MainDone() {
    // Reaching the limit fails the stage in FailAtTheEnd mode; in GradeAtTheEnd mode the same
    // moment goes on to the star check below.
    const bool timedOut = TimerMode == StageTimerMode::FailAtTheEnd && stageTime >= TimeLimit;
    if (RootSequence->Outcome() == ::Outcome::Fail || timedOut) {
        grade = -1;
        outcome = ::Outcome::Fail;
    } else {
        Log::Info("GRADING: targets = {}, balls = {}", RootSequence->MajorTargetsShown(), BallShots);
        grade = -1;
        // The highest satisfied grade wins, and gaps do not matter: with 0 and 2 met but not 1,
        // the result is 2. Zero stars still count as success; with no requirement met, grade stays
        // -1 and the stage fails.
        for (int g = 0; g < static_cast<int>(Grades.size()); ++g)
            if (Grades[g].IsSatisfiedFor(*this)) grade = g;
        Log::Info("Final grade = {}", grade);
        outcome = grade >= 0 ? ::Outcome::Success : ::Outcome::Fail;
    }
    Log::Info("Stage completed: {}, Grade: {}", Util::EnumName(outcome), grade);
    ASeqenceElement* next = outcome == ::Outcome::Success ? WinSequence.get() : FailSequence.get();
    if (next)
        sequenceQueue.push_back(next);
    else
        active = false;
    isDone = true;
}

void Stage::GradeNow() {
    // The first decision stands: a second call, or one after FailNow, does nothing.
    if (isDone) return;
    MainDone();
    if (currentSequence == RootSequence.get()) Advance();
}

void Stage::FailNow() {
    outcome = ::Outcome::Fail;
    grade = -1;
    Log::Info("Stage completed: {}", Util::EnumName(outcome));
    // Set even without a fail section: the current section then plays on, but the main one is no
    // longer graded when it ends.
    isDone = true;
    if (FailSequence) {
        // Drops whatever was still waiting, so nothing follows the fail section, which is started
        // directly and not through the queue.
        sequenceQueue.clear();
        currentSequence = FailSequence.get();
        currentSequence->Start(retryMode);
        currentSequence->Update();
    }
}
