/*
 * Shows the star and Dukat totals when the map starts and sees to it that analytics is started.
 * The debug resets rewrite the star records first and reload the map afterwards, because the
 * campaign is built once per instance and would go on showing the old stars.
 */
#include "ProgressionScene/ProgressionManager.h"

#include "Core/GameManager.h"
#include "GameUI/Clapperboard.h"
#include "Platform/ComponentRegistry.h"
#include "Platform/Engine.h"
#include "Platform/Scene.h"
#include "Platform/Sdk/GameAnalyticsSdk.h"
#include "Platform/Time.h"
#include "ProgressionScene/ProgressionData.h"
#include "Storage/AccountManager.h"

KR_COMPONENT(ProgressionManager);

void ProgressionManager::Awake() {
    Time::SetTimeScale(1);
    if (Text* t = starLabel.Get()) t->SetText(std::to_string(ProgressionData::StarsCollected()));
    if (Text* t = dukatLabel.Get()) t->SetText(std::to_string(AccountManager::Dukats()));
    GameManager::LastGADukats = AccountManager::Dukats();
    CheckGAInit();
}

void ProgressionManager::CheckGAInit() {
    if (gaInitialized) return;
    gaInitialized = true;
    // The application may have started the service already; starting it twice is not allowed.
    if (!GameAnalyticsSdk::IsInitialized()) GameAnalyticsSdk::Initialize();
}

void ProgressionManager::ReloadMap() {
    if (!reload) {
        // The callback runs when the clapperboard calls it, so it holds a handle instead of this
        // and does nothing if the manager or its scene has gone by then.
        Handle<ProgressionManager> self(this);
        reload = [self] {
            ProgressionManager* m = self.Get();
            if (!m || !m->GetScene()) return;
            Engine::Current().LoadScene(m->GetScene()->Name());
        };
    }
    Clapperboard::Close(reload);
}

void ProgressionManager::OnResetWithAllStars() {
    if (ProgressionData* d = ProgressionData::Instance()) d->DBG_CollectAllStars();
    ReloadMap();
}

void ProgressionManager::OnResetWithNoStars() {
    if (ProgressionData* d = ProgressionData::Instance()) d->DBG_ClearStars();
    ReloadMap();
}
