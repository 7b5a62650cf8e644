// Room props on their own: sliders cycling through their child poses or moving on request, timed
// and toggle buttons, despawners, and rooms freezing and resetting them.
#include "Platform/Engine.h"
#include "Platform/Log.h"
#include "Platform/Physics.h"
#include "Platform/Scene.h"
#include "Platform/Time.h"
#include "Targets/AutoDespawner.h"
#include "Targets/ButtonTrigger.h"
#include "Targets/PositionSlider.h"
#include "Targets/SpawnerGroup.h"
#include "Targets/SpawnerRoom.h"
#include "Targets/Spinner.h"
#include "Targets/TargetSpawner.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
// Drives a room's props in a bare engine with no game around them: sliders, buttons, despawners
// and a room that freezes and resets them. A test builds its objects in the active scene, usually
// runs one frame so that they start, then steps time by a fixed amount and compares positions and
// states with what that time should give. GoogleTest makes a new fixture for each test, so no
// engine or scene is shared between them.
class Rigs : public ::testing::Test {
protected:
    // An eighth of a second is exact in binary, so frame times add up without rounding: 8 frames
    // are 1 s and 16 are one slider period of 2 s.
    static constexpr float Frame = 0.125f;
    Scene& S() { return engine->ActiveScene(); }
    // A slider with poses A (x 0), B (x 2), C (x 4) and the moved part last.
    PositionSlider* Slider(GameObject* parent = nullptr, bool manual = false) {
        S().BeginBatch(); // fields in place before the slider's set-up, as from a scene file
        GameObject* o = S().CreateObject("Slider", parent ? &parent->transform() : nullptr);
        float x = 0;
        for (const char* name : {"A", "B", "C"}) {
            S().CreateObject(name, &o->transform())->transform().SetLocalPosition({x, 0, 0});
            x += 2;
        }
        // Created after the three poses, so it is child 3, the index PartX reads. Another child
        // made before it would shift that index.
        S().CreateObject("Part", &o->transform());
        auto* s = o->AddComponent<PositionSlider>();
        s->period = 2;
        s->manualMode = manual;
        // Pose A, which is also where SetToDefault and a room reset put the part back.
        s->startingTarget = o->transform().GetChild(0)->Owner();
        S().EndBatch();
        return s;
    }
    float PartX(PositionSlider* s) { return s->transform()->GetChild(3)->LocalPosition().x; }
    void Frames(int n) { engine->RunFrames(n, Frame); }

    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
};
} // namespace

TEST_F(Rigs, AutomaticSliderVisitsEveryPoseInTurn) {
    PositionSlider* s = Slider();
    Frames(1);
    Frames(7); // 1 s: half of the first leg
    EXPECT_NEAR(PartX(s), 1, 1e-3f);
    Frames(8); // 2 s: at B, then on to C
    EXPECT_NEAR(PartX(s), 2, 1e-3f);
    Frames(16);
    EXPECT_NEAR(PartX(s), 4, 1e-3f);
    Frames(8); // C back to A
    EXPECT_NEAR(PartX(s), 2, 1e-3f);
    // At 6 s the part is at 0. A way back through B would have it at 2 here, so the last leg runs
    // straight from C to A.
    Frames(8);
    EXPECT_NEAR(PartX(s), 0, 1e-3f);
    EXPECT_EQ(s->CurrentID(), 0);
}

TEST_F(Rigs, ManualSliderMovesOnRequestOverTheTimeOrItsPeriod) {
    PositionSlider* s = Slider(nullptr, true);
    Frames(1);
    // No child is called D, so the request is refused and the slider stays free for the next one.
    EXPECT_FALSE(s->TransitionTo("D", 1));
    ASSERT_TRUE(s->TransitionTo("C", 0)); // 0: the period, 2 s
    // 1 s of the 2 s covers half of the 4 units from A to C. One period pays for the whole move,
    // not for each pose passed.
    Frames(8);
    EXPECT_NEAR(PartX(s), 2, 1e-3f);
    Frames(8);
    EXPECT_NEAR(PartX(s), 4, 1e-3f);
    EXPECT_FALSE(s->Moving());
    // No frame runs before the next check, so the part has to be placed within this call.
    s->SetToDefault(true);
    EXPECT_NEAR(PartX(s), 0, 1e-3f);
}

TEST_F(Rigs, SliderWithTooFewChildrenLogsAndStaysOff) {
    // Has to exist before the component is added: no batch is open, so set-up runs, and logs,
    // inside AddComponent.
    LogCapture log;
    GameObject* o = S().CreateObject("Broken");
    S().CreateObject("A", &o->transform());
    S().CreateObject("Part", &o->transform());
    auto* s = o->AddComponent<PositionSlider>();
    EXPECT_FALSE(s->Enabled());
    // A child named A exists, but a slider that failed its set-up reports no states. This call
    // also causes the second of the two errors counted next.
    EXPECT_FALSE(s->HasState("A"));
    EXPECT_EQ(log.Count(LogLevel::Error), 2); // logged again on the next operation
    EXPECT_TRUE(log.Contains("PositionSlider must have at least 3 children! (2 targets + animated object)"));
}

TEST_F(Rigs, TimedButtonTicksEachSecondAndReleasesItself) {
    PositionSlider* door = Slider(nullptr, true);
    GameObject* b = S().CreateObject("Button");
    auto* button = b->AddComponent<ButtonTrigger>();
    button->timedRelease = true;
    button->timeOut = 3;
    // Starts above 0 so that the last check can show the button cleared it.
    button->inactiveBlinkInterval = 2;
    button->sliderHitActions.push_back({door, door->transform()->GetChild(2)->Owner(), 0.5f});
    button->sliderReleaseActions.push_back({door, door->transform()->GetChild(0)->Owner(), 0.5f});
    Frames(1);
    button->Hit();
    EXPECT_TRUE(button->Pushed());
    // The half-second move has only begun, so CurrentState names the pose being headed for, not
    // one already reached.
    EXPECT_EQ(door->CurrentState(), "C");
    button->Hit(); // not a toggle: ignored
    EXPECT_TRUE(button->Pushed());
    Frames(8);
    EXPECT_EQ(button->Ticks(), 1); // at 2 s left
    Frames(8);
    EXPECT_EQ(button->Ticks(), 2); // at 1 s left
    EXPECT_TRUE(button->Pushed());
    // 24 frames after the hit make the full 3 s. The release itself adds no tick, which leaves the
    // two from 2 s and 1 s.
    Frames(8);
    EXPECT_FALSE(button->Pushed());
    EXPECT_EQ(button->Ticks(), 2);
    EXPECT_EQ(door->CurrentState(), "A");
    EXPECT_EQ(button->inactiveBlinkInterval, 0); // no idle blinking any more
}

TEST_F(Rigs, ToggleButtonReleasesOnTheSecondHit) {
    GameObject* b = S().CreateObject("Button");
    auto* button = b->AddComponent<ButtonTrigger>();
    button->toggle = true;
    auto* spinner = S().CreateObject("Wheel")->AddComponent<Spinner>();
    // Off beforehand, so that being on after the first hit can only come from the hit action.
    spinner->SetEnabled(false);
    button->spinnerHitActions.push_back({spinner, true});
    button->spinnerReleaseActions.push_back({spinner, false});
    Frames(1);
    button->Hit();
    EXPECT_TRUE(spinner->Enabled());
    EXPECT_NEAR(b->transform().LocalPosition().y, -0.07f, 1e-5f);
    button->Hit();
    EXPECT_FALSE(button->Pushed());
    EXPECT_FALSE(spinner->Enabled());
    EXPECT_NEAR(b->transform().LocalPosition().y, 0, 1e-5f);
}

TEST_F(Rigs, DespawnerRemovesARestingBodySoonerThanAMovingOne) {
    // Returns a handle because it turns false once the object is destroyed, where a plain pointer
    // could no longer be asked.
    auto make = [&](bool resting) {
        GameObject* o = S().CreateObject(resting ? "Resting" : "Moving");
        o->transform().SetPosition({resting ? -10.0f : 10.0f, 0, 0});
        o->AddComponent<SphereCollider>();
        auto* body = o->AddComponent<Rigidbody>();
        body->UseGravity = false;
        if (!resting) body->SetVelocity({0, 0, 1});
        o->AddComponent<AutoDespawner>()->ResetTo(5, 1);
        return Handle<GameObject>(o);
    };
    Handle<GameObject> resting = make(true), moving = make(false);
    Frames(1);
    resting->GetComponent<Rigidbody>()->Sleep();
    // The body has now slept for 9 frames, 1.125 s, which is past its 1 s limit at rest but far
    // from the 5 s limit that the moving one runs to.
    Frames(9); // 1.25 s
    EXPECT_FALSE(resting);
    EXPECT_TRUE(moving);
    Frames(32); // 5.25 s
    EXPECT_FALSE(moving);
}

TEST_F(Rigs, FrozenRoomSwitchesPropsOffAndRestoresEachOnesState) {
    GameObject* roomObject = S().CreateObject("Room");
    auto* room = roomObject->AddComponent<SpawnerRoom>();
    GameObject* group = S().CreateObject("A", &roomObject->transform());
    group->AddComponent<SpawnerGroup>();
    auto* spawner = S().CreateObject("S", &group->transform())->AddComponent<TargetSpawner>();
    PositionSlider* slider = Slider(roomObject);
    auto* idle = S().CreateObject("Idle", &roomObject->transform())->AddComponent<Spinner>();
    idle->SetEnabled(false);
    auto* button = S().CreateObject("Button", &roomObject->transform())->AddComponent<ButtonTrigger>();
    Frames(1);
    room->DoIndexing();
    // The three props come in the order of the room's children. The switched-off spinner is listed
    // too, while the spawner is not.
    ASSERT_EQ(room->DynamicComponents().size(), 3u);
    EXPECT_EQ(room->DynamicComponents()[0], slider);
    EXPECT_EQ(room->DynamicComponents()[1], idle);
    EXPECT_EQ(room->DynamicComponents()[2], button);
    spawner->SpawnTarget(nullptr, 0, 0, false, false, 0, std::nullopt);
    room->Freeze(true);
    EXPECT_FALSE(slider->Enabled());
    EXPECT_FALSE(button->Enabled());
    EXPECT_FALSE(spawner->Enabled());
    EXPECT_FALSE(spawner->HasTarget());
    room->Unfreeze();
    EXPECT_TRUE(slider->Enabled());
    EXPECT_FALSE(idle->Enabled()); // was off before the freeze
    EXPECT_TRUE(button->Enabled());
    EXPECT_TRUE(spawner->Enabled());

    // Takes the slider off pose A, and the hit then pushes the button, so the reset has something
    // to undo in both.
    Frames(7);
    button->Hit();
    room->ResetProps(0.1f);
    EXPECT_NEAR(PartX(slider), 0, 1e-4f); // automatic: at its default at once
    EXPECT_EQ(slider->Phase(), 0);
    EXPECT_FALSE(button->Pushed());
}
