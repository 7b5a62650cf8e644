/*
 * Turns what the engine, the input system, the ad code and the debug console report into replay
 * lines, stamped with the engine's current frame count. The constructor writes the header and then
 * hooks itself into those sources; from there the callbacks build an event and pass it to Write,
 * which flushes it. End writes the closing line and sets a flag that silences the callbacks, which
 * stay attached until the destructor.
 */
#include "Platform/ReplayRecorder.h"

#include "Platform/Log.h"
#include "Platform/ReplayData.h"
#include "Platform/Sdk/DebugConsole.h"

ReplayRecorder::ReplayRecorder(Engine& e, const std::string& p, ReplayHeader h)
    : engine(e), path(p), header(std::move(h)), writer(p, false) {
    // Starting from the header's size means a size event is written only once the screen differs
    // from it: a 1280x720 header and a 1280x720 window give none.
    width = header.ScreenWidth;
    height = header.ScreenHeight;
    if (!writer.IsOpen()) {
        Log::Warning("The replay cannot be written to {}; this run is not recorded", path);
        return;
    }
    // Files read so far go into the header; the listener set next gives later ones their own data
    // lines.
    Write(ReplayFormat::HeaderLine(header, ReplayData::Reads()));
    ReplayData::SetListener([this](const ReplayData::FileHash& f) {
        if (!ended) Write(ReplayFormat::DataLine(Frame(), f.first, f.second));
    });
    // Stays false when the file could not be opened, so the destructor does not clear hooks this
    // recorder never set.
    attached = true;
    engine.SetReplayHook(this);
    engine.GetInput().SetTap(this);
    DebugConsole::SetExecuteObserver([this](std::string_view line) {
        ReplayEvent r;
        r.Frame = Frame();
        r.Kind = ReplayEventKind::Console;
        r.Text = std::string(line);
        if (!ended) Write(ReplayFormat::EventLine(r));
    });
}

ReplayRecorder::~ReplayRecorder() {
    ReplayData::SetListener(nullptr);
    // Also after End closed the file: nothing may call into a recorder that is gone.
    if (attached) {
        DebugConsole::SetExecuteObserver(nullptr);
        engine.SetReplayHook(nullptr);
        engine.GetInput().SetTap(nullptr);
    }
}

void ReplayRecorder::Write(const std::string& line) {
    // After the first failed write the rest is dropped, so the warning comes once and no later
    // line follows a gap.
    if (failed || !writer.IsOpen()) return;
    if (!writer.WriteLine(line)) {
        failed = true;
        Log::Warning("Writing the replay {} failed (disk full?); the rest of this run is not recorded", path);
        return;
    }
    writer.Flush();
}

void ReplayRecorder::Check(int64_t frame, const std::vector<std::pair<std::string, std::string>>& fields) {
    if (!ended) Write(ReplayFormat::CheckLine(frame, fields));
}

void ReplayRecorder::Press(int64_t frame, std::string_view scene, std::string_view element) {
    if (!ended) Write(ReplayFormat::PressLine(frame, scene, element));
}

// A second call does nothing, so the first summary stands. The end line goes out before the flag
// is set and the file closed, as Write needs an open file.
void ReplayRecorder::End(int64_t frames, const Json& summary, const Json& report) {
    if (ended) return;
    Write(ReplayFormat::EndLine(frames, summary, report));
    ended = true;
    writer.Close();
}

void ReplayRecorder::PointerConsumed(const PointerEvent& e, int w, int h) {
    if (ended) return;
    ReplayEvent r;
    r.Frame = Frame();
    // A phase other than down or up is recorded as a move.
    r.Kind = e.Phase == PointerPhase::Down ? ReplayEventKind::PointerDown
             : e.Phase == PointerPhase::Up ? ReplayEventKind::PointerUp
                                           : ReplayEventKind::PointerMove;
    r.Pointer = e.PointerId;
    r.Button = e.Button;
    r.X = e.Position.x;
    r.Y = e.Position.y;
    // The size travels with the pointer event so that playback can restore it before using the
    // position.
    r.Width = w;
    r.Height = h;
    Write(ReplayFormat::EventLine(r));
}

void ReplayRecorder::KeyConsumed(int key, bool down) {
    if (ended) return;
    ReplayEvent r;
    r.Frame = Frame();
    r.Kind = down ? ReplayEventKind::KeyDown : ReplayEventKind::KeyUp;
    r.Key = key;
    Write(ReplayFormat::EventLine(r));
}

void ReplayRecorder::AfterEventsPolled(Engine& e) {
    // The window settles its size while it polls; the game reads it from here on this frame.
    const InputSystem& input = e.GetInput();
    // Compared with the size last written, so a resize gives one line and not one per frame.
    if (ended || (input.ScreenWidth() == width && input.ScreenHeight() == height)) return;
    width = input.ScreenWidth();
    height = input.ScreenHeight();
    ReplayEvent r;
    r.Frame = Frame();
    r.Kind = ReplayEventKind::ScreenSize;
    r.Width = width;
    r.Height = height;
    Write(ReplayFormat::EventLine(r));
}

void ReplayRecorder::AdEnded(bool watched, bool sync, bool drawn) {
    if (ended) return;
    ReplayEvent r;
    r.Frame = Frame();
    // An ad that ended inside its show call is never marked as drawn, even if that call came while
    // drawing; sync wins.
    r.Drawn = drawn && !sync;
    r.Kind = ReplayEventKind::Ad;
    r.On = watched;
    r.Sync = sync;
    Write(ReplayFormat::EventLine(r));
}

void ReplayRecorder::ApplicationEvent(bool focus, bool on) {
    if (ended) return;
    ReplayEvent r;
    r.Frame = Frame();
    // One callback serves both kinds: focus picks which, and on is the new state, so (false, true)
    // records a pause.
    r.Kind = focus ? ReplayEventKind::Focus : ReplayEventKind::Pause;
    r.On = on;
    Write(ReplayFormat::EventLine(r));
}
