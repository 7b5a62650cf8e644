#pragma once
// The parameters that many reports share, read from the game manager in one place.
#include "Analytics/EventData.h"

class GameManager;

class ReportFields {
public:
    ReportFields() = delete;
    // "GameMode", "StageID", "StageKey", "Score" (when withScore), "Dukats".
    static void AddHeader(EventData& data, const GameManager& gm, bool withScore = true);
    static int StageID(const GameManager& gm);
    static int Score(const GameManager& gm);
    // "DukatsDelta" since start-up, "TargetsSpawned", per type "BallShots_Type<t>" and
    // "BallHits_Type<t>", then "GameplayTime".
    static void AddRunTotals(EventData& data, const GameManager& gm);
    // "BallCount_Type<t>" per type.
    static void AddBallStock(EventData& data, const GameManager& gm);
};
