#pragma once
// What the stage wants, under its title at the stage start: the stock and the clock, then what each
// star asks for ("15 balls · 60 s", "★ 4 hits   ★★ all but 1, at most 12 misses   ★★★ ..."); in
// survival the score to beat before the time runs out. It goes after a few seconds and at the end.
#include "Core/GameComponent.h"
#include "Platform/Audio/AudioSource.h"
#include "Platform/Fields.h"
#include "Platform/UI/Text.h"

#include <string>

class Grade;
class Stage;

class GoalLine : public GameComponent {
    KR_GAME_COMPONENT(GoalLine)
public:
    // --- configuration (scene) ---
    Handle<Text> label;
    float showSeconds = 6;         // real time
    Handle<AudioSource> showSound; // optional: its clip chimes as the line comes up

    // The requirement of one star count in a player's words; empty for "any" and "impossible".
    static std::string Requirement(const Grade& grade);
    // The campaign stage's line: stock and clock, a line break, then the stars.
    static std::string Describe(const Stage& stage);
    // Survival: the score to beat and the time.
    static std::string DescribeSurvival(int scoreTarget, float timeLimit);

    bool SingleInstance() const override { return true; }
    void Update() override;
    static void Fields(FieldList<GoalLine>& f);

protected:
    void OnStageStart() override;
    void OnStageEnd() override;
    void OnGameOver() override;

private:
    void Hide();
    bool pending = false; // shown once no message covers the screen
    double hideAt = -1;
};
