#include "Targets/InfiniteRoom.h"

#include "Platform/ComponentRegistry.h"
#include "Platform/Engine.h"
#include "Platform/Log.h"
#include "ProgressionScene/PlayTracking.h"
#include "Storage/AccountManager.h"

KR_COMPONENT(InfiniteRoom);

void InfiniteRoom::Awake() {
    if (TextMesh* t = highScoreText.Get())
        t->SetText("high score\n" + std::to_string(AccountManager::HighScore()));
    if (CampaignCompleted) {
        locked = !CampaignCompleted();
    } else {
        Log::Error("InfiniteRoom: no campaign progression to ask; the survival entrance stays locked");
        locked = true;
    }
    if (Renderer* icon = lockIcon.Get()) icon->SetEnabled(locked);
}

void InfiniteRoom::OnClick() {
    if (locked) return;
    // The map's play tracking: coming back from survival starts from nothing selected.
    PlayTracking::LeaveViaNext = false;
    PlayTracking::LastInGameplay = -1;
    if (AudioSource* s = clickSound.Get()) s->Play();
    if (OpenScene)
        OpenScene(infiniteScene);
    else if (Engine* e = Engine::CurrentOrNull())
        e->LoadScene(infiniteScene);
}
