#pragma once
// A stage as its script describes it: the header (title, ball stock, time limit, star requirements,
// options) and the parsed sequences. Built from the script text; a broken script throws
// ParsingException from the constructor and produces no stage.
#include "Logic/ASeqenceElement.h"
#include "Logic/ComboMode.h"
#include "Logic/Grade.h"
#include "Logic/Outcome.h"
#include "Logic/StageIteration.h"
#include "Logic/StageTimerMode.h"

#include <array>
#include <forward_list>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class IStageContext;

// A full parse builds the sequences; a header-only parse (the progression map's) stops at the first
// section.
enum class StageParseMode { HeaderOnly, Full };

class Stage {
public:
    static constexpr int UnlimitedBalls = std::numeric_limits<int>::max();

    // Header field names, in the order a line is tested against them.
    static const std::array<std::string_view, 23> HeaderFields;

    // Parses in full when the game is given, header-only without it.
    Stage(IStageContext* gmgr, std::string_view fileName, std::string_view data);
    // Explicit parse mode, for tools that check whole scripts without a running game.
    Stage(IStageContext* gmgr, std::string_view fileName, std::string_view data, StageParseMode mode);
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    // Reads header and sections from line `pos`, looking only at lines indented `baseIndent` TABs.
    void Parse(std::string_view fileName, std::vector<std::string_view>& lines, int pos, int baseIndent,
               bool fullParse);

    // The first header field the line begins with (followed by the line's end or a space) and its value.
    static bool FindHeaderField(std::string_view line, std::span<const std::string_view> headerFields,
                                std::string_view& param, std::string_view& value);
    static int ParseBallValue(std::string_view value);
    void ParseTimeLimit(std::string_view value);
    void ParseGradeValue(int grade, std::string_view value);

    IStageContext* GMgr() const { return gmgr; }

    // Header.
    std::optional<std::string> Title;
    std::optional<std::string> Message;
    bool BonusLevel = false;
    std::array<int, 3> Balls = {UnlimitedBalls, 0, 0}; // by ball type id: regular, bomb, electro
    float WindStrength = 5;
    std::array<::Grade, 4> Grades; // by number of stars
    float TimeLimit = 0;
    StageTimerMode TimerMode = StageTimerMode::Disabled;
    bool ScoringEnabled = false;
    bool AnnouncementsEnabled = true;
    ::ComboMode ComboMode = ::ComboMode::On;
    bool HitBallReward = true;
    float BallTTL = 3;

    // Sections.
    std::unique_ptr<ASeqenceElement> SetupSequence;
    std::unique_ptr<ASeqenceElement> FirstTimeSequence;
    std::unique_ptr<ASeqenceElement> RootSequence;
    std::unique_ptr<ASeqenceElement> WinSequence;
    std::unique_ptr<ASeqenceElement> FailSequence;
    std::map<std::string, std::unique_ptr<ASeqenceElement>, std::less<>> CustomSequences;

    // Play state that the script's commands read and change.
    bool TimerPaused = false;
    int BallShots = 0;
    float TimeElapsed() const { return stageTime; }
    void ResetTimer() { stageTime = 0; }
    // Moves the clock, kept within 0 .. TimeLimit (a time bonus is a negative offset).
    void OffsetTimer(float time);

    // --- playing ---
    // Begins a play from any state: hands the header's settings to the game, announces the stage and
    // queues setup, the first-time introduction (first play only) and the main sequence.
    void Start(StageIteration retryMode);
    // One frame: the clock runs while the main sequence does; finished sections hand over to the next.
    void Update();
    // Decides the outcome now, exactly as when the main sequence ends; the main sequence is abandoned
    // so that the first decision is the only one.
    void GradeNow();
    // Fails now and switches to the fail sequence, if there is one.
    void FailNow();

    bool IsDone() const { return isDone; }
    ::Outcome Outcome() const { return outcome; }
    // -1 while running and after a failure, else the stars won.
    int Grade() const { return grade; }
    StageIteration RetryMode() const { return retryMode; }
    bool IsActive() const { return active; }
    bool AllDone() const { return allDone; }
    const ASeqenceElement* CurrentSequence() const { return currentSequence; }

    // The parse reads the script's lines in place; a line it has to rewrite (a prefix taken off)
    // is kept here, and the line list points at the kept text instead.
    std::string_view KeepLine(std::string line) { return keptLines.emplace_front(std::move(line)); }

private:
    void Tick();
    void MainDone();
    // Starts the next queued section; false when the queue is empty (the play is over).
    bool Advance();

    IStageContext* gmgr;
    float stageTime = 0;
    bool isDone = false;
    ::Outcome outcome = ::Outcome::Neutral;
    int grade = -1;
    StageIteration retryMode = StageIteration::FirstRunFirstTime;
    bool active = false;
    bool allDone = false;
    // A few sections at most; a vector (unlike a deque) takes no memory while empty, as after a parse.
    std::vector<ASeqenceElement*> sequenceQueue;
    std::forward_list<std::string> keptLines; // a list: the views into it stay valid as it grows
    ASeqenceElement* currentSequence = nullptr;
};
