/*
 * Isolates tests that work on static SDK state and on files. Setup picks a new folder, makes it
 * the persistent data path and then resets the SDKs; teardown resets them first, which closes the
 * event log, and deletes the folder afterwards. Tests act through the static SDK functions and
 * read the events back from the file.
 */
#pragma once
// Shared by the SDK and analytics tests: a fresh data folder per test, every SDK stand-in reset, and
// a reader for the delivered-event log.
#include "Platform/AppInfo.h"
#include "Platform/Files.h"
#include "Platform/Sdk/AdNetwork.h"
#include "Platform/Sdk/AnalyticsEventLog.h"
#include "Platform/Sdk/DebugConsole.h"
#include "Platform/Sdk/EngineAnalyticsSdk.h"
#include "Platform/Sdk/FacebookSdk.h"
#include "Platform/Sdk/FirebaseSdk.h"
#include "Platform/Sdk/GameAnalyticsSdk.h"
#include "Platform/Sdk/Haptics.h"
#include "Platform/Sdk/MainThreadQueue.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

// With the worker threads joined first, they can no longer add to the queue or the log, which are
// emptied and closed last.
inline void ResetAllSdks() {
    FirebaseSdk::Reset(); // first: joins its worker threads
    FacebookSdk::Reset();
    EngineAnalyticsSdk::Reset();
    GameAnalyticsSdk::Reset();
    Haptics::Reset();
    AdNetwork::Reset();
    DebugConsole::Reset();
    MainThreadQueue::Clear();
    AnalyticsEventLog::Close();
}

// One parsed log line; the parameters keep the order in which they were written.
struct DeliveredEvent {
    std::string Service;
    std::string Event;
    nlohmann::ordered_json Params;
};

class SdkTest : public ::testing::Test {
protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        // The process id separates test programs running at once, the counter the tests within
        // one: process 4242 uses kickrange-sdk-4242-0, then kickrange-sdk-4242-1.
        dataDir = std::filesystem::temp_directory_path() /
                  ("kickrange-sdk-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        // Process ids are reused, so a folder of the same name may remain from an earlier run.
        std::filesystem::remove_all(dataDir);
        Files::SetPersistentDataPath(dataDir);
        ResetAllSdks();
    }
    void TearDown() override {
        ResetAllSdks();
        AppInfo::SetPlatform(PlatformKind::Other);
        // With an error code the removal does not throw, so a failed cleanup does not fail the
        // test.
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }

    // Every line of the event log, optionally only one service's.
    std::vector<DeliveredEvent> Delivered(const std::string& service = "") const {
        std::vector<DeliveredEvent> out;
        std::ifstream in(dataDir / AnalyticsEventLog::FileName);
        std::string line;
        while (std::getline(in, line)) {
            // Throws on a malformed line, so a damaged log fails the calling test. A missing file
            // just gives an empty list.
            auto j = nlohmann::ordered_json::parse(line);
            if (!service.empty() && j["service"] != service) continue;
            out.push_back({j["service"], j["event"], j["params"]});
        }
        return out;
    }

    // One Drain is one frame for tasks posted with a frame delay.
    static void DrainFrames(int frames) {
        for (int i = 0; i < frames; ++i)
            MainThreadQueue::Drain();
    }

    std::filesystem::path dataDir;
};
