/*
 * Counts the failed saves of the current run and turns them into log lines and an on-screen
 * notice. Failed starts or extends a run and Succeeded ends it; Failing, NoticeText and
 * EnsureNotice all go by whether the count is above zero. The notice polls that state in its own
 * Update and destroys itself when the run is over, so nothing here removes it.
 */
#include "Storage/SaveFailures.h"

#include "Platform/Engine.h"
#include "Platform/GameObject.h"
#include "Platform/Log.h"
#include "Platform/Object.h"
#include "Platform/Scene.h"
#include "Storage/SaveFailedNotice.h"

#include <chrono>
#include <ctime>

namespace {
// Steady time, so that setting the computer's clock neither delays nor hastens the next count
// line.
double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double (*nowSeconds)() = SteadySeconds;
int failed = 0;         // saves failed since the last one that went through
double lastCountAt = 0; // when the last line about them was written
std::string since;      // the wall-clock time of the first of them, "14:03:10"
std::string lastWhy;

std::string WallClock() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}

// A handle, since the notice destroys itself and a plain pointer would be left dangling.
Handle<SaveFailedNotice> notice;
} // namespace

// On the active scene's canvas, once; it takes itself away when saves work again.
void SaveFailures::EnsureNotice() {
    // Without an engine or a canvas the method just returns, and a later call tries again.
    if (failed == 0 || notice) return;
    Engine* engine = Engine::CurrentOrNull();
    if (!engine) return;
    Scene& scene = engine->ActiveScene();
    GameObject* canvas = scene.Find("Canvas");
    if (!canvas) return;
    notice = scene.CreateObject("SaveFailedNotice", &canvas->transform())->AddComponent<SaveFailedNotice>();
}

void SaveFailures::Failed(std::string_view file, std::string_view why) {
    // Kept for every failure, logged or not, so the notice shows the latest reason.
    lastWhy.assign(why);
    if (failed++ == 0) {
        since = WallClock();
        lastCountAt = nowSeconds();
        Log::Error("Could not save player data to {}: {}; progress is kept in memory and saved when a save "
                   "goes through again",
                   file, why);
    } else if (nowSeconds() - lastCountAt >= RepeatSeconds) {
        // Time is checked only when a save fails; no timer runs. With a failure every 10 seconds,
        // the seventh comes 60 seconds after the first and logs a count of 7.
        lastCountAt = nowSeconds();
        Log::Error("{} saves failed since {} (last: {})", failed, since, why);
    }
    EnsureNotice();
}

void SaveFailures::Succeeded() {
    // Ordinary saves outside a run log nothing.
    if (failed == 0) return;
    Log::Info("Player data saved again after {} failed save(s) since {}", failed, since);
    failed = 0;
    lastWhy.clear();
}

bool SaveFailures::Failing() {
    return failed > 0;
}

std::string SaveFailures::NoticeText() {
    if (failed == 0) return {};
    return "Progress is not being saved: " + lastWhy;
}

void SaveFailures::SetClockForTests(double (*now)()) {
    // Null brings the steady clock back.
    nowSeconds = now ? now : SteadySeconds;
}

void SaveFailures::ResetForTests() {
    failed = 0;
    lastWhy.clear();
    since.clear();
}
