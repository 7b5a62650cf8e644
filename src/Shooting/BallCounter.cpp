#include "Shooting/BallCounter.h"

#include "Core/GameManager.h"
#include "Platform/ComponentRegistry.h"
#include "Scoring/ScoringSystem.h"
#include "Shooting/BallSwitcherButton.h"

#include <string>

KR_COMPONENT(BallCounter);

void BallCounter::Awake() {
    if (!myLabel) myLabel.Reset(GetComponent<Text>());
    GameComponent::Awake();
    if (myLabel) {
        regularColor = myLabel->Color;
        myLabel->SetEnabled(false);
    }
}

void BallCounter::Update() {
    const ScoringSystem* scoring = Scoring();
    if (!GMgr || !scoring) return;
    Step(GMgr->StageActive() && !GMgr->InfiniteBalls(), scoring->BallsRemaining(), scoring->Alive());
}

void BallCounter::Step(bool wanted, int b, bool alive) {
    // 1. only while a stage with a counted stock runs
    if (wanted != lastShown) {
        lastShown = wanted;
        if (myLabel) myLabel->SetEnabled(wanted);
    }
    if (!wanted || !myLabel) return;
    // 2. a new count pops the label: bigger for a gain, smaller for a loss
    if (b != lastBallCount) {
        myScale = b > lastBallCount ? 0.3f : -0.3f;
        myLabel->SetText("x" + BallSwitcherButton::CountText(b));
        myLabel->Color = b <= 0 ? ::Color(1, 0, 0, 1) : regularColor;
        lastBallCount = b;
    }
    // 3. the pop decays
    myScale *= 0.9f;
    const float s = 1 + myScale;
    myLabel->transform()->SetLocalScale({s, s, s});
    // 4. gone once the player is out
    myLabel->SetEnabled(alive);
}
