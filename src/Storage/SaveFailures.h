#pragma once
// How failed saves of the player data are told: the first failure of a run of them as one error
// line, then a count once a minute ("12 saves failed since 14:03:10"), and a line when a save goes
// through again. While saves fail, a red notice on the screen says that progress is not being kept.
#include <string>
#include <string_view>

class SaveFailures {
public:
    static constexpr double RepeatSeconds = 60; // of real time between two count lines

    static void Failed(std::string_view file, std::string_view why);
    static void Succeeded();
    static bool Failing();
    // The notice's text; empty while saves go through.
    static std::string NoticeText();
    // Puts the notice on the active scene's canvas while saves fail (a scene loaded since the last
    // failure has none yet); the account calls it every frame.
    static void EnsureNotice();

    // Tests: the clock in seconds instead of the steady clock, and a fresh start.
    static void SetClockForTests(double (*now)());
    static void ResetForTests();
};
