/*
 * Composes a line saying what a stage asks for and shows it for a while once play begins.
 * OnStageStart builds the text and only sets pending; Update waits until play is running with no
 * message up, then shows the panel and starts the countdown in hideAt. Hide resets both, so the
 * end of a stage or of the game also drops a line that has not come up yet.
 */
#include "GameUI/GoalLine.h"

#include "Core/GameManager.h"
#include "GameUI/DynamicUI.h"
#include "Logic/Grade.h"
#include "Logic/Stage.h"
#include "Platform/ComponentRegistry.h"
#include "Platform/Time.h"

#include <fmt/format.h>

#include <cmath>

KR_COMPONENT(GoalLine);

void GoalLine::Fields(FieldList<GoalLine>& f) {
    f.Add("label", &GoalLine::label)
        .Add("showSeconds", &GoalLine::showSeconds)
        .Add("showSound", &GoalLine::showSound);
}

namespace {
std::string Plural(int n, const char* one, const char* many) {
    return fmt::format("{} {}", n, n == 1 ? one : many);
}

// The separator goes only between parts that have text: "4 hits" and then "no miss" gives "4 hits,
// no miss", while an empty part leaves no stray comma.
void Append(std::string& to, std::string_view separator, const std::string& part) {
    if (part.empty()) return;
    if (!to.empty()) to += separator;
    to += part;
}
} // namespace

std::string GoalLine::Requirement(const Grade& g) {
    if (g.Impossible) return {};
    std::string text;
    if (g.TargetsGraded) {
        // Relative to the targets the stage shows: T+0 is every one, T-1 all but one.
        if (!g.TargetsRelative)
            Append(text, ", ", Plural(g.Targets, "hit", "hits"));
        else if (g.Targets == 0)
            Append(text, ", ", "every target");
        else if (g.Targets < 0)
            Append(text, ", ", fmt::format("all but {}", -g.Targets));
        else
            Append(text, ", ", fmt::format("every target and {} more", g.Targets));
    }
    if (g.BallsGraded) {
        // B+7 allows seven kicks beyond one a target: seven misses.
        if (!g.BallsRelative)
            Append(text, ", ", "at most " + Plural(g.Balls, "ball", "balls"));
        else if (g.Balls == 0)
            Append(text, ", ", "no miss");
        else if (g.Balls > 0)
            Append(text, ", ", "at most " + Plural(g.Balls, "miss", "misses"));
        else
            Append(text, ", ", fmt::format("{} fewer balls than targets", -g.Balls));
    }
    if (g.PointGraded) Append(text, ", ", fmt::format("{} points", g.Points));
    return text;
}

std::string GoalLine::Describe(const Stage& stage) {
    std::string stock;
    // Rows follow the index in stage.Balls, so another kind of ball needs a row here too.
    static constexpr const char* names[3][2] = {
        {"ball", "balls"}, {"bomb", "bombs"}, {"electro ball", "electro balls"}};
    for (size_t id = 0; id < stage.Balls.size(); ++id) {
        const int n = stage.Balls[id];
        if (n == 0) continue;
        Append(stock, " \u00B7 ",
               n == Stage::UnlimitedBalls ? std::string("\u221E ") + names[id][1]
                                          : Plural(n, names[id][0], names[id][1]));
    }
    // The limit is rounded to whole seconds: 59.6 shows as "60 s".
    if (stage.TimerMode != StageTimerMode::Disabled && stage.TimeLimit > 0)
        Append(stock, " \u00B7 ", fmt::format("{} s", static_cast<int>(std::lround(stage.TimeLimit))));
    std::string stars;
    for (int k = 1; k <= 3; ++k) {
        const Grade& g = stage.Grades[static_cast<size_t>(k)];
        // Requirement returns an empty text both for an impossible grade and for one that asks
        // nothing. Without this skip an impossible star would read "any play" below.
        if (g.Impossible) continue;
        const std::string need = Requirement(g);
        std::string mark;
        for (int i = 0; i < k; ++i)
            mark += "\u2605";
        Append(stars, "   ", mark + " " + (need.empty() ? "any play" : need));
    }
    std::string text = stock;
    // The line break is added only after a stock line, so a stage without one starts directly with
    // its stars.
    if (!stars.empty()) text += (text.empty() ? "" : "\n") + stars;
    return text;
}

std::string GoalLine::DescribeSurvival(int scoreTarget, float timeLimit) {
    return fmt::format("Beat {} points in {} s", scoreTarget, static_cast<int>(std::lround(timeLimit)));
}

void GoalLine::OnStageStart() {
    if (!GMgr || !label) return;
    std::string text;
    if (SurvivalMode())
        text = DescribeSurvival(GMgr->scoreStageTarget, GMgr->stageBonusTimeLimit);
    else if (const Stage* stage = CurrentStage())
        text = Describe(*stage);
    // A continue raises the start again: the line stays away then.
    if (text.empty() || (SurvivalMode() && GMgr->StageTime() > 0.5f)) return;
    label->SetText(text);
    pending = true;
}

void GoalLine::Update() {
    // The stage's set-up and opening message come first; the goal shows as the play itself begins.
    const Stage* stage = CurrentStage();
    // Survival has no sequence to wait for; a stage counts as playing only while its root sequence
    // is the current one, not one nested in it.
    const bool playing = SurvivalMode() || (stage && stage->CurrentSequence() == stage->RootSequence.get());
    if (pending && GMgr && playing && !GMgr->IsMessageVisible()) {
        // Cleared first, so the panel and the sound start once for each stage start.
        pending = false;
        if (auto* panel = static_cast<DynamicUI*>(UI.Get())) panel->Show();
        if (AudioSource* s = showSound.Get()) s->Play();
        // Real time, so a change of the game's time scale does not stretch or cut the display.
        hideAt = Time::RealtimeSinceStartup() + showSeconds;
    }
    // A negative hideAt means no countdown is running. Hide sets it back to -1, so this fires
    // once.
    if (hideAt >= 0 && Time::RealtimeSinceStartup() >= hideAt) Hide();
}

void GoalLine::OnStageEnd() {
    Hide();
}

void GoalLine::OnGameOver() {
    Hide();
}

void GoalLine::Hide() {
    pending = false;
    hideAt = -1;
    if (auto* panel = static_cast<DynamicUI*>(UI.Get()); panel && panel->IsVisible()) panel->Hide();
}
