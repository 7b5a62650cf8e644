// Pointer events through the screen UI: what blocks, who receives drags, releases and clicks, and
// what reaches the game underneath.
#include "UITestScene.h"

#include "Platform/Log.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/EventSystem.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/IPointerHandler.h"
#include "Platform/UI/Slider.h"
#include "Platform/UI/Text.h"

#include <stdexcept>

namespace {
// Stands in for the game's full-screen aim panel: records what it is told.
struct Recorder : Component, IPointerHandler {
    // Kept in order of arrival. The tests compare the whole list or its length, so an extra,
    // missing or misplaced event fails them as surely as a wrong one.
    std::vector<std::string> calls;
    // Sum of the deltas from every drag event. It equals end minus start however many moves the
    // pointer made, which lets a test check the total without knowing the step size.
    Vec2 dragged{0, 0};
    bool throwOnDown = false;
    void OnPointerDown(const PointerEvent& e) override {
        calls.push_back("down" + std::to_string(e.PointerId));
        // Thrown only after the call is recorded, so the list still shows that the press arrived.
        if (throwOnDown) throw std::runtime_error("aim broke");
    }
    void OnDrag(const PointerEvent& e) override {
        calls.push_back("drag");
        dragged += e.Delta;
    }
    void OnPointerUp(const PointerEvent&) override { calls.push_back("up"); }
    void OnPointerClick(const PointerEvent&) override { calls.push_back("click"); }
};

class Routing : public UIScene {
protected:
    void SetUp() override {
        UIScene::SetUp();
        // The aim panel covers the screen and is drawn first; the button and label sit on it.
        RectTransform* aim = Element("AimPanel", nullptr, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        // Fully transparent, yet it must still catch touches: the tests below expect presses on
        // empty screen to land here. A clear colour is therefore not a way to let touches through.
        aim->gameObject()->AddComponent<Graphic>()->Color = Color::Clear();
        aimPanel = aim->gameObject()->AddComponent<Recorder>();
        RectTransform* b = Box("Button", nullptr, {700, 100}, {100, 60});
        b->gameObject()->AddComponent<Image>();
        button = b->gameObject()->AddComponent<Button>();
        // Counts through the button's own event, so a click shows up here only if the button
        // accepted it.
        button->OnClick.AddListener([this] { ++clicks; });
        Box("Label", nullptr, {400, 500}, {300, 80})->gameObject()->AddComponent<Text>()->SetText("Score");
        Frame();
    }
    InputSystem& In() { return engine.GetInput(); }

    Recorder* aimPanel = nullptr;
    Button* button = nullptr;
    // Never reset within a test, so each expectation includes the clicks made earlier in the same
    // test.
    int clicks = 0;
};

TEST_F(Routing, TapOnAButtonClicksItAndNothingReachesThePanelBelow) {
    // The tap queues both press and release, and the single frame that follows handles the two of
    // them. That is why one Frame() is enough for a full click.
    In().ScriptTap(0, {700, 100});
    Frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(aimPanel->calls.empty());
}

TEST_F(Routing, DragOnThePanelDeliversDownDragsUpAndClick) {
    // Three steps from (200, 200) to (260, 180) give three moves of about (20, -6.67). The pointer
    // stays down afterwards, as the held check shows, until it is released explicitly.
    In().ScriptDrag(0, {200, 200}, {260, 180}, 3);
    Frame();
    EXPECT_TRUE(In().PointerHeld(0));
    // Released at the point the last move reached, so no fourth drag appears in the list. The
    // panel is still under the pointer, hence a click after the release.
    In().PointerReleased(0, {260, 180});
    Frame();
    EXPECT_EQ(aimPanel->calls, (std::vector<std::string>{"down0", "drag", "drag", "drag", "up", "click"}));
    EXPECT_NEAR(aimPanel->dragged.x, 60, 1e-3f);
    EXPECT_NEAR(aimPanel->dragged.y, -20, 1e-3f);
}

TEST_F(Routing, APressKeepsItsTargetWhereverThePointerGoes) {
    // Pressed on the button, dragged over the panel, released there: no click, and the panel hears nothing.
    In().ScriptDrag(0, {700, 100}, {300, 300}, 4);
    // The press began on the button, so all four moves belong to it and the panel under the
    // pointer is not told of them. A click needs press and release on the same target.
    In().PointerReleased(0, {300, 300});
    Frame();
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(aimPanel->calls.empty());
    EXPECT_FALSE(button->IsPressed());
    // Pressed on the panel and released over the button: the panel gets its release, the button nothing.
    In().ScriptDrag(0, {300, 300}, {700, 100}, 2);
    In().PointerReleased(0, {700, 100});
    Frame();
    // The panel gets "up" because it owned the press, but no "click", because the release fell on
    // another element.
    EXPECT_EQ(aimPanel->calls, (std::vector<std::string>{"down0", "drag", "drag", "up"}));
    EXPECT_EQ(clicks, 0);
}

TEST_F(Routing, WhatLetsTouchesThrough) {
    // Sits on the button's own object, so its settings decide whether the button and its image can
    // be touched. The cases below switch it through this pointer.
    auto* group = button->gameObject()->AddComponent<CanvasGroup>();
    struct Case {
        const char* Name;
        std::function<void()> Set;
        bool ReachesPanel;
    } cases[] = {
        {"label without raycast", [] {}, true}, // tapping the label at (400, 500)
        {"group that does not block", [&] { group->BlocksTouches = false; }, true},
        {"group fully transparent but blocking", [&] { group->Alpha = 0; }, false},
        {"inactive button", [&] { button->gameObject()->SetActive(false); }, true},
        {"switched-off image", [&] { button->GetComponent<Image>()->SetEnabled(false); }, true},
        {"switched-off button, image still there", [&] { button->SetEnabled(false); }, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Everything a case may change is put back first, so that each case tests one change
        // alone. Without this the inactive button, for one, would stay gone and let the later taps
        // through.
        group->BlocksTouches = true;
        group->Alpha = 1;
        button->gameObject()->SetActive(true);
        button->GetComponent<Image>()->SetEnabled(true);
        button->SetEnabled(true);
        c.Set();
        aimPanel->calls.clear();
        // The name is turned into a std::string because comparing two const char* would compare
        // addresses, not text. Only the first case taps the label; the others tap the button's
        // centre.
        In().ScriptTap(0, std::string(c.Name) == "label without raycast" ? Vec2{400, 500} : Vec2{700, 100});
        Frame();
        // The last case separates blocking from handling: with the button switched off, its image
        // still stops the tap, so neither the button nor the panel reacts.
        EXPECT_EQ(!aimPanel->calls.empty(), c.ReachesPanel);
    }
    EXPECT_EQ(clicks, 1); // only the transparent one: it still blocks, so it still clicks
}

TEST_F(Routing, NonInteractableButtonsBlockWithoutClicking) {
    button->Interactable = false;
    In().ScriptTap(0, {700, 100});
    Frame();
    // Restored so that the second tap is refused by the group alone and not by the button's own
    // flag.
    button->Interactable = true;
    button->gameObject()->AddComponent<CanvasGroup>()->Interactable = false;
    In().ScriptTap(0, {700, 100});
    Frame();
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(aimPanel->calls.empty());
    // The button's own flag is true again here, so the disabled tint can only come from the group
    // above it.
    EXPECT_EQ(button->CurrentTint(), button->DisabledTint);
}

TEST_F(Routing, ADisabledHandlerPassesThePressToOneAbove) {
    // A 20 by 20 child anchored at the button's centre, so a tap at (700, 100) hits the icon first
    // and the button behind it.
    RectTransform* icon =
        Element("Icon", button->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {20, 20});
    icon->gameObject()->AddComponent<Image>();
    auto* inner = icon->gameObject()->AddComponent<Recorder>();
    In().ScriptTap(0, {700, 100});
    Frame();
    EXPECT_EQ(inner->calls, (std::vector<std::string>{"down0", "up", "click"}));
    EXPECT_EQ(clicks, 0);
    // Only the handler is switched off. The icon's image still catches the tap, which then goes up
    // the parents to the first enabled handler, the button.
    inner->SetEnabled(false);
    In().ScriptTap(0, {700, 100});
    Frame();
    EXPECT_EQ(clicks, 1);
}

TEST_F(Routing, HigherSortOrderCanvasIsOnTop) {
    GameObject* overlay = engine.ActiveScene().CreateObject("Overlay");
    auto* top = overlay->AddComponent<Canvas>();
    RectTransform* cover = Element("Cover", overlay, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    cover->gameObject()->AddComponent<Graphic>();
    auto* coverHandler = cover->gameObject()->AddComponent<Recorder>();
    top->SortOrder = -1; // made later but sorted below
    In().ScriptTap(0, {700, 100});
    Frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(coverHandler->calls.empty());
    top->SortOrder = 1;
    In().ScriptTap(0, {700, 100});
    Frame();
    EXPECT_EQ(clicks, 1);
    // A tap is three calls, down, up and click, so the cover took the whole gesture while the
    // click count stayed at 1.
    EXPECT_EQ(coverHandler->calls.size(), 3u);
    EXPECT_EQ(EventSystem::Get().HitTest({700, 100}), cover->gameObject());
}

// The hit test keeps each canvas's list of graphics between presses; every change to the tree
// (objects and components coming, going and moving) and to the fields it reads shows at the next one.
TEST_F(Routing, HitsFollowEveryChangeOfTheTree) {
    Scene& scene = engine.ActiveScene();
    EventSystem& events = EventSystem::Get();
    // Filled in by one step and used by later ones, so the lambdas capture these by reference. The
    // steps must run in the order listed, as each starts from the tree the last one left.
    GameObject* cover = nullptr;
    GameObject* holder = nullptr;
    auto name = [&](const Vec2& at) {
        GameObject* hit = events.HitTest(at);
        return hit ? hit->Name() : std::string("none");
    };
    struct Step {
        const char* What;
        std::function<void()> Change;
        Vec2 At;
        const char* Hit;
    } steps[] = {
        {"as made", [] {}, {700, 100}, "Button"},
        {"a cover made over the button",
         [&] {
             cover = Box("Cover", nullptr, {700, 100}, {50, 50})->gameObject();
             cover->AddComponent<Image>();
         },
         {700, 100},
         "Cover"},
        {"the cover moved away by its fields",
         [&] {
             // Written straight to the field, with no call that could announce the change, so the
             // hit test has to notice the new value by itself.
             cover->GetComponent<RectTransform>()->AnchoredPosition = {100, 600};
         },
         {700, 100},
         "Button"},
        {"and found where it went", [] {}, {100, 600}, "Cover"},
        {"the cover's image destroyed",
         [&] {
             // The expectation is for the state after a frame has run, not for the moment right
             // after Destroy. The object itself stays but has nothing left to hit, so the panel
             // shows through.
             scene.Destroy(cover->GetComponent<Image>());
             Frame();
         },
         {100, 600},
         "AimPanel"},
        {"an image added to the label",
         [&] { scene.Find("Canvas/Label")->AddComponent<Image>(); },
         {400, 500},
         "Label"},
        {"the button moved under a holder at the far corner",
         [&] {
             holder = Element("Holder", nullptr, {1, 1}, {1, 1}, {1, 1}, {0, 0}, {200, 200})->gameObject();
             button->transform()->SetParent(&holder->transform(), false);
             // The holder is 200 by 200 and hangs from the top right corner of the screen. Its
             // middle is where the next step finds the button, at (700, 500).
             button->GetComponent<RectTransform>()->AnchoredPosition = {100, 100}; // the holder's middle
         },
         {700, 100},
         "AimPanel"},
        {"and hit there", [] {}, {700, 500}, "Button"},
        {"the holder destroyed with the button",
         [&] {
             scene.Destroy(holder);
             Frame();
         },
         {700, 500},
         "AimPanel"},
    };
    for (const Step& s : steps) {
        s.Change();
        EXPECT_EQ(name(s.At), s.Hit) << s.What;
    }
}

TEST_F(Routing, PressesNoElementCatchesGoToTheFallbackHandlers) {
    GameObject* world = engine.ActiveScene().CreateObject("CameraDragger");
    // This object is under no canvas and has no graphic, so the only way a pointer event can reach
    // it is the registration on the next line.
    auto* dragger = world->AddComponent<Recorder>();
    EventSystem::Get().AddFallbackHandler(*dragger);
    In().ScriptTap(0, {300, 300});
    Frame();
    EXPECT_TRUE(dragger->calls.empty()); // the aim panel caught it
    // With the panel gone nothing on screen lies at (300, 300), so from here on presses there fall
    // through to the fallback.
    aimPanel->gameObject()->SetActive(false);
    In().ScriptDrag(0, {300, 300}, {310, 300}, 1);
    In().PointerReleased(0, {310, 300});
    Frame();
    EXPECT_EQ(dragger->calls, (std::vector<std::string>{"down0", "drag", "up", "click"}));
    // Released over the button: a release, but no click on the world behind the UI.
    dragger->calls.clear();
    In().ScriptDrag(0, {300, 300}, {700, 100}, 1);
    In().PointerReleased(0, {700, 100});
    Frame();
    EXPECT_EQ(dragger->calls, (std::vector<std::string>{"down0", "drag", "up"}));
    EXPECT_EQ(clicks, 0);
    // The panel is still inactive, so the tap that follows takes the fallback path again. The test
    // passes if that frame runs without calling the handler that no longer exists.
    engine.ActiveScene().DestroyImmediate(world);
    In().ScriptTap(0, {300, 300}); // a destroyed fallback is simply gone
    Frame();
}

TEST_F(Routing, PointersAreTrackedApart) {
    In().PointerPressed(1, {200, 200});
    // Both presses are handled in the same frame, and each pointer keeps its own target.
    In().PointerPressed(2, {700, 100});
    Frame();
    EXPECT_TRUE(button->IsPressed());
    EXPECT_EQ(EventSystem::Get().PressedObject(2), button->gameObject());
    EXPECT_EQ(EventSystem::Get().PressedObject(1), aimPanel->gameObject());
    EXPECT_TRUE(EventSystem::Get().PointerWentDown(1));
    In().PointerMoved(1, {220, 200});
    In().PointerReleased(2, {700, 100});
    Frame();
    // Pointer 1 is still held, but going down counts only for the frame in which it happened.
    EXPECT_FALSE(EventSystem::Get().PointerWentDown(1));
    EXPECT_EQ(clicks, 1);
    // The id in "down1" shows which pointer arrived. There is no "up", because only pointer 2 was
    // released.
    EXPECT_EQ(aimPanel->calls, (std::vector<std::string>{"down1", "drag"}));
    EXPECT_EQ(EventSystem::Get().PressedObject(2), nullptr);
}

TEST_F(Routing, AHandlerDestroyedMidDragIsLeftAlone) {
    In().ScriptDrag(0, {200, 200}, {220, 200}, 1);
    Frame();
    // The panel dies while pointer 0 is still pressed on it. aimPanel dangles from here on, so the
    // test must not read its calls and checks only that the frame completes and nothing clicks.
    engine.ActiveScene().DestroyImmediate(aimPanel->gameObject());
    In().PointerMoved(0, {240, 200});
    In().PointerReleased(0, {240, 200});
    Frame();
    EXPECT_EQ(clicks, 0);
}

TEST_F(Routing, AFailingHandlerIsLoggedAndTheFrameGoesOn) {
    aimPanel->throwOnDown = true;
    LogCapture log;
    // Both taps fall in one frame, and the failing one comes first. The click on the button proves
    // that the exception did not stop the events queued after it.
    In().ScriptTap(0, {200, 200});
    In().ScriptTap(0, {700, 100});
    Frame();
    EXPECT_TRUE(log.ContainsPart("aim broke"));
    EXPECT_EQ(clicks, 1);
}

TEST_F(Routing, DraggingASliderSetsItsValue) {
    RectTransform* bar = Box("Volume", nullptr, {400, 300}, {200, 20});
    bar->gameObject()->AddComponent<Image>();
    auto* slider = bar->gameObject()->AddComponent<Slider>();
    slider->MaxValue = 10;
    slider->WholeNumbers = true;
    std::vector<float> values;
    slider->OnValueChanged.AddListener([&](float v) { values.push_back(v); });
    In().ScriptDrag(0, {350, 300}, {470, 305}, 2);
    In().PointerReleased(0, {470, 305});
    Frame();
    // The bar spans x 300 to 500. The press at 350 gives 0.25 of 10, which is 2.5 and rounds to 3;
    // the moves to 410 and 470 give 5.5 and 8.5, so 6 and 9. The press itself sets a value, and
    // the release at 470 reports nothing new.
    EXPECT_EQ(values, (std::vector<float>{3, 6, 9}));
    EXPECT_FLOAT_EQ(slider->Value, 9);
    EXPECT_TRUE(aimPanel->calls.empty());
}
} // namespace

TEST_F(Routing, PressListenersHearEveryPressThatLandsOnAnElement) {
    // A blocker without a handler of its own, away from the others.
    Box("Blocker", nullptr, {200, 150}, {100, 100})->gameObject()->AddComponent<Image>();
    Frame();
    std::vector<std::string> heard;
    // The listener holds a reference to the local list, so it is removed by this id before the
    // test ends.
    const int id = EventSystem::Get().AddPressListener([&](GameObject& o) { heard.push_back(o.Name()); });
    In().ScriptTap(0, {700, 100}); // the button
    In().ScriptTap(0, {400, 500}); // the label catches nothing: the aim panel under it takes it
    In().ScriptTap(0, {200, 150}); // the blocker
    In().ScriptDrag(0, {600, 300}, {650, 350}, 3); // the aim panel, dragged: one press
    In().PointerReleased(0, {650, 350});
    Frame();
    // The blocker is heard although it has no handler: the listener is told about the element that
    // was hit, not about who handles the press.
    EXPECT_EQ(heard, (std::vector<std::string>{"Button", "AimPanel", "Blocker", "AimPanel"}));
    EventSystem::Get().RemovePressListener(id);
    In().ScriptTap(0, {700, 100});
    Frame();
    // Still four: the tap after the removal was not reported.
    EXPECT_EQ(heard.size(), 4u);
}
