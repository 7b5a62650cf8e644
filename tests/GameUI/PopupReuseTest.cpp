// Score popups come from the scene's pool: a popup that ran its course waits and comes back exactly
// as the shipped template makes it (not started, its texts, colours, sizes and camera fade as made),
// and then runs its course again.
#include "GameUI/ScorePopup.h"

#include "Platform/Assets.h"
#include "Platform/Engine.h"
#include "Platform/Render/Camera.h"
#include "Platform/Scene.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {
class PopupReuse : public ::testing::Test {
protected:
    void SetUp() override { Assets::SetDataDir(std::filesystem::path(KICKRANGE_SOURCE_DIR) / "data"); }
    void TearDown() override { Assets::Clear(); }
    Engine engine;
};

// Each template goes through the same round: spawn a popup, let it run out, spawn again, compare
// the result with the untouched template and let it run out a second time. The last part matters
// because a reset that looks right could still leave a timer behind.
TEST_F(PopupReuse, APopupThatRanItsCourseComesBackAsTheTemplateMakesIt) {
    const char* templates[] = {"ui/popup-score", "ui/popup-dukats", "ui/popup-time"};
    Scene& scene = engine.ActiveScene();
    Camera* camera = scene.CreateObject("Camera")->AddComponent<Camera>();
    for (const char* name : templates) {
        SCOPED_TRACE(name);
        const GameObject& original = *Assets::Template(name);
        const auto* made = original.GetComponent<ScorePopup>();
        ASSERT_TRUE(made && made->mainText && made->shadowMesh);
        // Taken from the template itself and not from a spawned popup, whose colours change as it
        // fades.
        const Color mainColor = made->mainText->Color, shadowColor = made->shadowMesh->Color;
        const std::string text = made->mainText->GetText();

        // Close to the camera, so its fade is used up too.
        GameObject* first = scene.Spawn(original, Vec3{0, 0, 1}, Rotations::Identity());
        // The handle turns empty when the popup is given back, while the raw pointer can still be
        // compared with the one handed out later. Both are needed to tell "gone" from "reused".
        Handle<GameObject> alive(first);
        first->GetComponent<ScorePopup>()->StartWithDukats(150, 0.2f, camera, 3);
        // One second in, the popup has passed its 0.2 s delay and the near camera has begun to
        // fade it.
        engine.RunFrames(30, 1.0f / 30);
        EXPECT_LT(first->GetComponent<ScorePopup>()->CameraMultiplier(), 1);
        // Three seconds in all, which is more than the delay of 0.2 s and the two seconds of life.
        engine.RunFrames(60, 1.0f / 30);
        ASSERT_FALSE(alive) << "ran its course";

        // Spawned at another place than the first time, so a position left over from the first run
        // would be noticed.
        GameObject* again = scene.Spawn(original, Vec3{0, 1, 30}, Rotations::Identity());
        EXPECT_EQ(again, first) << "the waiting popup is handed out";
        auto* p = again->GetComponent<ScorePopup>();
        EXPECT_FALSE(p->Started());
        EXPECT_EQ(p->Alpha(), 0);
        EXPECT_EQ(p->CameraMultiplier(), 1);
        EXPECT_EQ(again->transform().LocalScale(), original.transform().LocalScale());
        EXPECT_EQ(p->mainText->GetText(), text);
        EXPECT_EQ(p->mainText->Color, mainColor);
        EXPECT_EQ(p->shadowMesh->Color, shadowColor);
        // Not every template needs to have an icon, so its checks depend on the template.
        if (made->auxIcon) {
            EXPECT_EQ(p->auxIcon->transform().LocalScale(), made->auxIcon->transform().LocalScale());
        }
        engine.RunFrames(10, 1.0f / 30);
        EXPECT_EQ(again->transform().Position(), Vec3(0, 1, 30)) << "nothing moves before it starts";

        Handle<GameObject> second(again);
        // No camera is passed this time, so the alpha checked below depends on the popup's age
        // alone.
        p->StartWithTime(5, 0, nullptr);
        EXPECT_EQ(p->mainText->GetText(), "+5s");
        engine.RunFrames(30, 1.0f / 30);
        EXPECT_FLOAT_EQ(p->mainText->Color.a, 1) << "fully visible again in its first second";
        if (p->auxIcon) {
            EXPECT_FLOAT_EQ(p->auxIcon->transform().LocalScale().x, made->auxIcon->transform().LocalScale().x)
                << "the icon grows back to the template's size";
        }
        // 62 frames of 1/30 s are just over two seconds. With no delay that is the end of the
        // second life.
        engine.RunFrames(32, 1.0f / 30);
        EXPECT_FALSE(second);
    }
}
} // namespace
