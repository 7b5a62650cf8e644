#pragma once
// The kick test scene with the shipped heads-up display (data/templates/ui/hud.json) over it, and
// taps that land on an element's centre through the pointer, as a player's finger does.
#include "../Shooting/KickScene.h"

#include "Platform/Audio/AudioSystem.h"
#include "Platform/SceneLoader.h"
#include "Platform/UI/EventSystem.h"
#include "Platform/UI/RectTransform.h"

#include <string>

class HudSceneTest : public KickSceneTest {
protected:
    // Builds the game scene, then places the HUD over it before the first stage starts.
    void StartWithHud(GameMode mode, const std::vector<std::string>& scripts) {
        Start(mode, scripts);
        const std::filesystem::path stages = Assets::DataDir();
        Assets::SetDataDir(std::filesystem::path(KICKRANGE_SOURCE_DIR) / "data");
        Json doc = {{"name", "hud"}, {"objects", Json::array({{{"template", "ui/hud"}}})}};
        SceneLoader::LoadJson(engine->ActiveScene(), doc, "hud");
        Assets::SetDataDir(stages);
        AudioSystem::ClearPlayLog();
    }
    template <class T> T* Hud(const std::string& path) const {
        GameObject* o = engine->ActiveScene().Find("HUD/" + path);
        EXPECT_TRUE(o) << "no HUD/" << path;
        return o ? o->GetComponent<T>() : nullptr;
    }
    GameObject* HudObject(const std::string& path) const { return engine->ActiveScene().Find("HUD/" + path); }
    static Vec2 CentreOf(const GameObject& o) {
        Vec2 c[4];
        o.GetComponent<RectTransform>()->GetScreenCorners(c);
        return (c[0] + c[2]) * 0.5f;
    }
    // A tap on the element's centre, delivered by the next frame.
    void Tap(const std::string& path) {
        GameObject* o = HudObject(path);
        ASSERT_TRUE(o) << path;
        engine->GetInput().ScriptTap(0, CentreOf(*o));
        Frames(1);
    }
    // What a press at the element's centre would hit.
    GameObject* HitAt(const std::string& path) {
        return EventSystem::Get().HitTest(CentreOf(*HudObject(path)));
    }
    int Played(const std::string& clip) const {
        int n = 0;
        for (const AudioRecord& r : AudioSystem::PlayLog())
            n += r.Clip == clip && r.Call != AudioCall::Stop;
        return n;
    }
};
