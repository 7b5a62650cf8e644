#include "Core/TelemetryRecorder.h"

#include "Core/GameManager.h"
#include "Scoring/ScoringSystem.h"
#include "Storage/AccountManager.h"

#include <charconv>
#include <cmath>
#include <ctime>

TelemetryRecorder::TelemetryRecorder(GameManager& gm) : GMgr(gm) {
    snapbuffer.reserve(128); // a stage of 30 s and a few continues, without growing
    sb.reserve(128);
}

TelemetryRecorder::~TelemetryRecorder() = default;

TelemetryRecorder::Snapshot TelemetryRecorder::Take() const {
    const int dukats = AccountManager::Dukats();
    const ScoringSystem* scoring = GMgr.Scoring();
    int shot = 0, hit = 0;
    for (int t = 0; t < 3; ++t) {
        shot += GMgr.GetBallsShot(t, true);
        hit += GMgr.GetBallsHit(t, true);
    }
    const float limit = GMgr.stageBonusTimeLimit;
    return {static_cast<int>(std::nearbyint(GMgr.TotalGameplayTime())),
            GMgr.SurvivalStage(),
            scoring ? scoring->Score() : 0,
            dukats,
            dukats - GMgr.StageStartDukats(),
            static_cast<int>(
                limit * (static_cast<float>(GMgr.StageScore()) / static_cast<float>(GMgr.scoreStageTarget))),
            static_cast<int>(limit - GMgr.StageTime()),
            GMgr.GetBallCount(0),
            GMgr.GetBallCount(1),
            GMgr.GetBallCount(2),
            scoring ? scoring->ComboMultiplier() : 1,
            GMgr.ActiveTargets(),
            shot,
            hit};
}

void TelemetryRecorder::Tick() {
    snapbuffer.push_back(Take());
}

void TelemetryRecorder::Flush() {
    if (!fileName) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%y_%m_%d_%H_%M_%S", &local);
        fileName = Files::PersistentDataPath() / ("GameplayTelemetry_" + std::string(stamp) + ".csv");
    }
    if (!fileWriter) {
        fileWriter = std::make_unique<LineWriter>(*fileName, false);
        sb.clear();
        for (size_t i = 0; i < Columns.size(); ++i) {
            if (i) sb += ',';
            sb += '"';
            sb += Columns[i];
            sb += '"';
        }
        fileWriter->WriteLine(sb);
    }
    for (const Snapshot& row : snapbuffer) {
        sb.clear();
        for (size_t i = 0; i < row.size(); ++i) {
            if (i) sb += ',';
            char digits[16];
            auto [end, ec] = std::to_chars(digits, digits + sizeof digits, row[i]);
            sb.append(digits, end);
        }
        fileWriter->WriteLine(sb);
    }
    snapbuffer.clear();
}

void TelemetryRecorder::Close() {
    if (!fileWriter) return;
    Flush();
    fileWriter->Flush();
    fileWriter->Close();
    fileWriter.reset();
    fileName.reset();
}
