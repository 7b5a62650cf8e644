#pragma once
// Process-wide sound state: the master volume, mixer group volumes, the output (if any) and a log
// of every play and stop, for tests and the debug view.
#include <array>
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

class AudioOutput;
class GameObject;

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

// The latest calls, oldest first, in a ring of fixed size: a new call overwrites the oldest one in
// place, so recording a sound keeps the strings' buffers. The slots and their strings are made up
// front, so recording allocates nothing at all (a path longer than the room kept grows its slot once).
class AudioLog {
public:
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = AudioRecord;
        using difference_type = std::ptrdiff_t;
        using pointer = const AudioRecord*;
        using reference = const AudioRecord&;
        Iterator(const AudioLog* log, size_t i) : log(log), i(i) {}
        reference operator*() const { return (*log)[i]; }
        pointer operator->() const { return &(*log)[i]; }
        Iterator& operator++() {
            ++i;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++i;
            return before;
        }
        bool operator==(const Iterator& o) const { return i == o.i; }

    private:
        const AudioLog* log;
        size_t i;
    };

    static constexpr size_t TextRoom = 64; // characters kept per string of a slot

    explicit AudioLog(size_t capacity);
    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    const AudioRecord& operator[](size_t i) const { return slots[(first + i) % slots.size()]; }
    const AudioRecord& front() const { return (*this)[0]; }
    const AudioRecord& back() const { return (*this)[count - 1]; }
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, count}; }
    void clear() {
        first = 0;
        count = 0;
    }
    // The slot for a new call: a fresh one until the ring is full, then the oldest.
    AudioRecord& Next();

private:
    size_t capacity;
    std::vector<AudioRecord> slots;
    size_t first = 0, count = 0;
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

    // Ducking: a sting lowers a group (the ambience under it) to `level` from `start` to `end`
    // (unscaled seconds), sliding down and back up over DuckFade. One duck a group: a new one
    // replaces the old. The owner's ducks go with it (ReleaseDucks), so none outlives its scene.
    static void Duck(std::string_view group, const void* owner, float level, double start, double end);
    static void ReleaseDucks(const void* owner);
    // The factor a group's sources play at now (1 when nothing ducks it).
    static float DuckLevel(std::string_view group, double now);
    static constexpr double DuckFade = 0.15;

    static void Record(AudioRecord record);
    // The same, written into the log's own strings (the source's path included).
    static void Record(AudioCall call, const GameObject& source, std::string_view clip, float volume,
                       float pitch, std::string_view group, double time);
    // The most recent calls, oldest first; at most MaxLogLength are kept.
    static const AudioLog& PlayLog();
    static void ClearPlayLog();
    static constexpr size_t MaxLogLength = 2048;
};
