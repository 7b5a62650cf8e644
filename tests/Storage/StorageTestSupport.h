#pragma once
// Shared by the storage tests: a fresh persistent data folder per test, a spy on player-data
// writes, and a way to run a piece of a test in a child process (kills, privileges, file limits).
#include "Platform/Files.h"
#include "Platform/Prefs.h"
#include "Storage/UserData.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace StorageTest {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// Creates a temporary folder, makes it the persistent data folder and forgets any loaded store, so
// the next UserData call reads this folder. Everything is undone on destruction.
class DataFolder {
public:
    DataFolder();
    ~DataFolder();
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;

    const fs::path& Path() const { return path; }
    fs::path File(const std::string& name) const { return path / name; }
    void Write(const std::string& name, const std::string& text) const;
    std::optional<std::string> Read(const std::string& name) const;
    Json ReadJson(const std::string& name) const; // fails the test when absent or not JSON
    // File names in the folder, sorted; temporary files of unfinished writes included.
    std::vector<std::string> Names() const;

private:
    fs::path path;
};

// Counts the writes that reach player-data.json (and lets them through).
class SaveCounter {
public:
    SaveCounter();
    ~SaveCounter();
    int Count() const { return *count; }

private:
    std::shared_ptr<int> count;
};

// Runs `body` in a forked child and hands back what it returned; the child never returns into the
// test framework. `body` reports through its JSON result, not through assertions.
struct ChildResult {
    bool Exited = false; // ended normally (not killed)
    Json Report;
};
ChildResult RunInChild(const std::function<Json()>& body);

} // namespace StorageTest
