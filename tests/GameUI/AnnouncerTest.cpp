// Announcements: queue timing (pop-in, steady, cut, fade), the predefined table, sounds and flags.
#include "GameUI/Announcer.h"

#include "Platform/Assets.h"
#include "Platform/Audio/AudioSystem.h"
#include "Platform/Engine.h"
#include "Platform/Log.h"
#include "Platform/Scene.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/RectTransform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {
// 1/8 s frames: a pop-in (0.5 s) takes four frames, a fade (0.5 s) four more.
constexpr float Frame = 0.125f;
const Color Gold{1, 0.8f, 0.1f, 1};

// Each test gets its own engine and a scene with one announcer that has two stock entries. The
// announcer is driven through its static calls and stepped by hand, so every expectation is tied
// to an exact frame.
class UIAnnouncer : public ::testing::Test {
protected:
    void SetUp() override {
        Assets::SetDataDir(std::filesystem::path(KICKRANGE_SOURCE_DIR) / "data");
        // The play log is reached through static calls rather than the engine, so it is emptied
        // here to make the sound counts start from zero in each test.
        AudioSystem::ClearPlayLog();
        engine.GetInput().SetScreenSize(800, 600);
        // Comes after SetDataDir because Stock loads the "beep" clip on the spot.
        announcer = Make("Announcer", {Stock("Play", "GO!", "beep", 1), Stock("Combo2", "COMBO x2", "", 1)});
    }
    void TearDown() override { Assets::Clear(); }

    // An empty sound name gives an entry without a clip. The name is dereferenced to find that
    // out, so it must be "" and not null.
    static Announcement Stock(const char* name, const char* caption, const char* sound, float length) {
        Announcement a;
        a.Name = name;
        a.Caption = caption;
        a.Color = Gold;
        a.Sound = *sound ? AudioClip::Load(sound) : nullptr;
        a.Length = length;
        return a;
    }
    // Builds a canvas with an announcer below it and wires up by hand what a scene would supply.
    // Labels, source, curve and table are all set before EndBatch. The duplicate-name test relies
    // on the table having been read by the time this returns.
    Announcer* Make(const char* name, std::vector<Announcement> stock) {
        Scene& scene = engine.ActiveScene();
        scene.BeginBatch();
        GameObject* canvas = scene.CreateObject(std::string(name) + "Canvas");
        canvas->AddComponent<Canvas>();
        GameObject* root = scene.CreateObject(name, &canvas->transform());
        root->AddComponent<RectTransform>();
        auto* a = root->AddComponent<Announcer>();
        // The order is the contract: index 0 is the pop-in label and index 1 the steady one, in
        // both cgroups and labels. The accessors below use the same indices, so swapping the names
        // would make the tests look at the wrong label.
        for (const char* label : {"PopIn", "Steady"}) {
            GameObject* o = scene.CreateObject(label, &root->transform());
            o->AddComponent<RectTransform>();
            a->cgroups.emplace_back(o->AddComponent<CanvasGroup>());
            auto* text = o->AddComponent<Text>();
            text->SetEnabled(false);
            a->labels.emplace_back(text);
        }
        a->announcerSource = root->AddComponent<AudioSource>();
        a->announcerSource->PlayOnAwake = false;
        // With a straight line from 0 to 1 the label's scale equals the pop-in phase, which lets
        // the tests expect plain values such as 0.25 after a quarter of the pop-in.
        a->scaleCurve = AnimationCurve::Linear(0, 0, 1, 1);
        a->stockAnnouncements = std::move(stock);
        scene.EndBatch();
        return a;
    }
    void Frames(int n) { engine.RunFrames(n, Frame); }
    Text* PopIn() const { return announcer->labels[0].Get(); }
    Text* Steady() const { return announcer->labels[1].Get(); }
    float PopInAlpha() const { return announcer->cgroups[0]->Alpha; }
    float SteadyAlpha() const { return announcer->cgroups[1]->Alpha; }
    // Counts only one-shot plays of this clip since the log was last cleared; records of other
    // calls are passed over.
    int SoundsPlayed(const char* clip) const {
        int n = 0;
        for (const AudioRecord& r : AudioSystem::PlayLog())
            if (r.Call == AudioCall::PlayOneShot && r.Clip == clip) ++n;
        return n;
    }

    Engine engine;
    // Not owned: the scene holds the component. After DestroyAll this pointer dangles, so the
    // tests that clear the scene go on with static calls only.
    Announcer* announcer = nullptr;
};

TEST_F(UIAnnouncer, TwoInOneFrameFollowEachOtherTheSecondCuttingTheFirst) {
    LogCapture log;
    Announcer::Display("First", Gold, AudioClip::Load("beep"), 1);
    Announcer::Display("Second", Color::White(), nullptr, 1);
    EXPECT_TRUE(log.Contains("DISPLAY: First"));
    EXPECT_TRUE(log.Contains("DISPLAY: Second"));
    // No frame has run yet, so both are still waiting. An announcement leaves the queue when its
    // pop-in starts, which is why the length is 1 further down while the first is still growing.
    EXPECT_EQ(announcer->QueueLength(), 2u);

    Frames(1); // the first starts popping in
    ASSERT_TRUE(announcer->Incoming());
    EXPECT_EQ(announcer->Incoming()->Caption, "First");
    EXPECT_TRUE(PopIn()->Enabled());
    EXPECT_EQ(PopIn()->GetText(), "First");
    EXPECT_EQ(PopIn()->Color, Gold);
    EXPECT_FLOAT_EQ(PopInAlpha(), 0);
    EXPECT_FLOAT_EQ(PopIn()->transform()->LocalScale().x, 0);
    EXPECT_EQ(SoundsPlayed("beep"), 1);

    // One frame on, the phase is 0.125 / 0.5 = 0.25, giving alpha 0.75 and scale 0.25. Two frames
    // later the phase is 0.75 and three times that is 2.25, so the alpha is held at 1.
    Frames(1);
    EXPECT_FLOAT_EQ(PopInAlpha(), 0.75f); // 3 x phase
    EXPECT_FLOAT_EQ(PopIn()->transform()->LocalScale().x, 0.25f);
    Frames(2);
    EXPECT_FLOAT_EQ(PopInAlpha(), 1);
    EXPECT_EQ(announcer->QueueLength(), 1u) << "the second waits for the pop-in";
    Frames(1); // 0.5 s: on the steady label
    ASSERT_TRUE(announcer->Current());
    EXPECT_EQ(announcer->Current()->Caption, "First");
    EXPECT_FALSE(PopIn()->Enabled());
    EXPECT_TRUE(Steady()->Enabled());
    EXPECT_EQ(Steady()->GetText(), "First");
    EXPECT_FLOAT_EQ(SteadyAlpha(), 1);

    // The first asked for a full second but has had one frame on the steady label, as a waiting
    // announcement cuts it short. The first fade step falls in this same frame, hence 0.75 and not
    // 1.
    Frames(1); // the second starts and cuts the first, which fades over 0.5 s
    EXPECT_EQ(announcer->Incoming()->Caption, "Second");
    EXPECT_EQ(PopIn()->GetText(), "Second");
    EXPECT_FLOAT_EQ(SteadyAlpha(), 0.75f);
    Frames(2);
    EXPECT_FLOAT_EQ(SteadyAlpha(), 0.25f);
    EXPECT_EQ(Steady()->GetText(), "First");
    // The fade ends one frame before the second has finished popping in, so for that frame there
    // is no current announcement. The second started on frame 6 and arrives on frame 10.
    Frames(1);
    EXPECT_FALSE(Steady()->Enabled());
    EXPECT_EQ(announcer->Current(), nullptr);
    Frames(1);
    ASSERT_TRUE(announcer->Current());
    EXPECT_EQ(Steady()->GetText(), "Second");
    EXPECT_EQ(Steady()->Color, Color::White());
    EXPECT_TRUE(Steady()->Enabled());
}

TEST_F(UIAnnouncer, ACutAnnouncementStepsBelowTheNewOneAndComesHomeForTheNext) {
    RectTransform* steady = Steady()->GetComponent<RectTransform>();
    // A position and height other than zero make the step aside measurable: 0.65 of the height 200
    // is 130, so the label goes from y 40 to y -90 while x stays at 10.
    steady->AnchoredPosition = {10, 40};
    steady->SetSize({300, 200});
    Announcer::Display("TRIPLE HIT!", Gold, nullptr, 1);
    Frames(5); // popped in, on the steady label
    EXPECT_EQ(steady->AnchoredPosition, Vec2(10, 40));
    Announcer::Display("COMBO x2", Gold, nullptr, 1);
    Frames(1); // cut: fades aside while the new one pops in where it stood
    EXPECT_EQ(Steady()->GetText(), "TRIPLE HIT!");
    EXPECT_EQ(steady->AnchoredPosition, Vec2(10, 40 - 0.65f * 200));
    EXPECT_FLOAT_EQ(Steady()->transform()->LocalScale().x, 0.6f);
    EXPECT_EQ(PopIn()->GetComponent<RectTransform>()->AnchoredPosition, Vec2(0, 0)) << "the pop-in stays put";
    Frames(3);
    EXPECT_EQ(steady->AnchoredPosition, Vec2(10, 40 - 0.65f * 200)) << "aside for the whole fade";
    // The new one arrives on the first of these two frames. Position and scale must both be
    // restored by then, or it would be shown low and at 0.6 of its size.
    Frames(2); // the new one reaches the steady label at home and full size
    EXPECT_EQ(Steady()->GetText(), "COMBO x2");
    EXPECT_EQ(steady->AnchoredPosition, Vec2(10, 40));
    EXPECT_FLOAT_EQ(Steady()->transform()->LocalScale().x, 1);
}

TEST_F(UIAnnouncer, StaysItsLengthThenFadesOverHalfASecond) {
    Announcer::Display("Carry on!", Gold, nullptr, 0.5f);
    Frames(5);
    ASSERT_TRUE(announcer->Current());
    // Four frames fully shown (0.5 s), the last of them turning to the fade.
    for (int f = 0; f < 3; ++f) {
        Frames(1);
        EXPECT_FLOAT_EQ(SteadyAlpha(), 1);
    }
    // Each frame takes 0.125 / 0.5 = 0.25 off the alpha. The label stays enabled through these
    // three steps; the fourth reaches zero, and with it the label is switched off and the current
    // announcement dropped.
    const float fade[] = {0.75f, 0.5f, 0.25f};
    for (float a : fade) {
        Frames(1);
        EXPECT_FLOAT_EQ(SteadyAlpha(), a);
        EXPECT_TRUE(Steady()->Enabled());
    }
    Frames(1);
    EXPECT_FALSE(Steady()->Enabled());
    EXPECT_EQ(announcer->Current(), nullptr);
}

TEST_F(UIAnnouncer, RunsOnGameTime) {
    engine.SetTimeScale(0);
    Announcer::Display("Paused", Gold, nullptr, 1);
    // Starting needs no game time, so the announcement leaves the queue, but its phase stays at 0
    // however many frames pass.
    Frames(20);
    ASSERT_TRUE(announcer->Incoming());
    EXPECT_FLOAT_EQ(PopInAlpha(), 0);
    engine.SetTimeScale(1);
    // Four frames are enough here instead of the usual five, because the starting frame was
    // already spent during the pause.
    Frames(4);
    EXPECT_TRUE(announcer->Current());
}

TEST_F(UIAnnouncer, HideCurrentRemovesItOnTheNextFrameWithoutFading) {
    // Three seconds is far longer than the test runs, so neither expiry nor a waiting announcement
    // can be what removes it. An ordinary fade would show 0.75 with the label still enabled after
    // one frame.
    Announcer::Display("Gone", Gold, nullptr, 3);
    Frames(5);
    ASSERT_TRUE(announcer->Current());
    Announcer::HideCurrent();
    Frames(1);
    EXPECT_EQ(announcer->Current(), nullptr);
    EXPECT_FALSE(Steady()->Enabled());
    EXPECT_FLOAT_EQ(SteadyAlpha(), 0);
}

TEST_F(UIAnnouncer, StockAnnouncementsComeFromTheSceneTable) {
    LogCapture log;
    // An unknown name logs a single error and queues nothing, so a mistyped name leaves the screen
    // as it was.
    Announcer::DisplayStock("Nope");
    EXPECT_TRUE(log.Contains("No such predefined announcement: 'Nope'"));
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_EQ(announcer->QueueLength(), 0u);

    Announcer::DisplayStock("Combo2");
    Frames(5);
    ASSERT_TRUE(announcer->Current());
    EXPECT_EQ(Steady()->GetText(), "COMBO x2");
    EXPECT_EQ(Steady()->Color, Gold);

    ASSERT_TRUE(Announcer::GetSoundFor("Play"));
    EXPECT_EQ(Announcer::GetSoundFor("Play")->Name, "beep");
    // Null has two meanings here: the entry exists but has no sound, or there is no such entry. A
    // caller can't tell them apart from the result.
    EXPECT_EQ(Announcer::GetSoundFor("Combo2"), nullptr);
    EXPECT_EQ(Announcer::GetSoundFor("Nope"), nullptr);
}

TEST_F(UIAnnouncer, EachAnnouncementShowsItsOwnTextWhateverCameBefore) {
    // Bursts longer than the queue's first room, stock and built ones, long and short captions;
    // the second burst starts where the first left the queue, on slots the first one used.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        struct Expected {
            std::string Name, Caption;
            bool Sound;
        };
        std::vector<Expected> expected;
        for (int i = 0; i < 12; ++i) {
            const std::string n = std::to_string(round) + "." + std::to_string(i);
            // Slot 0 of the burst is a stock entry in the first round and a long caption in the
            // second. Text, name or sound left over from an earlier announcement would therefore
            // show up as a mismatch.
            const int kind = (i + round) % 3; // the second burst puts each kind in other slots
            if (kind == 0) {
                Announcer::DisplayStock("Play");
                expected.push_back({"Play", "GO!", true});
            } else if (kind == 1) {
                Announcer::Display(std::string(70, 'L') + n, Gold, nullptr, 1);
                // Announcements built on the spot carry no name, so an empty one is expected even
                // right after a stock entry named "Play".
                expected.push_back({"", std::string(70, 'L') + n, false});
            } else {
                Announcer::Display(n, Gold, nullptr, 1);
                expected.push_back({"", n, false});
            }
        }
        ASSERT_EQ(announcer->QueueLength(), expected.size());
        for (const Expected& e : expected) {
            // One frame to start and four to arrive make a cycle of five. The next start falls on
            // the frame straight after, cutting the one just shown, so the loop stays in step
            // without waiting out any length.
            Frames(1); // the next one starts popping in
            ASSERT_TRUE(announcer->Incoming());
            EXPECT_EQ(announcer->Incoming()->Name, e.Name);
            EXPECT_EQ(announcer->Incoming()->Caption, e.Caption);
            EXPECT_EQ(announcer->Incoming()->Sound != nullptr, e.Sound);
            EXPECT_EQ(PopIn()->GetText(), e.Caption);
            Frames(4);
            ASSERT_TRUE(announcer->Current());
            EXPECT_EQ(Steady()->GetText(), e.Caption);
        }
        EXPECT_EQ(announcer->QueueLength(), 0u);
    }
}

TEST_F(UIAnnouncer, FlagsSilenceSoundsAndSkipThePopIn) {
    Announcer::SetFlags(false, false);
    Announcer::DisplayStock("Play");
    Frames(1);
    EXPECT_EQ(SoundsPlayed("beep"), 0);
    EXPECT_FALSE(PopIn()->Enabled()) << "the pop-in label is left alone";
    // Nothing has popped in before, so the first still takes half a second to arrive.
    Frames(3);
    EXPECT_EQ(announcer->Current(), nullptr);
    Frames(1);
    ASSERT_TRUE(announcer->Current());
    EXPECT_EQ(Steady()->GetText(), "GO!");
    EXPECT_TRUE(Steady()->Enabled());

    // From then on the old phase lets the next one through on the following frame.
    Announcer::Display("Quick", Gold, nullptr, 1);
    // One frame to start and one to arrive, against five in all for the first announcement.
    Frames(2);
    EXPECT_EQ(announcer->Current()->Caption, "Quick");

    Announcer::SetFlags(true, true);
    Announcer::DisplayStock("Play");
    Frames(1);
    // The count runs from the start of the test, so exactly one also shows that the silenced
    // "Play" was not sounded later.
    EXPECT_EQ(SoundsPlayed("beep"), 1);
    EXPECT_TRUE(PopIn()->Enabled());
}

TEST_F(UIAnnouncer, TheNewestAnnouncerServesAndADestroyedOneIsForgotten) {
    EXPECT_EQ(Announcer::Instance(), announcer);
    Announcer* second = Make("Second", {});
    EXPECT_EQ(Announcer::Instance(), second);
    // Destroys the whole canvas that Make created for the second announcer, not just the
    // announcer's own object.
    engine.ActiveScene().DestroyImmediate(second->gameObject()->transform().Parent()->Owner());
    EXPECT_EQ(Announcer::Instance(), announcer) << "found again in the scene";

    engine.ActiveScene().DestroyAll();
    // Capturing starts after the scene is cleared, so only the calls below can add lines. Even the
    // usual "DISPLAY:" line must be absent.
    LogCapture log;
    Announcer::Display("Nobody", Gold, nullptr, 1); // no announcer: nothing happens
    Announcer::DisplayStock("Play");
    Announcer::HideCurrent();
    Announcer::SetFlags(false, false);
    EXPECT_EQ(Announcer::GetSoundFor("Play"), nullptr);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(UIAnnouncer, ANameUsedTwiceInTheTableIsAnError) {
    // Removes the fixture's announcer first, leaving the one with the doubled name as the only one
    // that can answer DisplayStock.
    engine.ActiveScene().DestroyAll();
    // Must exist before Make, since the error is logged while the announcer is being set up.
    LogCapture log;
    Make("Twice", {Stock("Play", "GO!", "", 1), Stock("Play", "GO GO!", "", 1)});
    EXPECT_TRUE(log.ContainsPart("two predefined announcements are named 'Play'"));
    // Asking for the doubled name throws instead of picking one of the two entries. Other names in
    // such a table are not covered here.
    EXPECT_THROW(Announcer::DisplayStock("Play"), std::runtime_error);
}
} // namespace
