#pragma once
// Writes a replay while a run plays: the header at once, then every input event as a frame
// consumes it, UI presses, check lines and newly read data files, each line flushed so that the
// file of a session that went wrong is there even when the game is not.
#include "Platform/Engine.h"
#include "Platform/Files.h"
#include "Platform/InputSystem.h"
#include "Platform/ReplayFile.h"

#include <string>

class ReplayRecorder : public InputTap, public ReplayHook {
public:
    // Opens `path` (replacing it) and writes the header. Check Ok().
    ReplayRecorder(Engine& engine, const std::string& path, ReplayHeader header);
    ~ReplayRecorder() override;
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;

    bool Ok() const { return writer.IsOpen() && !failed; }
    const std::string& Path() const { return path; }
    const ReplayHeader& Header() const { return header; }

    // After the frame: a check line when the frame is due for one.
    bool CheckDue(int64_t frame) const { return frame % header.CheckEvery == 0; }
    void Check(int64_t frame, const std::vector<std::pair<std::string, std::string>>& fields);
    void Press(int64_t frame, std::string_view scene, std::string_view element);
    // A rewarded video ended: watched or closed early, inside its show call (sync), as this frame
    // drew (drawn) or at its start.
    void AdEnded(bool watched, bool sync, bool drawn);
    // The last line; nothing is written after it.
    void End(int64_t frames, const Json& summary, const Json& report = Json());

    void PointerConsumed(const PointerEvent& e, int screenWidth, int screenHeight) override;
    void KeyConsumed(int key, bool down) override;
    void AfterEventsPolled(Engine& engine) override;
    void ApplicationEvent(bool focus, bool on) override;

private:
    void Write(const std::string& line);
    int64_t Frame() const { return static_cast<int64_t>(engine.GetTime().FrameCount); }

    Engine& engine;
    std::string path;
    ReplayHeader header;
    LineWriter writer;
    int width = 0, height = 0; // the screen size last written
    bool failed = false, ended = false;
    bool attached = false; // to the engine's input, frame and the console
};
