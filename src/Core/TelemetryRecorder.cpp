#include "Core/TelemetryRecorder.h"

#include "Core/GameManager.h"
#include "Core/Util.h"
#include "Platform/Files.h"
#include "Scoring/ScoringSystem.h"
#include "Storage/AccountManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>

TelemetryRecorder::TelemetryRecorder(GameManager& gm) : GMgr(gm) {
    snapbuffer.reserve(1024); // a row a second: a stage of up to 17 minutes without growing
    sb.reserve(128);
    RemoveOldFiles(); // here, as the scene loads, rather than in the frame that ends the first stage
}

TelemetryRecorder::~TelemetryRecorder() = default;

TelemetryRecorder::Snapshot TelemetryRecorder::Take() const {
    const int dukats = AccountManager::Dukats();
    const ScoringSystem* scoring = GMgr.Scoring();
    int shot = 0, hit = 0;
    // Adds up the three ball types, with sums that stop at the integer limit instead of wrapping.
    for (int t = 0; t < 3; ++t) {
        shot = Util::SaturatingAdd(shot, GMgr.GetBallsShot(t, true));
        hit = Util::SaturatingAdd(hit, GMgr.GetBallsHit(t, true));
    }
    // Stage completion is expressed on the scale of the time limit, so it can be compared with the
    // stage timer: with a limit of 30, a stage score of 2500 out of 5000 gives 15.
    const float limit = GMgr.stageBonusTimeLimit;
    return {static_cast<int>(std::nearbyint(GMgr.TotalGameplayTime())),
            GMgr.SurvivalStage(),
            scoring ? scoring->Score() : 0,
            dukats,
            Util::SaturatingSub(dukats, GMgr.StageStartDukats()),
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
        std::string header;
        for (size_t i = 0; i < Columns.size(); ++i) {
            if (i) header += ',';
            header += '"';
            header += Columns[i];
            header += '"';
        }
        fileWriter = std::make_unique<LogFile>(*fileName, std::move(header));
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

void TelemetryRecorder::RemoveOldFiles() const {
    // One file per session: without a limit they would fill the disk over the months. The newest
    // ones stay, leaving room for the next file.
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(Files::PersistentDataPath(), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.starts_with("GameplayTelemetry_") && name.ends_with(".csv")) files.push_back(it->path());
    }
    if (static_cast<int>(files.size()) < MaxFiles) return;
    std::sort(files.begin(), files.end()); // the time stamp in the name sorts oldest first
    for (std::size_t i = 0; i + MaxFiles <= files.size(); ++i) {
        std::filesystem::remove(files[i], ec);
        std::filesystem::remove(LogFile::PreviousPath(files[i]), ec);
    }
}

void TelemetryRecorder::Close() {
    if (!fileWriter) return;
    Flush();
    fileWriter->Flush();
    fileWriter->Close();
    fileWriter.reset();
    fileName.reset();
    RemoveOldFiles(); // the next flush starts a new file; a pause or the quit is the time to make room
}
