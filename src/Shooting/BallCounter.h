#pragma once
// "x12": the balls left of the selected type, on a label that pulses when the number changes and
// turns red at zero; hidden when the stock is unlimited regular balls only.
#include "Core/GameComponent.h"
#include "Platform/Fields.h"
#include "Platform/Math.h"
#include "Platform/UI/Text.h"

class BallCounter : public GameComponent {
    KR_GAME_COMPONENT(BallCounter)
public:
    Handle<Text> myLabel; // unset: the text on this object

    // One frame with what the game says now.
    void Step(bool wanted, int ballsRemaining, bool alive);

    float Pulse() const { return myScale; }
    bool SingleInstance() const override { return true; }
    void Awake() override;
    void Update() override;
    static void Fields(FieldList<BallCounter>& f) { f.Add("myLabel", &BallCounter::myLabel); }

private:
    ::Color regularColor = ::Color::White();
    bool lastShown = false;
    int lastBallCount = -1;
    float myScale = 0;
};
