#pragma once
// Base of the effects that make one ball type unlimited and selected while they run; kicking it
// costs nothing from the stock.
#include "GameEffects/AGameEffect.h"

class InfiniteBallsEffect : public AGameEffect {
public:
    explicit InfiniteBallsEffect(int ballType) : ballType(ballType) {}
    int BallType() const { return ballType; }
    void StartEffect(GameManager& gmgr) override;
    void StopEffect(GameManager& gmgr) override;

private:
    int ballType;
};
