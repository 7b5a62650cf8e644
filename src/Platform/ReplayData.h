#pragma once
// The data files a run read, each with a hash of its content, so that a replay made on other data
// is refused instead of playing another game. Only files under the data folder count: saves and
// preferences travel inside the replay itself.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class ReplayData {
public:
    using FileHash = std::pair<std::string, std::string>; // path under the data folder, content hash

    // From now on every data file read is noted (main does this before anything reads).
    static void Install();
    // Every data file read so far, in the order first read.
    static std::vector<FileHash> Reads();
    // Told of each file read for the first time after this (the recorder's "data" lines).
    static void SetListener(std::function<void(const FileHash&)> listener);

    // 64-bit FNV-1a of the bytes, as 16 hex digits.
    static std::string Hash(std::string_view bytes);
    // The files whose content in the data folder now differs from the recorded hash (or that are
    // gone), as "file (recorded H, now H|missing)".
    static std::vector<std::string> Differences(const std::vector<FileHash>& recorded);
};

// A running 64-bit FNV-1a hash, for the replay's checks.
class StateHash {
public:
    void Add(std::string_view bytes);
    void Add(float v);
    void Add(int64_t v);
    std::string Text() const; // 16 hex digits
    uint64_t Value() const { return h; }

private:
    uint64_t h = 1469598103934665603ull;
};
