// Screen UI layout (anchors, pivots, sizes, scale, rotation, canvas scaling) and group opacity.
#include "UITestScene.h"

#include "Platform/UI/CachedLayout.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Slider.h"
#include "Platform/UI/Toggle.h"

#include <functional>

namespace {
using Layout = UIScene;

// A box's size is its anchor span of the 800 x 600 canvas plus SizeDelta, and its pivot lies at
// Position from the matching point of the anchor area. For "stretched with margins" the size is
// 800 - 20 by 600 - 40, and the pivot point (400, 300) less half of 780 x 560 gives the corner
// (10, 20).
TEST_F(Layout, AnchorsPivotAndSizeInsideTheParent) {
    struct Case {
        const char* Name;
        Vec2 AnchorMin, AnchorMax, Pivot, Position, SizeDelta;
        ScreenRect Expected;
    } cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {350, 275, 100, 50}},
        {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 20, 100, 50}},
        {"top-right, pivot top-right", {1, 1}, {1, 1}, {1, 1}, {-5, -5}, {40, 40}, {755, 555, 40, 40}},
        {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, {10, 20, 780, 560}},
        {"bottom strip", {0, 0}, {1, 0.25f}, {0.5f, 0}, {0, 0}, {0, 0}, {0, 0, 800, 150}},
        {"pivot moves the box", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 1}, {0, 0}, {100, 50}, {400, 250, 100, 50}},
    };
    // The elements pile up under one canvas from case to case. Siblings do not change each other's
    // rectangles, so nothing is cleared in between.
    for (auto& c : cases) {
        SCOPED_TRACE(c.Name);
        RectTransform* rt =
            Element(c.Name, nullptr, c.AnchorMin, c.AnchorMax, c.Pivot, c.Position, c.SizeDelta);
        ExpectRect(rt->GetScreenRect(), c.Expected.X, c.Expected.Y, c.Expected.Width, c.Expected.Height);
    }
}

TEST_F(Layout, ChildrenLayOutInsideTheirParentWithScaleAndTurn) {
    RectTransform* panel = Element("Panel", nullptr, {0, 0}, {0, 0}, {0, 0}, {100, 100}, {200, 100});
    // The anchors take the right half of the 200 x 100 panel, a 100 x 100 area starting at local x
    // 100. SizeDelta takes 20 off the height and the position lifts the box by 10, which puts it
    // at (200, 110) on screen.
    RectTransform* child =
        Element("Child", panel->gameObject(), {0.5f, 0}, {1, 1}, {0, 0}, {0, 10}, {0, -20});
    ExpectRect(child->GetScreenRect(), 200, 110, 100, 80);

    // Scale about the pivot: the panel's pivot is its bottom-left corner.
    panel->gameObject()->transform().SetLocalScale({2, 0.5f, 1});
    ExpectRect(panel->GetScreenRect(), 100, 100, 400, 50);
    // The child's local corner (100, 10) is scaled to (200, 5) before the panel's origin (100,
    // 100) is added, so a parent's scale moves the child as well as resizing it.
    ExpectRect(child->GetScreenRect(), 300, 105, 200, 40);

    // A quarter turn counter-clockwise about the pivot.
    panel->gameObject()->transform().SetLocalScale({1, 1, 1});
    panel->gameObject()->transform().SetLocalEulerAngles({0, 0, 90});
    Vec2 c[4];
    // Corner 0 is the bottom-left and corner 3 the bottom-right in the panel's own frame, however
    // it is turned. Corner 0 is also the pivot here, so it stays put, and the panel now covers x 0
    // to 100 and y 100 to 300.
    panel->GetScreenCorners(c);
    EXPECT_NEAR(c[0].x, 100, 1e-3f);
    EXPECT_NEAR(c[0].y, 100, 1e-3f);
    EXPECT_NEAR(c[3].x, 100, 1e-3f); // bottom-right corner went up
    EXPECT_NEAR(c[3].y, 300, 1e-3f);
    EXPECT_TRUE(panel->ContainsScreenPoint({50, 200}));
    // This point was inside before the turn, so a hit test that ignored the rotation would fail
    // here.
    EXPECT_FALSE(panel->ContainsScreenPoint({150, 150}));
    Vec2 local;
    // From the pivot the point is off by (-50, 100); undoing the quarter turn makes that (100, 50)
    // along the panel's own axes.
    ASSERT_TRUE(panel->ScreenPointToLocal({50, 200}, local));
    EXPECT_NEAR(local.x, 100, 1e-3f);
    EXPECT_NEAR(local.y, 50, 1e-3f);
}

TEST_F(Layout, ReferenceResolutionScalesTheCanvas) {
    canvas->ReferenceResolution = {400, 300};
    RectTransform* box = Element("Box", nullptr, {1, 0}, {1, 0}, {1, 0}, {0, 0}, {100, 100});
    // Both ratios are 2 here, 800 / 400 and 600 / 300, so the weighing of width against height
    // does not matter yet. The 100 unit box covers 200 pixels and ends at the right edge.
    ExpectRect(box->GetScreenRect(), 600, 0, 200, 200);
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 2);
    // Matching the width on a wider screen.
    engine.GetInput().SetScreenSize(1600, 600);
    canvas->MatchWidthOrHeight = 0;
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 4);
    canvas->MatchWidthOrHeight = 0.5f;
    // Halfway, the width ratio 4 and the height ratio 2 mix as a geometric mean, about 2.83; a
    // plain average would give 3.
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), std::sqrt(8.0f));
    // The canvas size is in canvas units, so the 600 pixels are divided by the factor, giving
    // about 212.
    EXPECT_NEAR(canvas->Size().y, 600 / std::sqrt(8.0f), 1e-3f);
}

TEST_F(Layout, SetSizeKeepsAnchorsAndStretchFillsTheParent) {
    RectTransform* panel = Box("Panel", nullptr, {400, 300}, {200, 100});
    RectTransform* bar = Element("Bar", panel->gameObject(), {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 10});
    // The panel spans x 300 to 500, and the bar's anchors already span those 200 units. Being 50
    // wide with the same anchors takes a SizeDelta of -150 there, and the middle pivot keeps the
    // bar centred on x 400.
    bar->SetSize({50, 20});
    ExpectRect(bar->GetScreenRect(), 375, 250, 50, 20);
    bar->Stretch();
    ExpectRect(bar->GetScreenRect(), 300, 250, 200, 100);
}

TEST_F(Layout, GroupOpacityMultipliesDownUnlessAGroupIgnoresItsParents) {
    RectTransform* outer = Box("Outer", nullptr, {400, 300}, {300, 300});
    RectTransform* inner = Box("Inner", outer->gameObject(), {0, 0}, {10, 10});
    auto* img = inner->gameObject()->AddComponent<Image>();
    img->Color = {1, 1, 1, 0.5f};
    auto* g1 = outer->gameObject()->AddComponent<CanvasGroup>();
    auto* g2 = inner->gameObject()->AddComponent<CanvasGroup>();
    g1->Alpha = 0.5f;
    g2->Alpha = 0.4f;
    EXPECT_FLOAT_EQ(g2->EffectiveAlpha(), 0.2f);
    // The groups give 0.5 x 0.4, and the image multiplies its own colour's alpha of 0.5 on top.
    EXPECT_FLOAT_EQ(img->DrawAlpha(), 0.1f);
    g2->IgnoreParentGroups = true;
    EXPECT_FLOAT_EQ(g2->EffectiveAlpha(), 0.4f);
    // Put back so that the 0.4 below comes from the outer group being off and not from ignoring
    // it.
    g2->IgnoreParentGroups = false;
    g1->SetEnabled(false); // a switched-off group has no say
    EXPECT_FLOAT_EQ(g2->EffectiveAlpha(), 0.4f);
}

TEST_F(Layout, SliderFillFollowsTheTidiedValue) {
    RectTransform* bar = Box("Bar", nullptr, {400, 300}, {200, 20});
    RectTransform* fill = Element("Fill", bar->gameObject(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto* slider = bar->gameObject()->AddComponent<Slider>();
    slider->FillRect = fill;
    slider->MinValue = 0;
    slider->MaxValue = 4;
    int calls = 0;
    float last = -1;
    slider->OnValueChanged.AddListener([&](float v) {
        ++calls;
        last = v;
    });
    slider->SetValue(1);
    EXPECT_EQ(calls, 1);
    // The fill is sized through its anchors: 1 in a range of 0 to 4 is a quarter, which is 50 of
    // the bar's 200 pixels.
    EXPECT_FLOAT_EQ(fill->AnchorMax.x, 0.25f);
    ExpectRect(fill->GetScreenRect(), 300, 290, 50, 20);
    slider->SetValue(9); // clamped to 4
    EXPECT_FLOAT_EQ(last, 4);
    slider->SetValue(4); // no change, no call
    EXPECT_EQ(calls, 2);
    slider->WholeNumbers = true;
    slider->SetValue(2.6f);
    EXPECT_FLOAT_EQ(slider->Value, 3);
    slider->Direction = SliderDirection::RightToLeft;
    // Rounding 2.6 to 3 was the third call; this set moves the fill without a fourth. Filling from
    // the right, a quarter runs from 1 - 0.25 to 1.
    slider->SetValueWithoutNotify(1);
    EXPECT_EQ(calls, 3);
    EXPECT_FLOAT_EQ(fill->AnchorMin.x, 0.75f);
    EXPECT_FLOAT_EQ(fill->AnchorMax.x, 1.0f);
    // Written directly, the value is tidied at the end of the frame.
    slider->Value = -3;
    Frame();
    EXPECT_FLOAT_EQ(slider->Value, 0);
    // Clamping -3 to 0 during the frame does not call the listener.
    EXPECT_EQ(calls, 3);
}

TEST_F(Layout, ToggleShowsItsCheckmarkWhileOn) {
    RectTransform* box = Box("Toggle", nullptr, {100, 100}, {30, 30});
    RectTransform* mark = Box("Mark", box->gameObject(), {0, 0}, {20, 20});
    auto* toggle = box->gameObject()->AddComponent<Toggle>();
    auto* check = mark->gameObject()->AddComponent<Image>();
    toggle->Checkmark = check;
    std::vector<bool> seen;
    toggle->OnValueChanged.AddListener([&](bool on) { seen.push_back(on); });
    // The listener hears this first false, which shows that a new toggle starts out on.
    toggle->SetIsOn(false);
    EXPECT_FALSE(check->Enabled());
    // The toggle is already off, so the listener is not called again and `seen` gets no second
    // false.
    toggle->SetIsOn(false);
    toggle->SetIsOn(true);
    EXPECT_TRUE(check->Enabled());
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}
} // namespace

// A kept layout is worked out again after any change it depends on, and gives what a fresh layout
// gives; with nothing changed it is kept.
TEST_F(Layout, AKeptLayoutFollowsEveryChangeItDependsOn) {
    RectTransform* panel =
        Element("Panel", nullptr, {0.2f, 0.1f}, {0.8f, 0.5f}, {0.5f, 0.5f}, {10, 5}, {-20, 0});
    // An ancestor without a rectangle still passes its scale on to the item, so the kept layout
    // has to watch it too.
    GameObject* plain = engine.ActiveScene().CreateObject("Plain", panel->transform()); // no RectTransform
    RectTransform* item = Element("Item", plain, {0, 1}, {0, 1}, {0, 1}, {30, -40}, {120, 60});
    GameObject* elsewhere =
        Element("Elsewhere", nullptr, {1, 0}, {1, 0}, {1, 0}, {0, 0}, {200, 200})->gameObject();
    CachedLayout kept;
    struct Step {
        const char* What;
        std::function<void()> Change;
    } steps[] = {
        {"first", [] {}},
        {"the screen", [&] { engine.GetInput().SetScreenSize(1024, 768); }},
        {"the canvas's reference resolution",
         [&] {
             canvas->ReferenceResolution = {400, 300};
         }},
        {"the parent's size",
         [&] {
             panel->SizeDelta = {40, 10};
         }},
        {"the parent's anchors",
         [&] {
             panel->AnchorMax = {0.9f, 0.9f};
         }},
        {"its own pivot",
         [&] {
             item->Pivot = {0.5f, 0.5f};
         }},
        {"its own position",
         [&] {
             item->AnchoredPosition = {-5, 7};
         }},
        {"the scale of an object above without a rectangle",
         [&] {
             plain->transform().SetLocalScale({2, 2, 1});
         }},
        {"a turn of the parent",
         [&] {
             panel->transform()->SetLocalEulerAngles({0, 0, 30});
         }},
        {"a rectangle added above",
         [&] {
             plain->AddComponent<RectTransform>()->SizeDelta = {50, 50};
         }},
        {"another parent", [&] { item->transform()->SetParent(&elsewhere->transform(), false); }},
    };
    // The changes add up, each made on top of the earlier ones. The move to another parent comes
    // last because after it the panel and the plain object are no longer above the item.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.What);
        s.Change();
        // Refresh returns true when it had to work the layout out. The first step changes nothing
        // and still expects true, since an unused CachedLayout holds no result yet.
        EXPECT_TRUE(kept.Refresh(*item->gameObject()));
        UIRect rect;
        UIMatrix toScreen;
        RectTransform::ObjectLayout(*item->gameObject(), rect, toScreen);
        // Compared exactly and not within a tolerance: the kept layout must match the fresh one to
        // the last bit.
        EXPECT_EQ(kept.Rect().Min, rect.Min);
        EXPECT_EQ(kept.Rect().Size, rect.Size);
        EXPECT_EQ(kept.ToScreen(), toScreen);
        EXPECT_FALSE(kept.Refresh(*item->gameObject())) << "nothing changed since";
    }
}
