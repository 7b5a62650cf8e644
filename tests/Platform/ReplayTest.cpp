// Replays at the engine's level: what a recorder writes is what a player feeds back, frame for
// frame, through the same input calls; a damaged file is refused naming its line; a check that
// differs names the frame, the field and both values.
#include "Platform/Engine.h"
#include "Platform/InputSystem.h"
#include "Platform/ReplayFile.h"
#include "Platform/ReplayPlayer.h"
#include "Platform/ReplayRecorder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fmt/format.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// What the game saw: every routed pointer event and the frame it came in, and the keys held then.
struct ReplaySeen {
    // Pointer lines and the per-frame key lines share this one list, so comparing two lists also
    // compares how events and frames interleave.
    std::vector<std::string> lines;
    void Attach(Engine& engine) {
        // The router keeps `this` and a reference to the engine, so a ReplaySeen must stay where
        // it is for as long as the engine routes events. The test declares both before the engine
        // blocks.
        engine.GetInput().SetRouter([this, &engine](const PointerEvent& e) {
            lines.push_back(fmt::format("{} {} {} {} {} {} {} {}", engine.GetTime().FrameCount,
                                        static_cast<int>(e.Phase), e.PointerId, e.Position.x, e.Position.y,
                                        e.Delta.x, e.Delta.y, engine.GetInput().ScreenWidth()));
        });
    }
};

// Input as a player gives it: a drag between frames, a key, a resize, a release mid-frame.
void PlayInput(Engine& engine, ReplaySeen& seen) {
    // The recording half of the round trip: input goes in before each step, and the key state is
    // read after it.
    InputSystem& in = engine.GetInput();
    for (int frame = 1; frame <= 40; ++frame) {
        if (frame == 3) in.ScriptDrag(0, {100.25f, 200.5f}, {160.125f, 230.75f}, 4);
        if (frame == 5) in.KeyPressed(Keys::Space);
        if (frame == 9) {
            // Move and release arrive before the same step at different heights, so their order
            // must survive the file. 171.3 has no exact binary form, and fmt prints enough digits
            // to tell neighbouring floats apart, so a rounded coordinate would change the line.
            in.PointerMoved(0, {171.3f, 229.9f});
            in.PointerReleased(0, {171.3f, 240.1f});
            in.KeyReleased(Keys::Space);
        }
        // The resize comes before the tap of frame 20, so the width printed with the tap's events
        // shows whether the resize was replayed in its place.
        if (frame == 12) in.SetScreenSize(800, 600);
        if (frame == 20) in.ScriptTap(1, {5, 7});
        if (frame == 30) engine.SetApplicationFocused(false);
        engine.Step(1.0f / 60.0f);
        seen.lines.push_back(
            fmt::format("{} held {} down {}", frame, in.GetKey(Keys::Space), in.GetKeyDown(Keys::Space)));
    }
}

// The process id keeps test processes running at the same time from writing each other's files.
fs::path ReplayTempFile(const std::string& name) {
    return fs::temp_directory_path() / ("kickrange-replay-" + std::to_string(getpid()) + "-" + name);
}

ReplayHeader SmallHeader() {
    ReplayHeader h;
    h.Build = "test";
    h.Scene = "demo";
    // The largest 64-bit unsigned value, 2^64 - 1. It fits neither a signed 64-bit integer nor a
    // double exactly, so a detour through either would show when the seed is read back.
    h.Seed = 18446744073709551615ull;
    return h;
}
} // namespace

TEST(Replay, PlaysBackWhatTheGameSawFrameForFrame) {
    const fs::path file = ReplayTempFile("roundtrip.replay");
    ReplaySeen recorded, replayed;
    {
        // The block ends the recorder, then the engine, before the file is loaded. The recorder is
        // declared second because it refers to the engine.
        Engine engine;
        recorded.Attach(engine);
        ReplayRecorder recorder(engine, file.string(), SmallHeader());
        ASSERT_TRUE(recorder.Ok());
        PlayInput(engine, recorded);
        recorder.End(40, Json::object());
    }
    const ReplayFile replay = ReplayFormat::Load(file.string());
    EXPECT_EQ(replay.EndFrame, 40);
    EXPECT_EQ(replay.Header.Seed, 18446744073709551615ull);
    {
        Engine engine;
        replayed.Attach(engine);
        ReplayPlayer player(engine, replay);
        // The same 40 steps of the same length as in PlayInput, but without its calls: the drag,
        // tap, keys and resize can come only from the player.
        for (int frame = 1; frame <= 40; ++frame) {
            // Live input during a playback is the watcher's, not the game's.
            engine.GetInput().PointerPressed(3, {1, 1});
            engine.GetInput().KeyPressed('x');
            engine.Step(1.0f / 60.0f);
            replayed.lines.push_back(fmt::format("{} held {} down {}", frame,
                                                 engine.GetInput().GetKey(Keys::Space),
                                                 engine.GetInput().GetKeyDown(Keys::Space)));
        }
        // A leaked pointer 3 would add lines to the list, but no line mentions 'x', so that key
        // needs a check of its own.
        EXPECT_FALSE(engine.GetInput().GetKey('x'));
    }
    EXPECT_EQ(replayed.lines, recorded.lines);
    fs::remove(file);
}

TEST(Replay, RefusesDamagedFilesNamingTheLine) {
    const std::string header = ReplayFormat::HeaderLine(SmallHeader(), {{"scenes.json", "0123456789abcdef"}});
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    } cases[] = {
        {"empty", "", "r line 1: the file is empty"},
        {"no header", "{\"f\":1,\"e\":\"down\"}\n", "r line 1: not a replay"},
        {"not JSON", header + "\n{\"f\":1,\"e\":\"down\"\n{\"end\":1}\n", "r line 2: not a JSON object"},
        {"cut off",
         header + "\n{\"f\":1,\"e\":\"up\",\"id\":0,\"x\":1,\"y\":2,\"w\":10,\"h\":10}\n{\"f\":2,\"e\":\"do",
         "r line 3: the line is cut off"},
        {"unknown event", header + "\n{\"f\":1,\"e\":\"jump\"}\n",
         "r line 2: \"jump\" is no kind of input event"},
        {"missing field", header + "\n{\"f\":1,\"e\":\"move\",\"id\":0,\"x\":1,\"w\":10,\"h\":10}\n",
         "r line 2: \"y\" is missing"},
        {"frames backwards",
         header + "\n{\"f\":9,\"e\":\"keydown\",\"key\":1}\n{\"f\":8,\"e\":\"keyup\",\"key\":1}\n",
         "r line 3: frame 8 comes after frame 9"},
        {"text after the end", header + "\n{\"end\":5}\n{\"f\":6,\"e\":\"keyup\",\"key\":1}\n",
         "r line 3: more follows the end line"},
        {"newer format", "{\"replay\":99}\n", "r line 1: replay format 99 is newer"},
        {"bad screen",
         "{\"replay\":1,\"build\":\"b\",\"seed\":1,\"scene\":\"s\",\"frameTime\":0.01,\"checkEvery\":6,"
         "\"screen\":[0,5],\"data\":{}}\n",
         "r line 1: \"screen\" is not [width, height]"},
        {"check not texts", header + "\n{\"f\":60,\"check\":{\"score\":5}}\n",
         "r line 2: \"check\" member \"score\""},
    };
    for (const Case& c : cases) {
        try {
            // Getting past this call is itself a failure. Only ReplayError is caught, so an
            // exception of another type also fails the test.
            ReplayFormat::Parse(c.text, "r");
            ADD_FAILURE() << c.what << ": read without an error";
        } catch (const ReplayError& e) {
            // rfind with position 0 can match only at the very start: it gives 0 for a prefix and
            // npos otherwise, leaving the rest of the message free.
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << c.what << ": " << e.what();
        }
    }
}

TEST(Replay, ComparesChecksFieldByFieldAndKeepsTheFilesOrder) {
    const std::string text =
        ReplayFormat::HeaderLine(SmallHeader(), {}) + "\n" +
        ReplayFormat::CheckLine(60, {{"random", "12"}, {"score", "300"}, {"balls", "1 ab"}}) + "\n" +
        ReplayFormat::CheckLine(120, {{"random", "20"}, {"score", "500"}}) + "\n" +
        ReplayFormat::EndLine(130, {{"score", 500}}, Json()) + "\n";
    const ReplayFile file = ReplayFormat::Parse(text, "r");
    ASSERT_EQ(file.Checks.size(), 2u);
    // Sorted by name, "balls" would be first. At index 2 it shows that the written order was kept.
    EXPECT_EQ(file.Checks[0].Fields[2].first, "balls");
    Engine engine;
    ReplayPlayer player(engine, file);
    EXPECT_TRUE(player.CheckDue(60));
    // A result that tests false means no difference; otherwise it holds the message.
    EXPECT_FALSE(player.Compare(60, {{"random", "12"}, {"score", "300"}, {"balls", "1 ab"}}));
    // "random" agrees at 20, so the message names "score", with the recorded value before the
    // replayed one.
    EXPECT_EQ(player.Compare(120, {{"random", "20"}, {"score", "450"}}),
              "frame 120: \"score\" differs: recorded 500, replayed 450");
    EXPECT_EQ(player.CompareSummary({{"score", 400}}),
              "frame 130: summary \"score\" differs: recorded 500, replayed 400");
    // A member that only the replayed summary has does not count as a difference.
    EXPECT_FALSE(player.CompareSummary({{"score", 500}, {"extra", 1}}));
}
