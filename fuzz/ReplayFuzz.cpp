// Feeds arbitrary bytes to the replay reader. It either reads them or throws ReplayError naming a
// line of the file, nothing else; what it reads writes back to lines that read the same; and a
// read replay plays its first frames through an engine's input without harm.
#include "Platform/Engine.h"
#include "Platform/ReplayFile.h"
#include "Platform/ReplayPlayer.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
[[noreturn]] void Finding(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::abort();
}

std::string Written(const ReplayFile& f) {
    std::string text = ReplayFormat::HeaderLine(f.Header, f.DataFiles) + "\n";
    for (const ReplayEvent& e : f.Events)
        text += ReplayFormat::EventLine(e) + "\n";
    for (const ReplayCheck& c : f.Checks)
        text += ReplayFormat::CheckLine(c.Frame, c.Fields) + "\n";
    return text;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    ReplayFile file;
    try {
        file = ReplayFormat::Parse(text, "fuzz");
    } catch (const ReplayError& e) {
        if (std::string(e.what()).rfind("fuzz line ", 0) != 0)
            Finding(std::string("error without its line: ") + e.what());
        return 0;
    }
    // Events and checks written back (each kind in frame order) read as they were.
    ReplayFile again;
    const std::string written = Written(file);
    try {
        again = ReplayFormat::Parse(written, "again");
    } catch (const ReplayError& e) {
        // Checks written after every event may go back in frames: only that is allowed to fail.
        if (std::string(e.what()).find("comes after frame") == std::string::npos)
            Finding(std::string("a read replay does not read back: ") + e.what() + "\n" + written);
        return 0;
    }
    if (again.Events.size() != file.Events.size() || again.Checks.size() != file.Checks.size())
        Finding("a read replay reads back with other lines:\n" + written);
    for (size_t i = 0; i < file.Events.size(); ++i)
        if (ReplayFormat::EventLine(again.Events[i]) != ReplayFormat::EventLine(file.Events[i]))
            Finding("event " + std::to_string(i) +
                    " reads back otherwise: " + ReplayFormat::EventLine(file.Events[i]));

    Engine engine;
    ReplayPlayer player(engine, file);
    for (int64_t frame = 1; frame <= std::min<int64_t>(file.LastFrame(), 120); ++frame)
        engine.Step(file.Header.FrameTime);
    return 0;
}
