#pragma once
// The survival balancing log: one row per second of stage time plus rows at stage start and end,
// written as CSV files "GameplayTelemetry_<yy_MM_dd_HH_mm_ss>.csv" in the persistent data folder.
// Rows wait in a buffer until the manager flushes; closing ends the file, and the next flush starts
// a new one. Each file is bounded as a LogFile is, and only the newest MaxFiles are kept: older ones
// are removed at start-up and whenever a file is closed, never in the middle of play.
#include "Platform/LogFile.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class GameManager;

class TelemetryRecorder {
public:
    static constexpr std::array<const char*, 14> Columns = {
        "Time",   "Stage",  "Score",  "Dukats",          "StageDukats",   "StageCompletion", "StageTimer",
        "Balls0", "Balls1", "Balls2", "ComboMultiplier", "ActiveTargets", "BallsShot",       "TargetsHit"};
    using Snapshot = std::array<int, 14>;
    static constexpr int MaxFiles = 20;

    explicit TelemetryRecorder(GameManager& gm);
    ~TelemetryRecorder();

    void Tick();
    void Flush();
    void Close();

    Snapshot Take() const;
    const std::vector<Snapshot>& Buffered() const { return snapbuffer; }
    const std::optional<std::filesystem::path>& FileName() const { return fileName; }
    bool IsOpen() const { return fileWriter != nullptr; }

private:
    void RemoveOldFiles() const;

    GameManager& GMgr;
    std::string sb;
    std::vector<Snapshot> snapbuffer;
    std::optional<std::filesystem::path> fileName;
    std::unique_ptr<LogFile> fileWriter;
};
