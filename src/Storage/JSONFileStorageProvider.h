#pragma once
// The store as one JSON object in memory, written whole as "player-data.json" in the persistent
// data folder. Nothing the player earned is ever dropped silently:
//  - saves are atomic (temporary file, flushed, renamed), so a crash leaves the old or the new file;
//  - a damaged file is moved aside as "player-data.json.damaged" (".1", ".2", ... when taken);
//  - a file of another data version is wiped as the version rule says, but copied to
//    "player-data.v<version>.json" ("vnone" when it names no version) before a save replaces it;
//  - values the rules cannot hold are clamped on load, and a value of the wrong type is an error
//    naming the key (the default plays);
//  - temporary files left by a save that was killed are removed when the store is opened.
// Loading and every lookup take time in proportion to the file, whatever the number of keys.
#include "Storage/IStorageProvider.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class JSONFileStorageProvider : public IStorageProvider {
public:
    static constexpr std::string_view FileName = "player-data.json";

    // Over FileName in the persistent data folder.
    JSONFileStorageProvider();
    explicit JSONFileStorageProvider(const std::filesystem::path& folder);

    int GetInt(std::string_view key, int defaultValue) override;
    void SetInt(std::string_view key, int value) override;
    float GetFloat(std::string_view key, float defaultValue) override;
    void SetFloat(std::string_view key, float value) override;
    std::string GetString(std::string_view key, std::string_view defaultValue) override;
    void SetString(std::string_view key, std::string_view value) override;
    bool HasKey(std::string_view key) override;
    // False (memory untouched, the file as it was) when the file could not be replaced.
    bool Save() override;
    bool ClearAllData() override;
    bool ClearKey(std::string_view key) override;

    const std::filesystem::path& Path() const { return path; }

    // Deeper values make the file damaged: the game writes none, and they would not serialise safely.
    static constexpr int MaxValueDepth = 64;
    // A larger file is moved aside as damaged without being read: the game's own stay far below.
    static constexpr std::uintmax_t MaxFileBytes = 64u << 20;

private:
    using Json = nlohmann::json;
    struct Entry {
        std::string Key;
        Json Value;
    };
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };

    // The members in file order, in chunks of entries gathered in pages, shared with the writer's
    // thread by a save: a change after a save copies only the page and the chunk it touches, so
    // handing the store over to be written costs next to nothing whatever its size (a million keys
    // are 245 pages).
    class Members {
    public:
        static constexpr std::size_t ChunkSize = 64, PageChunks = 64, PageSize = ChunkSize * PageChunks;
        using Chunk = std::vector<Entry>;
        using Page = std::vector<std::shared_ptr<Chunk>>;
        using Snapshot = std::vector<std::shared_ptr<const Page>>;

        std::size_t size() const { return count; }
        bool empty() const { return count == 0; }
        const Entry& operator[](std::size_t i) const {
            return (*(*pages[i / PageSize])[i % PageSize / ChunkSize])[i % ChunkSize];
        }
        Entry& Mutable(std::size_t i);
        void push_back(Entry e);
        void clear();
        void erase(std::size_t i); // in proportion to the store: keys are seldom cleared
        Snapshot Snap() const { return Snapshot(pages.begin(), pages.end()); }

    private:
        Page& OwnPage(std::size_t page);
        Chunk& OwnChunk(std::size_t page, std::size_t chunk);
        std::vector<std::shared_ptr<Page>> pages;
        std::size_t count = 0;
    };

    class MemberReader;

    void Load();
    bool Parse(const std::string& text);
    void CheckStoredValues();
    void RemoveStaleTemporaryFiles() const;
    const Json* Find(std::string_view key) const;
    void Put(std::string_view key, Json value);
    // The file's text of `members` appended to `out`; text that is not UTF-8 is written as U+FFFD.
    // Runs on the writer's thread.
    static void Serialise(const Members::Snapshot& members, std::string& out);
    bool MoveDamagedAside(const std::string& reason);
    bool KeepOldVersion();
    std::filesystem::path FreeName(const std::filesystem::path& base) const;

    std::filesystem::path path;
    // The store in the order keys were first added (the file's order), and where each key is.
    Members storage;
    std::unordered_map<std::string, std::size_t, KeyHash, std::equal_to<>> index;
    // A damaged file still at `path` (it could not be moved aside): no save may replace it.
    bool damagedFileInPlace = false;
    std::string damagedReason;
    // The exact text of a file of another data version, kept aside by the first save.
    std::optional<std::string> oldVersionText;
    std::string oldVersionLabel;

    bool invalidTextSet = false; // a text that is not UTF-8 was set since the last save
};
