#pragma once
// Process-wide sound state: the master volume, mixer group volumes, the output (if any) and a log
// of every play and stop, for tests and the debug view.
#include <array>
#include <deque>
#include <string>
#include <string_view>

class AudioOutput;

enum class AudioCall { Play, PlayOneShot, Stop };

struct AudioRecord {
    AudioCall Call = AudioCall::Play;
    std::string Source; // object path of the sound source
    std::string Clip;   // clip name ("" for a stop)
    float Volume = 1;   // the source's volume (times the one-shot's scale)
    float Pitch = 1;
    std::string Group; // mixer group
    double Time = 0;   // unscaled seconds since start
};

class AudioSystem {
public:
    static void SetOutput(AudioOutput* output); // the front end's mixer, or null
    static AudioOutput* Output();

    static float MasterVolume();
    static void SetMasterVolume(float volume); // clamped to 0..1
    // Named mixer groups ("Music", "Effects", ...) scale their sources; unknown groups are at 1.
    static float GroupVolume(std::string_view group);
    static void SetGroupVolume(std::string_view group, float volume);
    // The groups the player's sound settings reach ("" is a source without a group); a source in
    // any other group keeps playing at full volume when the game is muted.
    static constexpr std::array<std::string_view, 4> SettingsGroups{"", "Effects", "Music", "Voice"};
    static bool IsSettingsGroup(std::string_view group);

    static void Record(AudioRecord record);
    // The most recent calls, oldest first; at most MaxLogLength are kept.
    static const std::deque<AudioRecord>& PlayLog();
    static void ClearPlayLog();
    static constexpr size_t MaxLogLength = 2048;
};
