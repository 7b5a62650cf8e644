#pragma once
// The requirement for one star count: a ball limit, targets to hit and a score to reach, each absolute
// or (balls, targets) relative to the targets the stage showed.
#include <string_view>

class Stage;

class Grade {
public:
    Grade() = default; // impossible until parsed

    // Everything off: the grade then accepts every play.
    void Clear();
    void GradeBalls(int balls, bool relative);
    void GradeTargets(int targets, bool relative);
    // "any", "impossible", or terms such as "B+2 T-1 P2000"; throws on anything else.
    void Parse(std::string_view text);
    bool IsSatisfiedFor(const Stage& stage) const;

    bool Impossible = true;
    bool BallsGraded = false;
    int Balls = 0;
    bool BallsRelative = false;
    bool TargetsGraded = false;
    int Targets = 0;
    bool TargetsRelative = false;
    bool PointGraded = false;
    int Points = 0;
};
