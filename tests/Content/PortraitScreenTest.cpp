// The shipped game on a phone held upright: the stage's panels, made on a landscape layout, still fit
// the screen's width (the web page on a phone is 1080x1920 and smaller).
#include "ShippedGame.h"

#include "GameUI/StageEndPanel.h"
#include "GameUI/SurvivalStageEndPanel.h"
#include "Platform/GameObject.h"
#include "Platform/UI/Canvas.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
struct Screen {
    int Width, Height;
};

// The left and right edges, in pixels, of the panel box under `root` ("Panel").
void ExpectPanelFits(GameObject& root, const Screen& screen, const std::string& what) {
    GameObject* box = nullptr;
    for (Transform* child : root.transform().Children())
        if (child->Owner()->Name() == "Panel") box = child->Owner();
    ASSERT_TRUE(box) << what << " has a Panel";
    Vec2 c[4];
    box->GetComponent<RectTransform>()->GetScreenCorners(c);
    EXPECT_GE(c[0].x, 0) << what << " at " << screen.Width << "x" << screen.Height;
    EXPECT_LE(c[2].x, screen.Width) << what << " at " << screen.Width << "x" << screen.Height;
}
} // namespace

TEST(PortraitScreen, TheStageEndPanelsFitTheScreensWidth) {
    for (const char* scene : {"range", "harbor", "foundry", "survival"})
        for (Screen screen : {Screen{1080, 1920}, Screen{720, 1280}, Screen{1280, 720}, Screen{960, 720}}) {
            FreshShippedSave("portrait");
            UserData::SetInt("account.firstRun", 0);
            Engine engine;
            UseShippedData(engine);
            engine.GetInput().SetScreenSize(screen.Width, screen.Height);
            engine.LoadSceneNow(scene);
            engine.Step(1.0f / 60.0f);
            std::vector<StageEndPanel*> panels;
            engine.ActiveScene().FindAll(panels);
            std::vector<SurvivalStageEndPanel*> survival;
            engine.ActiveScene().FindAll(survival);
            ASSERT_FALSE(panels.empty() && survival.empty()) << scene << " has an end panel";
            for (StageEndPanel* p : panels)
                ExpectPanelFits(*p->gameObject(), screen, std::string(scene) + "'s stage end panel");
            for (SurvivalStageEndPanel* p : survival)
                ExpectPanelFits(*p->gameObject(), screen, std::string(scene) + "'s survival end panel");
        }
}

// A canvas laid out for landscape that matches the height scales down to its minimum width on a
// narrow screen, and is untouched on landscape screens.
TEST(PortraitScreen, ACanvasKeepsItsMinimumWidth) {
    Engine engine;
    GameObject* root = engine.ActiveScene().CreateObject("Canvas");
    Canvas* canvas = root->AddComponent<Canvas>();
    canvas->ReferenceResolution = {1280, 720};
    canvas->MatchWidthOrHeight = 1;
    canvas->MinimumWidth = 720;
    struct Case {
        int Width, Height;
        float CanvasWidth;
    } cases[] = {{1280, 720, 1280}, {960, 720, 960}, {1680, 720, 1680}, {1080, 1920, 720}, {360, 640, 720}};
    for (const Case& c : cases) {
        engine.GetInput().SetScreenSize(c.Width, c.Height);
        EXPECT_NEAR(canvas->Size().x, c.CanvasWidth, 1e-2f) << c.Width << "x" << c.Height;
    }
}
