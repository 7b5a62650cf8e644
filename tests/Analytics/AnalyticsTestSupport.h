/*
 * Gives analytics tests a hub that starts anew for each test, helpers to bring its asynchronous
 * backends up, and a backend with scripted answers. SetUp leaves the hub uncreated; the first call
 * to it, here or in a test, starts it on the platform set by then.
 */
#pragma once
// A phone-like start for the analytics hub: fresh SDK stand-ins and data folder, platform Android.
#include "Analytics/Backends/VornFacebookAnalyticsBackend.h"
#include "Analytics/Backends/VornFirebaseAnalyticsBackend.h"
#include "Analytics/Vornlytics.h"
#include "Sdk/SdkTestSupport.h"

#include <chrono>
#include <stdexcept>
#include <thread>

class AnalyticsTest : public SdkTest {
protected:
    void SetUp() override {
        SdkTest::SetUp();
        Vornlytics::Shutdown();
        AppInfo::SetPlatform(PlatformKind::Android);
    }
    void TearDown() override {
        Vornlytics::Shutdown();
        SdkTest::TearDown();
    }

    static VornFirebaseAnalyticsBackend* Firebase() {
        // Gives null when the hub holds no such backend, as on a platform without analytics.
        return dynamic_cast<VornFirebaseAnalyticsBackend*>(Vornlytics::Instance().FindBackend("Firebase"));
    }
    static VornFacebookAnalyticsBackend* Facebook() {
        return dynamic_cast<VornFacebookAnalyticsBackend*>(Vornlytics::Instance().FindBackend("Facebook"));
    }

    // Frames until both asynchronous backends are ready; Firebase answers from a worker thread.
    static void WaitUntilReady() {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!(Firebase()->Ready() && Facebook()->Ready())) {
            // A failed ASSERT leaves only this helper, which must return void for it; the calling
            // test runs on.
            ASSERT_LT(std::chrono::steady_clock::now(), until) << "backends never became ready";
            // Answers take effect on the main thread, so without draining the backends would not
            // become ready.
            MainThreadQueue::Drain();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

    static void StartReady() {
        Vornlytics::Instance();
        WaitUntilReady();
    }
};

// A backend whose answers a test decides.
class ScriptedBackend : public AnalyticsBackend {
public:
    explicit ScriptedBackend(std::string name, bool answer = true, bool throws = false)
        : name(std::move(name)), answer(answer), throws(throws) {}
    bool Initialize(const std::string&, const std::string&, const std::string&, int) override { return keep; }
    bool LogEvent(VAEv, const EventData&) override {
        // Counted before the throw, so failed attempts are included.
        ++logged;
        if (throws) throw std::runtime_error("scripted failure");
        return answer;
    }
    void SetUserID(const std::string& id) override { userIDs.push_back(id); }
    void SetCustomUserProperty(const std::string&, const std::string&) override {}
    std::string Name() const override { return name; }
    bool Enabled() const override { return enabled; }
    void SetEnabled(bool on) override { enabled = on; }

    std::string name;
    bool answer, throws;
    bool keep = true;
    bool enabled = true;
    int logged = 0;
    std::vector<std::string> userIDs;
};
