#include "ProgressionScene/ProgRoomGenerator.h"

#include "Core/GameManager.h"
#include "GameUI/Clapperboard.h"
#include "GameUI/GameMenu.h"
#include "Platform/Engine.h"
#include "Platform/Log.h"
#include "Platform/Render/Application.h"
#include "Platform/Render/Display.h"
#include "Platform/Render/Shadows.h"
#include "Platform/Scene.h"
#include "Platform/Time.h"
#include "ProgressionScene/PlayTracking.h"
#include "ProgressionScene/ProgressionData.h"
#include "ProgressionScene/ProgressionManager.h"
#include "ProgressionScene/ProgressionStageMarker.h"
#include "Shooting/CameraDragger.h"
#include "Storage/AccountManager.h"

#include <algorithm>

// The map's start-up: what changed since the player left it, and whether to show it at all.

namespace {
GameObject* FindDescendant(GameObject& root, std::string_view name) {
    for (Transform* c : root.transform().Children()) {
        if (c->Owner()->Name() == name) return c->Owner();
        if (GameObject* found = FindDescendant(*c->Owner(), name)) return found;
    }
    return nullptr;
}
} // namespace

void ProgRoomGenerator::Awake() {
    StartUp();
}

int ProgRoomGenerator::WalkDown(int index) const {
    // Skipped bonus stages have no marker; the one before them stands in.
    while (index >= 0 && !MarkerAt(index))
        --index;
    return index;
}

void ProgRoomGenerator::PlaceIndicator(GameObject& indicator, int stage, float factor) {
    indicator.SetActive(true);
    const Vec3 p = MarkerAt(stage)->transform()->Position();
    // The indicator stands on the other side of the centre line, its arrow turned to the marker.
    if (GameObject* arrow = FindDescendant(indicator, "ArrowPivot"))
        arrow->transform().SetLocalRotation(p.x > 0 ? Rotations::Euler(0, 180, 0) : Rotations::Identity());
    indicator.transform().SetPosition({p.x * -factor, p.y, p.z});
}

void ProgRoomGenerator::StartUp() {
    // The map has no menu of its own: the stored sound settings reach the mixer from here too.
    GameMenu::ApplyAudioSettings();
    // 1. frame rate and shadows
    Application::SetTargetFrameRate(Display::RefreshRate());
    Shadows::SetDistance(80);

    // 2. the campaign list
    ProgressionData* data = ProgressionData::Instance();
    if (!data) {
        Log::Error("ProgRoomGenerator: no ProgressionData in the scene; there is no campaign to show");
        return;
    }

    // 3. on the first start of the process everything counts as already seen
    if (firstStart) ProgressionData::SnapshotToPlayTracking(*data);

    // 4. layout, with the gate-unlock effect at a gate that opened since the player left
    const int stars = data->Stars();
    Layout(*data, [&](const ShooterScene& scene, float sectionEnd) {
        const int last = PlayTracking::LastStarsCollected;
        if (stars < scene.RequiredStars || last < 0 || last >= scene.RequiredStars) return;
        GameObject* marker = gateUnlockMarker.Get();
        GameObject* pivot = gateUnlockPivot.Get();
        if (!marker || !pivot) return;
        marker->SetActive(true);
        pivot->SetActive(true);
        marker->transform().SetPosition({0, 0, sectionEnd - scene.ProgressionRoom.GateLength});
        marker->transform().SetLocalScale({1, 1, 1});
        pivot->transform().SetLocalScale({1, 1, 1});
        StartRoutine(HideAfterDelay(Handle<GameObject>(pivot), 3));
        if (gateUnlockSound) StartRoutine(PlayAfterDelay(gateUnlockSound, GateSoundDelay));
    });

    // 5.
    firstStart = false;

    // 6. the last played and the next stage, as markers that exist
    const int last = WalkDown(std::max(PlayTracking::LastInGameplay, PlayTracking::LastSelected));
    const int next = WalkDown(data->LastUnlocked());
    const bool completed = data->Completed();
    const auto& all = data->Stages();

    // 7. you were here
    if (GameObject* here = youWereHereMarker.Get()) {
        if (last >= 0 && last != next)
            PlaceIndicator(*here, last, 0.75f);
        else
            here->SetActive(false);
    }

    // 8. play here next
    if (GameObject* ahead = nextLevelMarker.Get()) {
        // Nor over a stage whose script is broken: it cannot be played from here.
        if (completed || next < 0 || all[static_cast<size_t>(next)].HasStars() ||
            all[static_cast<size_t>(next)].Broken)
            ahead->SetActive(false);
        else
            PlaceIndicator(*ahead, next, 0.85f);
    }

    // 9. the camera where the player was
    CameraDragger* dragger = camDragger.Get();
    int u = PlayTracking::LastInGameplay >= 0 ? PlayTracking::LastInGameplay : data->LastUnlocked();
    if (u >= 0) u = WalkDown(u);
    if (dragger) {
        if (completed && PlayTracking::LastCampaignCompleted && PlayTracking::LastInGameplay < 0)
            dragger->ScrollTo({0, 30, dragger->boxMax.z}, true);
        else if (u >= 0)
            dragger->ScrollTo({0, 30, MarkerAt(u)->transform()->Position().z}, true);
    }

    // 10. and then on to what is new
    if (dragger) {
        if (completed && !PlayTracking::LastCampaignCompleted && PlayTracking::LastInGameplay >= 0) {
            StartRoutine(WaitAndScroll(0.5f, {0, 30, dragger->boxMax.z}));
        } else if (PlayTracking::LastUnlocked >= 0 && PlayTracking::LastUnlocked < data->LastUnlocked()) {
            const int b = WalkDown(data->LastUnlocked());
            if (b >= 0 && u < b)
                StartRoutine(WaitAndScroll(0.5f, {0, 30, MarkerAt(b)->transform()->Position().z}));
        }
    }

    // 11. leave by itself for the next stage, reveal the map, or on the very first run skip it
    const bool viaNext = PlayTracking::LeaveViaNext;
    PlayTracking::LeaveViaNext = false;
    if (!completed && viaNext && next >= 0 && PlayTracking::LastInGameplay >= 0 &&
        next == PlayTracking::LastInGameplay + 1 && all[static_cast<size_t>(next)].IsUnlocked &&
        !all[static_cast<size_t>(next)].Broken) {
        LeaveForStage(*data, next);
        return;
    }
    if (!AccountManager::FirstRun()) {
        Clapperboard::FullClose();
        Clapperboard::Open();
        return;
    }
    if (data->scenes.empty() || data->scenes.front().Levels.empty()) {
        Log::Error("ProgRoomGenerator: the campaign has no stages to start the first run with");
        return;
    }
    if (data->scenes.front().LevelData.empty() || data->scenes.front().LevelData.front().Broken) {
        // The map is all a first run can show then: its first marker says the stage is broken.
        Clapperboard::FullClose();
        Clapperboard::Open();
        return;
    }
    Log::Info("First run, going straight to the stage...");
    AccountManager::SetFirstRun(false);
    PlayTracking::LastUnlocked = 0;
    const ShooterScene& first = data->scenes.front();
    GameManager::PrepareCampaign(first.Name, first.RoomTemplates(), first.LevelData, 0, first.LevelStartID,
                                 true, data->scenes.size() == 1);
    Engine::Current().LoadScene(first.GameScene);
}

void ProgRoomGenerator::LeaveForStage(ProgressionData& data, int stage) {
    const LevelData& s = data.Stages()[static_cast<size_t>(stage)];
    const ShooterScene* scene = s.Scene();
    if (!scene) return;
    PlayTracking::LastSelected = s.GlobalID;
    ProgressionData::SnapshotToPlayTracking(data);
    try {
        ProgressionManager::CheckGAInit();
    } catch (...) {
        // The stage loads whatever the analytics service makes of its start.
    }
    const int rooms = static_cast<int>(scene->Levels.size());
    GameManager::PrepareCampaign(scene->Name, scene->RoomTemplates(), scene->LevelData, s.LocalID,
                                 scene->LevelStartID, !s.HasStars(),
                                 scene->LevelStartID + rooms == data.Total());
    Engine::Current().LoadScene(scene->GameScene);
}

Routine ProgRoomGenerator::PlayAfterDelay(Handle<AudioSource> sound, float delay) {
    co_await WaitRealtime{delay};
    if (AudioSource* s = sound.Get(); s && s->Clip) s->PlayOneShot(s->Clip);
}

Routine ProgRoomGenerator::HideAfterDelay(Handle<GameObject> target, float delay) {
    co_await WaitSeconds{delay};
    float scale = 1;
    if (GameObject* t = target.Get()) t->transform().SetLocalScale({1, 1, 1});
    for (;;) {
        co_await NextFrame{};
        GameObject* t = target.Get();
        if (!t) co_return;
        scale -= 4 * Time::DeltaTime();
        const float s = std::clamp(scale, 0.0f, 1.0f);
        t->transform().SetLocalScale({s, s, s});
        if (scale < 0) {
            t->SetActive(false);
            co_return;
        }
    }
}

Routine ProgRoomGenerator::WaitAndScroll(float delay, Vec3 spot) {
    co_await WaitSeconds{delay};
    if (CameraDragger* d = camDragger.Get()) d->ScrollTo(spot, false);
}
