// A press goes to the topmost element catching touches. The event system finds it walking the screen
// UI from the front and stopping at the first; on the shipped scenes, at every point of a fine grid
// and at moments with different panels up, that must be the element the draw list puts on top.
#include "ShippedGame.h"

#include "GameUI/DynamicUI.h"
#include "Platform/UI/EventSystem.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/UIWalker.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {
class ShippedHitTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        save = FreshShippedSave(std::string("shipped-hit-test-") + GetParam());
        UseShippedData(engine);
        engine.LoadSceneNow(GetParam());
    }
    void TearDown() override {
        UserData::ResetForTests();
        fs::remove_all(save);
    }

    // Every point of a 64 x 36 grid over the 1280 x 720 screen; returns the points that caught something.
    int ExpectTheDrawListsTopmostEverywhere() {
        std::vector<UIElement> elements;
        UIWalker().Collect(elements);
        int caught = 0;
        for (int y = 0; y < 36; ++y)
            for (int x = 0; x < 64; ++x) {
                const Vec2 p{x * 20.0f + 10, y * 20.0f + 10};
                GameObject* topmost = nullptr;
                for (auto it = elements.rbegin(); it != elements.rend() && !topmost; ++it)
                    if (it->CatchesTouches && UIWalker::Covers(it->Rect, it->ToScreen, p))
                        topmost = it->Source->gameObject();
                GameObject* hit = EventSystem::Get().HitTest(p);
                EXPECT_EQ(hit, topmost)
                    << "at " << p.x << ", " << p.y << ": " << (hit ? hit->Path() : "nothing")
                    << " instead of " << (topmost ? topmost->Path() : "nothing");
                caught += topmost != nullptr;
            }
        return caught;
    }

    void ShowEveryPanel(bool instantly) {
        std::vector<DynamicUI*> panels;
        engine.ActiveScene().FindAll(panels, true);
        for (DynamicUI* panel : panels) {
            panel->gameObject()->SetActive(true);
            instantly ? panel->InstantShow() : panel->Show();
        }
        engine.RunFrames(3, 1.0f / 60.0f);
    }

    Engine engine;
    fs::path save;
};
} // namespace

TEST_P(ShippedHitTest, ThePressGoesToTheElementTheDrawListPutsOnTop) {
    const std::pair<const char*, std::function<void()>> moments[] = {
        {"just loaded", [] {}},
        {"three seconds in", [&] { engine.RunFrames(180, 1.0f / 60.0f); }},
        // Panels on their way let touches through to what lies under them.
        {"every panel on its way in", [&] { ShowEveryPanel(false); }},
        {"every panel shown at once, over each other", [&] { ShowEveryPanel(true); }},
    };
    int caught = 0;
    for (const auto& [moment, reach] : moments) {
        SCOPED_TRACE(moment);
        reach();
        caught += ExpectTheDrawListsTopmostEverywhere();
    }
    EXPECT_GT(caught, 0) << "no element caught a press anywhere, so nothing was compared";
}

INSTANTIATE_TEST_SUITE_P(Scenes, ShippedHitTest, ::testing::Values("survival", "range", "map"));
