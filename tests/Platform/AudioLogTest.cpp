// The sound log's ring: the latest calls oldest first, across wrap-arounds and clears, with each
// source's path written into the log's own strings.
#include "Platform/Audio/AudioSystem.h"
#include "Platform/Engine.h"
#include "Platform/Scene.h"

#include <gtest/gtest.h>

#include <string>

TEST(AudioLog, KeepsTheLatestCallsOldestFirstAcrossWrapsAndClears) {
    Engine engine;
    GameObject* speaker = engine.ActiveScene().CreateObject("Speaker");
    auto record = [&](int i) {
        AudioSystem::Record(AudioCall::PlayOneShot, *speaker, "clip" + std::to_string(i), 1, 1, "", i);
    };
    AudioSystem::ClearPlayLog();
    const int n = static_cast<int>(AudioSystem::MaxLogLength) + 5;
    for (int i = 0; i < n; ++i)
        record(i);
    const AudioLog& log = AudioSystem::PlayLog();
    ASSERT_EQ(log.size(), AudioSystem::MaxLogLength);
    EXPECT_EQ(log.front().Clip, "clip5");
    EXPECT_EQ(log.back().Clip, "clip" + std::to_string(n - 1));
    int expected = 5;
    for (const AudioRecord& r : log)
        ASSERT_EQ(r.Time, expected++);

    // After a clear the old slots are used again from the start.
    AudioSystem::ClearPlayLog();
    EXPECT_TRUE(log.empty());
    for (int i = 0; i < 3; ++i)
        record(100 + i);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].Clip, "clip100");
    EXPECT_EQ(log[2].Clip, "clip102");
    EXPECT_EQ(log[0].Source, "Speaker");
    AudioSystem::ClearPlayLog();
}

TEST(AudioLog, PathsWrittenInPlaceMatchThePath) {
    Engine engine;
    Scene& s = engine.ActiveScene();
    GameObject* room = s.CreateObject("Room");
    GameObject* stand = s.CreateObject("Stand", &room->transform());
    GameObject* speaker = s.CreateObject("Speaker", &stand->transform());
    std::string out = "a much longer text that was in the buffer before";
    for (GameObject* o : {room, stand, speaker}) {
        o->PathInto(out);
        EXPECT_EQ(out, o->Path());
    }
    EXPECT_EQ(out, "Room/Stand/Speaker");
}
