/*
 * Connects the game's feedback interface to the screen. Awake registers this object with the game
 * manager and OnDestroy takes it back. Announcements and scene changes go straight to static calls
 * of the Announcer and the Clapperboard, while the message methods share one cached panel lookup.
 * Popups arrive as ready-made objects, and only their ScorePopup component is started here.
 */
#include "GameUI/ScreenFeedback.h"

#include "Core/GameManager.h"
#include "GameUI/Announcer.h"
#include "GameUI/Clapperboard.h"
#include "GameUI/ScorePopup.h"
#include "Platform/ComponentRegistry.h"
#include "Platform/Log.h"
#include "Platform/Scene.h"

#include <vector>

KR_COMPONENT(ScreenFeedback);

void ScreenFeedback::Awake() {
    if (GameManager* gm = GameManager::GetInstance()) gm->SetFeedback(this);
}

// Clears the manager's feedback only if it is still this object, so another one registered in the
// meantime stays in place.
void ScreenFeedback::OnDestroy() {
    // The manager may go first when the scene unloads; never hand it a dangling feedback.
    if (GameManager* gm = GameManager::GetInstance(); gm && &gm->Feedback() == this) gm->SetFeedback(nullptr);
}

void ScreenFeedback::Announce(std::string_view text, const std::array<float, 4>& color,
                              std::string_view stockSound, float length) {
    // An empty name means no sound: the clip is null and no lookup is made.
    AudioClipRef sound = stockSound.empty() ? nullptr : Announcer::GetSoundFor(stockSound);
    Announcer::Display(text, Color(color[0], color[1], color[2], color[3]), std::move(sound), length);
}

void ScreenFeedback::AnnounceStock(std::string_view name) {
    Announcer::DisplayStock(name);
}

// The panel's root stays active while its box is hidden, so a plain search finds it.
MessagePanel* ScreenFeedback::Messages() const {
    // Searched on first use and again whenever the handle has become empty, which is why the
    // handle is mutable in a const method.
    if (!messages) messages.Reset(GetScene()->FindFirst<MessagePanel>());
    return messages.Get();
}

// False tells the caller that the scene has no message panel and nothing was shown.
bool ScreenFeedback::ShowMessage(std::string_view text) {
    MessagePanel* panel = Messages();
    if (!panel) return false;
    panel->Show(text);
    return true;
}

void ScreenFeedback::HideMessage() {
    if (MessagePanel* panel = Messages()) panel->Hide();
}

bool ScreenFeedback::IsMessageVisible() const {
    const MessagePanel* panel = Messages();
    return panel && panel->IsVisible;
}

void ScreenFeedback::CloseClapperboardThen(std::function<void()> whenClosed) {
    Clapperboard::Close(std::move(whenClosed));
}

void ScreenFeedback::RevealScene() {
    Clapperboard::FullClose();
    Clapperboard::Open();
}

// The amount is the total with the multiplier included. An object without the component is logged
// and left as it is, not destroyed.
void ScreenFeedback::StartPopup(GameObject& popup, int amount, float delay, Camera* camera, int multiplier) {
    if (auto* p = popup.GetComponent<ScorePopup>())
        p->StartWithDukats(amount, delay, camera, multiplier);
    else
        Log::Error("Popup '{}' has no ScorePopup to show +{}", popup.Path(), amount);
}

void ScreenFeedback::StartTimePopup(GameObject& popup, float seconds, float delay, Camera* camera) {
    if (auto* p = popup.GetComponent<ScorePopup>())
        p->StartWithTime(seconds, delay, camera);
    else
        Log::Error("Popup '{}' has no ScorePopup to show {}", popup.Path(), ScorePopup::TimeText(seconds));
}

void ScreenFeedback::DropAnnouncements() {
    Announcer::DropAll();
}

void ScreenFeedback::DestroyAllPopups() {
    // The popups are collected first and destroyed afterwards, so the search is over before the
    // first object goes.
    std::vector<ScorePopup*> popups;
    GetScene()->FindAll(popups, true);
    for (ScorePopup* p : popups)
        GetScene()->Destroy(p->gameObject());
}
