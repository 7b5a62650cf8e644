/*
 * Decides whether the survival entrance is open and answers a tap on it. Awake fixes the lock
 * state and the icon once; OnClick then either explains the lock or resets the map's selection and
 * changes scene.
 */
#include "Targets/InfiniteRoom.h"

#include "GameUI/Clapperboard.h"
#include "Platform/Assets.h"
#include "Platform/ComponentRegistry.h"
#include "Platform/Engine.h"
#include "Platform/Log.h"
#include "Platform/SceneList.h"
#include "ProgressionScene/MapNotice.h"
#include "ProgressionScene/PlayTracking.h"
#include "ProgressionScene/ProgressionData.h"
#include "Storage/AccountManager.h"

#include <fmt/format.h>

KR_COMPONENT(InfiniteRoom);

void InfiniteRoom::Awake() {
    if (TextMesh* t = highScoreText.Get())
        t->SetText("high score\n" + std::to_string(AccountManager::HighScore()));
    locked = !ProgressionData::CampaignCompleted();
    // A survival scene the scene list lacks would end the game at the tap: keep the entrance shut.
    if (!SceneList::Find(infiniteScene)) {
        Log::Error("InfiniteRoom '{}': the survival scene '{}' is not in {}; the entrance stays locked",
                   gameObject()->Path(), infiniteScene, (Assets::DataDir() / "scenes.json").string());
        locked = true;
    }
    if (Renderer* icon = lockIcon.Get()) icon->SetEnabled(locked);
}

void InfiniteRoom::OnClick() {
    if (locked) {
        // The shut entrance says what opens it.
        const ProgressionData* data = ProgressionData::Instance();
        // Stars still missing for the last scene: 40 required with 37 held gives 3. A result of 0
        // or less, as without progression data, leads to the general message.
        const int need =
            data && !data->scenes.empty() ? data->scenes.back().RequiredStars - data->Stars() : 0;
        if (!SceneList::Find(infiniteScene))
            MapNotice::Say("Survival is not available");
        else if (need > 0)
            MapNotice::Say(
                fmt::format("Complete the campaign: {} more {} to go", need, need == 1 ? "star" : "stars"));
        else
            MapNotice::Say("Complete the campaign");
        return;
    }
    // Coming back from survival starts from nothing selected.
    PlayTracking::LeaveViaNext = false;
    // -1 stands for no scene.
    PlayTracking::LastInGameplay = -1;
    PlayTracking::LastSelected = -1;
    if (ProgressionData* d = ProgressionData::Instance()) ProgressionData::SnapshotToPlayTracking(*d);
    if (AudioSource* s = clickSound.Get()) s->Play();
    // The callback gets its own copy of the name, so it does not depend on this object still
    // existing when the clapperboard has closed.
    const std::string scene = infiniteScene;
    Clapperboard::Close([scene] { Engine::Current().LoadScene(scene); });
}
