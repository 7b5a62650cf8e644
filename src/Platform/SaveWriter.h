#pragma once
// Writes whole files off the main thread, so that saving never holds up a frame. Each file keeps only
// its newest text: a save asked for while an earlier one is being written is merged into the next
// write, so the file always ends with the latest state. Every write is Files::WriteAllTextAtomic's
// (temporary file, flush, rename), so a crash still leaves the old file or the new one.
//
// Background writing is switched on by the program; switched off (the default, and what tests of
// the storage rules use) a write happens at once on the caller's thread.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

class SaveWriter {
public:
    // Switching off waits for the writes already queued.
    static void SetBackground(bool on);
    static bool Background();

    // Off: writes now; false when it failed. On: queues the text and returns at once; false when the
    // last finished write of this file failed (the failure a caller hears about at its next save).
    // `error` says why.
    static bool Write(const std::filesystem::path& path, std::string_view text, std::string* error = nullptr);
    // The same, with the text made by `produce` on the writer's thread (on the caller's when
    // background writing is off): the caller hands over a snapshot, not the text, so a save takes
    // the same time on the main thread whatever the size of the file. `produce` appends to an empty
    // text; a newer save replaces one still waiting, unmade.
    using Producer = std::function<void(std::string& out)>;
    static bool Write(const std::filesystem::path& path, Producer produce, std::string* error = nullptr);

    // Makes room for writes of about `bytes` to `path` in the background writer's buffers, so the
    // first save in the middle of play takes no new memory.
    static void Prepare(const std::filesystem::path& path, std::size_t bytes);

    // Waits until every queued write is on disk (or has failed). Quitting calls this.
    static void Flush();
};
