#pragma once
// Plays a replay back: each frame, right after the window's events (which it mutes), it feeds the
// events recorded for that frame through the same input calls the window and the automatic
// player use; after the frame it compares the game's state with the recorded checks.
#include "Platform/Engine.h"
#include "Platform/ReplayFile.h"

#include <functional>
#include <optional>
#include <string>

class ReplayPlayer : public ReplayHook {
public:
    ReplayPlayer(Engine& engine, const ReplayFile& file);
    ~ReplayPlayer() override;
    ReplayPlayer(const ReplayPlayer&) = delete;
    ReplayPlayer& operator=(const ReplayPlayer&) = delete;

    // The frames to play: up to the end line, or to the last thing recorded in a cut-off file.
    int64_t Frames() const { return file.LastFrame(); }
    bool CheckDue(int64_t frame) const;
    // The first field of this frame's check that differs: "frame F: \"field\" differs: recorded A,
    // replayed B". Fields the replay does not have count as differing.
    std::optional<std::string> Compare(int64_t frame,
                                       const std::vector<std::pair<std::string, std::string>>& fields);
    // A UI press the replay made; differs when it is not the next recorded one.
    std::optional<std::string> Press(int64_t frame, std::string_view scene, std::string_view element);
    // Recorded presses up to `frame` that the replay never made.
    std::optional<std::string> MissedPress(int64_t frame) const;
    // The run's summary against the recorded one, field by field (top-level members).
    std::optional<std::string> CompareSummary(const Json& summary) const;

    void AfterEventsPolled(Engine& engine) override;
    // Events the input does not play (a rewarded video's end), at their frame's feed.
    std::function<void(const ReplayEvent&)> OnOther;
    void ApplicationEvent(bool, bool) override {}

private:
    Engine& engine;
    const ReplayFile& file;
    size_t nextEvent = 0, nextCheck = 0, nextPress = 0;
};
