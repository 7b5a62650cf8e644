/*
 * Reads a star requirement from text and tests a stage's play against it. Parse and the two Grade
 * methods switch single checks on, and IsSatisfiedFor wants each switched-on check to hold, so a
 * cleared grade accepts any play, while Impossible overrules the rest.
 */
#include "Logic/Grade.h"

#include "Core/Util.h"
#include "Logic/ASeqenceElement.h"
#include "Logic/IStageContext.h"
#include "Logic/Stage.h"

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

void Grade::Clear() {
    *this = Grade{};
    // A fresh Grade starts out impossible, so this has to be switched off after the assignment.
    Impossible = false;
}

// Leaves Impossible untouched, so on a default-built Grade Clear has to run first or the limit has
// no effect.
void Grade::GradeBalls(int balls, bool relative) {
    Balls = balls;
    BallsGraded = true;
    BallsRelative = relative;
}

void Grade::GradeTargets(int targets, bool relative) {
    Targets = targets;
    TargetsGraded = true;
    TargetsRelative = relative;
}

namespace {
// The number after "B" or "T": a "+" or "-" right after the letter makes it relative ("-" negates).
int ReadRelative(std::string_view rest, bool& relative) {
    relative = false;
    bool negate = false;
    if (rest.starts_with('+') || rest.starts_with('-')) {
        relative = true;
        negate = rest.front() == '-';
        rest.remove_prefix(1);
    }
    // For "-1" the sign is already stripped, so 1 is parsed and negated in 64 bits, then
    // range-checked before narrowing.
    const std::int64_t value = Util::ParseInt(rest);
    const std::int64_t signedValue = negate ? -value : value;
    if (signedValue < std::numeric_limits<int>::min() || signedValue > std::numeric_limits<int>::max())
        throw std::runtime_error("Value '" + std::string(rest) + "' is out of the range of an integer.");
    return static_cast<int>(signedValue);
}
} // namespace

void Grade::Parse(std::string_view input) {
    Clear();
    const std::string_view text = Util::Trim(input);
    const std::string lower = Util::ToLower(text);
    if (lower == "any") return;
    if (lower == "impossible") {
        Impossible = true;
        return;
    }

    // Terms are separated by single spaces; an empty term (two spaces in a row) is an error.
    std::size_t start = 0;
    while (true) {
        // With no space left find returns npos, and min turns that into the text length, so the
        // last term ends there.
        const std::size_t end = std::min(text.find(' ', start), text.size());
        const std::string_view term = text.substr(start, end - start);
        bool relative = false;
        // The letters are case-sensitive, unlike "any" and "impossible"; a repeated letter
        // overwrites the earlier value.
        if (term.starts_with('B')) {
            Balls = ReadRelative(term.substr(1), relative);
            BallsGraded = true;
            BallsRelative = relative;
        } else if (term.starts_with('T')) {
            Targets = ReadRelative(term.substr(1), relative);
            TargetsGraded = true;
            TargetsRelative = relative;
        } else if (term.starts_with('P')) {
            PointGraded = true;
            Points = Util::ParseInt(term.substr(1));
        } else {
            throw std::runtime_error("Grade '" + std::string(text) + "' is not in proper format!");
        }
        if (end >= text.size()) break;
        start = end + 1;
    }
}

// With 10 targets shown, "B+2 T-1" allows up to 12 shots and needs at least 9 hits.
bool Grade::IsSatisfiedFor(const Stage& stage) const {
    if (Impossible) return false;
    const ASeqenceElement* main = stage.RootSequence.get();
    const std::int64_t shown = main ? main->TargetsShown() : 0;
    const std::int64_t hit = main ? main->TargetsHit() : 0;
    // 64-bit sums: a relative limit near the integer range must not wrap around.
    if (BallsGraded && stage.BallShots > Balls + (BallsRelative ? shown : 0)) return false;
    if (TargetsGraded && hit < Targets + (TargetsRelative ? shown : 0)) return false;
    if (PointGraded && (stage.GMgr() ? stage.GMgr()->StageScore() : 0) < Points) return false;
    return true;
}
