#pragma once
// An append-only text log of lines (telemetry, delivered analytics events) that never costs the
// player a save:
//  - past MaxBytes the file is rotated: the previous one is kept as "<name>.1", older ones dropped;
//  - a line cut off by a crash or a full disk is removed before the next append;
//  - lines are dropped while the disk has less than ReservedBytes free, so the player data save
//    always finds room before the logs do;
//  - a failure is logged once (until writing works again) and never reaches the caller.
// Not thread-safe: callers that share one lock it.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class LogFile {
public:
    static constexpr std::uintmax_t DefaultMaxBytes = 1u << 20;
    static constexpr std::uintmax_t ReservedBytes = 8u << 20;

    LogFile() = default;
    // `header` starts every new file (a CSV's column names); nothing is opened before the first line.
    explicit LogFile(std::filesystem::path path, std::string header = {},
                     std::uintmax_t maxBytes = DefaultMaxBytes);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;
    LogFile(LogFile&& o) noexcept;
    LogFile& operator=(LogFile&& o) noexcept;

    // False when the line was dropped.
    bool WriteLine(std::string_view line);
    void Flush();
    void Close();
    const std::filesystem::path& Path() const { return path; }
    static std::filesystem::path PreviousPath(const std::filesystem::path& path);

    // Tests stand in for the disk's free space here (none: ask the file system).
    using FreeSpaceProbe = std::function<std::optional<std::uintmax_t>(const std::filesystem::path& folder)>;
    static void SetFreeSpaceProbe(FreeSpaceProbe probe);

private:
    bool Open();
    bool Rotate();
    bool WriteRaw(std::string_view text);
    bool RoomOnDisk(std::size_t bytes);
    void Failed(const std::string& why);

    std::filesystem::path path;
    std::string header;
    std::uintmax_t maxBytes = DefaultMaxBytes;
    std::FILE* file = nullptr;
    std::uintmax_t size = 0;
    std::uintmax_t sinceSpaceCheck = 0;
    bool warned = false;
};
