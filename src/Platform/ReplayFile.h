#pragma once
// A replay: what a run started from and every input it consumed, stamped with the frame that
// consumed it, as text with one JSON object a line:
//   1. the header: {"replay": version, "build", "seed", "scene", ..., "data": {file: hash}}
//   2. input events, in the order the frames consumed them: {"f": frame, "e": kind, ...}
//   3. check lines every few frames: {"f": frame, "check": {field: value}}
//   4. files first read during play: {"f": frame, "data": {file: hash}}
//   5. the end: {"end": frames, "summary": {...}} (and the run's report when it had one)
// A run given the same start and the same events plays the same game; the checks say where a run
// that does not parted from the recorded one.
#include "Platform/Fields.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A replay that cannot be read: the message names the file's line.
class ReplayError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ReplayHeader {
    static constexpr int FormatVersion = 1;
    int Version = FormatVersion;
    std::string Build;               // the game's version text
    std::string Origin = "headless"; // "window" or "headless"
    uint64_t Seed = 0;
    std::string Scene;
    std::optional<int> Stage; // --stage of a launched campaign
    bool Playlist = false;    // the scene's own playlist
    std::string Platform = "other";
    std::string Ads = "available";
    bool Debris = false; // broken targets' pieces were made (the window always makes them)
    float FrameTime = 1.0f / 60.0f;
    int CheckEvery = 60; // frames between check lines
    int ScreenWidth = 1280, ScreenHeight = 720;
    Json Settings = Json::object(); // the stored settings that change play (aim sensitivity, inversion)
    std::string PlayerData;         // the player-data file the run started from ("" when there was none)
    std::string Prefs;              // the preferences file the run started from
};

// Ad: a rewarded video's end, watched (On) or closed early; Sync: it ended inside its show call;
// Drawn: while the frame drew (a window's video card), else at the start of the frame.
// Console: a debug console line typed in the window, run once its frame is drawn.
enum class ReplayEventKind {
    PointerDown,
    PointerMove,
    PointerUp,
    KeyDown,
    KeyUp,
    Focus,
    Pause,
    ScreenSize,
    Ad,
    Console
};

struct ReplayEvent {
    int64_t Frame = 0;
    ReplayEventKind Kind = ReplayEventKind::PointerDown;
    int Pointer = 0, Button = 0;
    float X = 0, Y = 0;        // pixels from the bottom left
    int Width = 0, Height = 0; // the screen's size in pixels
    int Key = 0;
    bool On = false; // focus gained, paused, the video watched
    bool Sync = false, Drawn = false;
    std::string Text; // the console line
    int Line = 0;     // where it was read
};

// The values of one check, by field, in the order the recorder wrote them.
struct ReplayCheck {
    int64_t Frame = 0;
    std::vector<std::pair<std::string, std::string>> Fields;
    int Line = 0;
};

struct ReplayPress {
    int64_t Frame = 0;
    std::string Scene, Element;
    int Line = 0;
};

struct ReplayFile {
    ReplayHeader Header;
    std::vector<std::pair<std::string, std::string>> DataFiles; // data-folder file -> content hash
    std::vector<ReplayEvent> Events;
    std::vector<ReplayCheck> Checks;
    std::vector<ReplayPress> Presses;
    std::optional<int64_t> EndFrame; // none: the file stops before its end line
    Json Summary = Json::object();
    Json Report; // null unless the run wrote one
    int Lines = 0;

    // The last frame anything was recorded for.
    int64_t LastFrame() const;
};

namespace ReplayFormat {
// Reads a whole replay; `name` (a file name) goes into error messages. Throws ReplayError.
ReplayFile Parse(std::string_view text, const std::string& name);
ReplayFile Load(const std::string& path);

std::string HeaderLine(const ReplayHeader& header,
                       const std::vector<std::pair<std::string, std::string>>& data);
std::string EventLine(const ReplayEvent& event);
std::string CheckLine(int64_t frame, const std::vector<std::pair<std::string, std::string>>& fields);
std::string PressLine(int64_t frame, std::string_view scene, std::string_view element);
std::string DataLine(int64_t frame, std::string_view file, std::string_view hash);
std::string EndLine(int64_t frames, const Json& summary, const Json& report);

const char* KindName(ReplayEventKind kind);
} // namespace ReplayFormat
