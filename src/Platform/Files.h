#pragma once
// The persistent data folder and whole-file access. Writes are atomic: a temporary file in the same
// folder is written, flushed to disk and renamed over the old one, so a crash leaves either the old
// or the new file, never a torn one.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class Files {
public:
    // $KICKRANGE_SAVE_DIR, else $XDG_DATA_HOME/kickrange, else ~/.local/share/kickrange
    // (or what SetPersistentDataPath chose, e.g. from --save-dir). Created on first use.
    static std::filesystem::path PersistentDataPath();
    static void SetPersistentDataPath(std::filesystem::path path);
    // The same folder for callers that ask at every event: neither copied nor made again while
    // what it comes from (the chosen folder, the environment) stays the same. Per thread.
    static const std::filesystem::path& PersistentDataFolder();

    static std::optional<std::string> ReadAllText(const std::filesystem::path& path);
    // Told of every file ReadAllText read, with its text (the replay's list of data files read).
    using ReadObserver = std::function<void(const std::filesystem::path&, const std::string&)>;
    static void SetReadObserver(ReadObserver observer);
    // False (and the old file untouched) on any failure; `error` says why. Only a regular file is
    // replaced: a device, FIFO or folder at the path is refused (a rename would swap it for a
    // plain file). A symbolic link is followed and the file it names is replaced, so the link stays
    // a link: a player who keeps the saves elsewhere (another disk, a synced folder) keeps them there.
    static bool WriteAllTextAtomic(const std::filesystem::path& path, std::string_view text,
                                   std::string* error = nullptr);
    // Removes the temporary files that WriteAllTextAtomic leaves beside `path` when it is killed
    // before its rename (".<name>.XXXXXX", regular files only); each removal is logged.
    static void RemoveStaleTemporaryFiles(const std::filesystem::path& path);

    // One running game per persistent data folder: an advisory lock on "kickrange.lock" in it, held
    // until the process ends. False when another process holds it; `holder` then says which.
    static bool LockPersistentDataFolder(std::string* holder);

    // Tests inject write failures here (disk full, read-only folder) without a real device.
    using WriteFault = std::function<bool(const std::filesystem::path&)>; // true = fail this write
    static void SetWriteFault(WriteFault fault);

    // Called after each atomic write is in place: the web build copies the folder to the browser's
    // store there, so a save outlives the tab. Empty removes it.
    using WriteDone = std::function<void(const std::filesystem::path&)>;
    static void SetAfterWrite(WriteDone done);
};

// Appends lines to a text file, for telemetry and event logs.
class LineWriter {
public:
    LineWriter() = default;
    explicit LineWriter(const std::filesystem::path& path, bool append = true);
    ~LineWriter();
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;
    LineWriter(LineWriter&& o) noexcept;
    LineWriter& operator=(LineWriter&& o) noexcept;

    bool IsOpen() const { return file != nullptr; }
    bool WriteLine(std::string_view line);
    void Flush();
    void Close();

private:
    std::FILE* file = nullptr;
};
