#include "Shop/ShopContainer.h"

#include "Analytics/Reports/BallPurchase.h"
#include "Analytics/Reports/StoreLeave.h"
#include "Analytics/Vornlytics.h"
#include "Core/GameManager.h"
#include "Core/Util.h"
#include "GameUI/DynamicUI.h"
#include "Platform/Audio/AudioSource.h"
#include "Platform/ComponentRegistry.h"
#include "Platform/Engine.h"
#include "Platform/GameObject.h"
#include "Platform/InputSystem.h"
#include "Platform/Log.h"
#include "Platform/Physics.h"
#include "Platform/Render/Camera.h"
#include "Platform/Render/Shadows.h"
#include "Platform/Sdk/Haptics.h"
#include "Platform/Time.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/EventSystem.h"
#include "Platform/UI/Text.h"
#include "Shop/ShopBox.h"
#include "Storage/AccountManager.h"
#include "Storage/SettingsManager.h"

#include <algorithm>

KR_COMPONENT(ShopContainer);

void ShopContainer::Fields(FieldList<ShopContainer>& f) {
    f.Add("cameraMount", &ShopContainer::cameraMount)
        .Add("itemDetails", &ShopContainer::itemDetails)
        .Add("itemName", &ShopContainer::itemName)
        .Add("itemDescription", &ShopContainer::itemDescription)
        .Add("buyButton", &ShopContainer::buyButton)
        .Add("enterSound", &ShopContainer::enterSound)
        .Add("leaveSound", &ShopContainer::leaveSound)
        .Add("selectSound", &ShopContainer::selectSound)
        .Add("denySound", &ShopContainer::denySound);
}

void ShopContainer::Awake() {
    GameManager* gm = GameManager::GetInstance();
    // One counter per ball type, indexed by the ball's ID; without a manager the list is empty and
    // purchases go uncounted.
    ballsPurchased.assign(gm ? gm->ballTypes.size() : 0, 0);
    buyAudio = GetComponent<AudioSource>();
    // Boxes must be collected before ShowBalls, which walks the list to fill them.
    CollectBoxes();
    Log::Info("Shop container found {} item box(es).", shopBoxes.size());
    ShowBalls();
    Handle<ShopContainer> self(this);
    if (buyButton)
        buyButton->OnClick.AddListener([self] {
            if (ShopContainer* s = self.Get()) s->OnBuyCurrentItem();
        });
}

void ShopContainer::CollectBoxes() {
    // The boxes sit on the shop's children or one level below (a row of stands); deeper is scenery.
    auto take = [this](GameObject& o) {
        ShopBox* box = o.GetComponent<ShopBox>();
        if (!box) return false;
        // The ID is the box's position in the list. If the first child is a box and the second is
        // a row holding two, they get 0, 1 and 2.
        box->ID = static_cast<int>(shopBoxes.size());
        shopBoxes.push_back(box);
        return true;
    };
    Transform& root = *transform();
    for (int i = 0; i < root.ChildCount(); ++i) {
        GameObject& child = *root.GetChild(i)->Owner();
        // A child that is itself a box is not searched further, so a box nested below it is not
        // collected.
        if (take(child)) continue;
        for (int j = 0; j < child.transform().ChildCount(); ++j)
            take(*child.transform().GetChild(j)->Owner());
    }
}

void ShopContainer::ShowBalls() {
    GameManager* gm = GameManager::GetInstance();
    const size_t balls = gm ? gm->ballTypes.size() : 0;
    size_t longestName = 0, longestDescription = 0;
    for (size_t i = 0; i < shopBoxes.size(); ++i) {
        const BallDefinition* ball = i < balls ? &gm->ballTypes[i] : nullptr;
        shopBoxes[i]->SetBall(ball);
        if (!ball) continue;
        longestName = std::max(longestName, ball->Name.size());
        longestDescription = std::max(longestDescription, ball->Description.size());
    }
    // The details show each ball's texts in turn: their labels get room for the longest up front.
    if (itemName) itemName->ReserveText(longestName);
    if (itemDescription) itemDescription->ReserveText(longestDescription);
}

void ShopContainer::Refresh() {
    GameManager* gm = GameManager::GetInstance();
    // The regular ball is for sale in survival only.
    if (!shopBoxes.empty()) shopBoxes[0]->SetForceLocked(gm && gm->Mode == GameMode::ScriptedLevels);
    shoppingTime = 0;
    // The balance on entry is the base for the report at the end: entering with 500 and leaving
    // with 350 gives 350 - 500 = -150, so spending shows as a negative change.
    startDukats = AccountManager::Dukats();
    std::fill(ballsPurchased.begin(), ballsPurchased.end(), 0);
    if (gm) gm->RampShadowDistance(5, 0.2f);
    Shadows::SetResolution(ShadowResolution::Medium);
    PlaySound(enterSound);
}

void ShopContainer::PlaySound(const AudioClipRef& clip) {
    AudioSource* audio = buyAudio.Get();
    // Sounds are optional: a missing source, an unset clip or a disabled source just means
    // silence.
    if (audio && clip && audio->IsActiveAndEnabled()) audio->PlayOneShot(clip);
}

// A disabled button takes no click, so the player would hear nothing when the Dukats run short.
bool ShopContainer::PressedDisabledBuy(Vec2 at) const {
    Button* buy = buyButton.Get();
    if (!buy || buy->Interactable) return false;
    EventSystem* events = EventSystem::CurrentOrNull();
    GameObject* hit = events ? events->HitTest(at) : nullptr;
    // The hit may be a child of the button, such as its label, so the search climbs the parents
    // until it meets the button or runs out.
    for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->Parent())
        if (t->Owner() == buy->gameObject()) return true;
    return false;
}

bool ShopContainer::TakesBoxTaps() const {
    const GameManager* gm = GameManager::Existing();
    return gm && gm->ShoppingMode() && IsActiveAndEnabled() && !(itemDetails && itemDetails->IsVisible());
}

void ShopContainer::Update() {
    GameManager* gm = GameManager::GetInstance();
    if (!gm || !gm->ShoppingMode()) return;
    shoppingTime += Time::UnscaledDeltaTime();
    EventSystem* events = EventSystem::CurrentOrNull();
    if (!events || !events->PointerWentDown(0)) return;
    const Vec2 at = Engine::Current().GetInput().PointerPosition();
    if (!TakesBoxTaps()) { // the panel's own buttons act
        if (PressedDisabledBuy(at)) PlaySound(denySound);
        return;
    }
    // A press on one of the bar's buttons is that button's, not a tap on the box behind it.
    if (dynamic_cast<Selectable*>(EventSystem::HandlerFor(events->HitTest(at)))) return;
    OnBackgroundClick();
}

void ShopContainer::CameraTo(GameObject* mount, float time, float shadowDistance) {
    GameManager* gm = GameManager::GetInstance();
    if (!gm) return;
    // A box without a camera mount leaves the camera where it is, but the shadow distance still
    // changes.
    if (mount) gm->MoveCameraTo(mount, time);
    gm->RampShadowDistance(shadowDistance, time);
    Shadows::SetResolution(ShadowResolution::Medium);
}

void ShopContainer::OnBackgroundClick() {
    GameManager* gm = GameManager::GetInstance();
    Camera* camera = gm && gm->MainCamera ? gm->MainCamera.Get() : Camera::Main();
    ShopBox* box = nullptr;
    if (camera) {
        const Ray ray = camera->ScreenPointToRay(Engine::Current().GetInput().PointerPosition());
        RaycastHit hit;
        if (Physics::Raycast(ray.Origin, ray.Direction, hit))
            if (GameObject* o = hit.HitObject()) box = o->GetComponent<ShopBox>();
    }
    if (!box) {
        GoBack();
        return;
    }
    selectedBox = box;
    PlaySound(selectSound);
    CameraTo(box->cameraMount.Get(), 0.3f, 3);
    // A box without a ball can still be picked and flown to, but it has no details to show. A
    // locked box with a ball opens its details with the buy button disabled.
    if (const BallDefinition* ball = box->CurrentBall()) {
        if (itemName) itemName->SetText(ball->Name);
        if (itemDescription) itemDescription->SetText(ball->Description);
        if (buyButton)
            buyButton->Interactable = !box->ForceLocked() && AccountManager::CanAfford(ball->Price);
        if (itemDetails) itemDetails->Show();
    } else if (itemDetails) {
        itemDetails->Hide();
    }
}

void ShopContainer::GoBack() {
    // With nothing selected the camera is already at the overview, so repeated background taps do
    // not restart the move.
    if (!selectedBox) return;
    if (itemDetails) itemDetails->Hide();
    selectedBox.Reset();
    CameraTo(cameraMount.Get(), 0.2f, 5);
}

void ShopContainer::OnBuyCurrentItem() {
    ShopBox* box = selectedBox.Get();
    const BallDefinition* ball = box ? box->CurrentBall() : nullptr;
    if (!ball) return;
    Log::Info("BUY: {}", ball->Name);
    // Paid and added in one change of the store and one save: no file ever holds the Dukats paid
    // and the ball missing (the background writer may write between any two saves).
    AccountManager::Change trade;
    // A locked box is never sold, even if its button was left enabled.
    if (box->ForceLocked() || !AccountManager::Pay(ball->Price)) return;
    if (SettingsManager::Get(Pref::VibrationFeedback).BoolValue()) Haptics::Selection();
    if (AudioSource* audio = buyAudio.Get()) audio->Play();
    GameManager* gm = GameManager::GetInstance();
    if (gm && gm->Mode == GameMode::Survival) {
        gm->AddBalls(ball->ID, 1);
        gm->SaveData(true); // regular balls too: the survival stock is the account's
    } else {
        // The manager holds the finished campaign stage's own stock, which is not the account's:
        // handing that over would overwrite the stored count. The ball goes to the stored stock.
        AccountManager::SetBallCount(ball->ID,
                                     Util::SaturatingAdd(AccountManager::GetBallCount(ball->ID), 1));
    }
    AccountManager::Instance().Save(); // held: written when the trade ends
    if (buyButton) buyButton->Interactable = !box->ForceLocked() && AccountManager::CanAfford(ball->Price);
    if (ball->ID >= 0 && static_cast<size_t>(ball->ID) < ballsPurchased.size())
        ++ballsPurchased[static_cast<size_t>(ball->ID)];
    if (gm) Vornlytics::Log(::BallPurchase(*gm, ball->ID));
    GameManager::GA_DukatsCheck("Balls", ball->Name);
    BallBought.Invoke(ball->ID);
}

void ShopContainer::ClearSelection() {
    GameManager* gm = GameManager::GetInstance();
    if (gm) gm->RampShadowDistance(20, 0.5f);
    Shadows::SetResolution(ShadowResolution::Low);
    // The selection is dropped directly instead of through GoBack, which would send the camera to
    // the shop's overview as the visit ends.
    selectedBox.Reset();
    if (itemDetails) itemDetails->Hide();
    PlaySound(leaveSound);
    // The counters are only read here; they keep their values until the next Refresh clears them.
    if (gm)
        Vornlytics::Log(
            ::StoreLeave(*gm, shoppingTime, ballsPurchased, AccountManager::Dukats() - startDukats));
}
