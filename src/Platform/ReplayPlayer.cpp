/*
 * Walks the recorded events, checks and presses with three separate cursors that only move
 * forward, so frames must come in rising order. While the player lives it is the engine's replay
 * hook: AfterEventsPolled feeds the input that is due, and the caller hands the live results to
 * Compare, Press, MissedPress and CompareSummary. Those return nothing on a match and a message on
 * a difference, and leave it to the caller whether the run goes on.
 */
#include "Platform/ReplayPlayer.h"

#include "Platform/InputSystem.h"

#include <fmt/format.h>

// Engine and file are kept by reference, so both must outlive the player.
ReplayPlayer::ReplayPlayer(Engine& e, const ReplayFile& f) : engine(e), file(f) {
    engine.GetInput().SetScreenSize(file.Header.ScreenWidth, file.Header.ScreenHeight);
    engine.SetReplayHook(this);
    engine.SetLiveInputMuted(true);
}

// The engine was given a pointer to this object, so it has to be cleared before the object goes.
ReplayPlayer::~ReplayPlayer() {
    engine.SetLiveInputMuted(false);
    engine.SetReplayHook(nullptr);
}

void ReplayPlayer::AfterEventsPolled(Engine& e) {
    const int64_t frame = static_cast<int64_t>(e.GetTime().FrameCount);
    InputSystem& input = e.GetInput();
    // Events stamped before this frame are taken too: if the first poll is at frame 1, one stamped
    // 0 still plays. With == the cursor would stick there and hold back the rest.
    for (; nextEvent < file.Events.size() && file.Events[nextEvent].Frame <= frame; ++nextEvent) {
        const ReplayEvent& r = file.Events[nextEvent];
        const Vec2 at{r.X, r.Y};
        switch (r.Kind) {
        case ReplayEventKind::PointerDown:
        case ReplayEventKind::PointerMove:
        case ReplayEventKind::PointerUp:
            // The size goes in first because the position is in pixels of the screen it was
            // recorded on.
            if (input.ScreenWidth() != r.Width || input.ScreenHeight() != r.Height)
                input.SetScreenSize(r.Width, r.Height);
            if (r.Kind == ReplayEventKind::PointerDown)
                input.PointerPressed(r.Pointer, at, r.Button);
            else if (r.Kind == ReplayEventKind::PointerMove)
                input.PointerMoved(r.Pointer, at);
            else
                input.PointerReleased(r.Pointer, at);
            break;
        case ReplayEventKind::KeyDown:
            input.KeyPressed(r.Key);
            break;
        case ReplayEventKind::KeyUp:
            input.KeyReleased(r.Key);
            break;
        case ReplayEventKind::Focus:
            e.SetApplicationFocused(r.On);
            break;
        case ReplayEventKind::Pause:
            e.SetApplicationPaused(r.On);
            break;
        case ReplayEventKind::ScreenSize:
            input.SetScreenSize(r.Width, r.Height);
            break;
        case ReplayEventKind::Ad:
        case ReplayEventKind::Console:
            // With no handler set the event is passed over and the cursor still moves on.
            if (OnOther) OnOther(r);
            break;
        }
    }
}

bool ReplayPlayer::CheckDue(int64_t frame) const {
    return nextCheck < file.Checks.size() && file.Checks[nextCheck].Frame == frame;
}

std::optional<std::string>
ReplayPlayer::Compare(int64_t frame, const std::vector<std::pair<std::string, std::string>>& fields) {
    std::optional<std::string> out;
    // The loop goes on after a difference so that the cursor gets past this frame. Older checks
    // are dropped uncompared: with checks at 60 and 120, Compare(120) skips the first.
    for (; nextCheck < file.Checks.size() && file.Checks[nextCheck].Frame <= frame; ++nextCheck) {
        const ReplayCheck& c = file.Checks[nextCheck];
        if (out || c.Frame != frame) continue;
        for (const auto& [name, recorded] : c.Fields) {
            const std::string* live = nullptr;
            // When a name is given twice the last value counts. Live fields that the check does
            // not name are ignored.
            for (const auto& [n, v] : fields)
                if (n == name) live = &v;
            if (!live || *live != recorded) {
                out = fmt::format("frame {}: \"{}\" differs: recorded {}, replayed {}", frame, name, recorded,
                                  live ? *live : "(none)");
                break;
            }
        }
    }
    return out;
}

std::optional<std::string> ReplayPlayer::Press(int64_t frame, std::string_view scene,
                                               std::string_view element) {
    if (nextPress >= file.Presses.size())
        return fmt::format("frame {}: \"ui\" differs: recorded no press, replayed a press of {} in {}", frame,
                           element, scene);
    // The recorded press is used up even when it does not match, so presses pair by order.
    const ReplayPress& p = file.Presses[nextPress++];
    if (p.Frame == frame && p.Scene == scene && p.Element == element) return std::nullopt;
    return fmt::format(
        "frame {}: \"ui\" differs: recorded a press of {} in {} at frame {}, replayed {} in {}", frame,
        p.Element, p.Scene, p.Frame, element, scene);
}

// A press recorded at frame 90 is reported from frame 91 on, since 90 may still make it. The
// cursor stays, so asking again gives the same message.
std::optional<std::string> ReplayPlayer::MissedPress(int64_t frame) const {
    if (nextPress < file.Presses.size() && file.Presses[nextPress].Frame < frame) {
        const ReplayPress& p = file.Presses[nextPress];
        return fmt::format("frame {}: \"ui\" differs: recorded a press of {} in {}, replayed none", p.Frame,
                           p.Element, p.Scene);
    }
    return std::nullopt;
}

std::optional<std::string> ReplayPlayer::CompareSummary(const Json& summary) const {
    const int64_t frame = file.EndFrame.value_or(file.LastFrame());
    // Goes by the recorded members; extra ones in the live summary pass unnoticed.
    for (auto it = file.Summary.begin(); it != file.Summary.end(); ++it) {
        auto live = summary.find(it.key());
        if (live == summary.end() || *live != it.value())
            return fmt::format("frame {}: summary \"{}\" differs: recorded {}, replayed {}", frame, it.key(),
                               it.value().dump(), live == summary.end() ? "(none)" : live->dump());
    }
    return std::nullopt;
}
