/*
 * Shows a message and blocks the screen behind it until it is dismissed or hidden. IsVisible is
 * the state others can poll; it changes together with the blocker and the panel.
 */
#include "GameUI/MessagePanel.h"

#include "Core/GameManager.h"
#include "GameUI/DynamicUI.h"
#include "Platform/ComponentRegistry.h"
#include "Platform/Log.h"

#include <string>

KR_COMPONENT(MessagePanel);

void MessagePanel::Fields(FieldList<MessagePanel>& f) {
    f.Add("blocker", &MessagePanel::blocker)
        .Add("messageText", &MessagePanel::messageText)
        .Add("myAudio", &MessagePanel::myAudio)
        .Add("dismissButton", &MessagePanel::dismissButton);
}

void MessagePanel::Awake() {
    GameComponent::Awake();
    if (!Panel()) Log::Error("MessagePanel on '{}' has no DynamicUI panel", gameObject()->Path());
    // The click listener checks this handle, so it does nothing once the component is gone.
    Handle<MessagePanel> self(this);
    if (dismissButton)
        dismissButton->OnClick.AddListener([self] {
            if (MessagePanel* p = self.Get()) p->OnDismiss();
        });
}

void MessagePanel::SetBlocking(bool on) {
    if (!blocker) return;
    // Drawing and touch catching switch together, so a hidden blocker cannot swallow touches.
    blocker->SetEnabled(on);
    blocker->RaycastTarget = on;
}

void MessagePanel::Show(std::string_view message, const AudioClipRef& audio) {
    if (messageText) messageText->SetText(message);
    if (audio && myAudio) myAudio->PlayOneShot(audio);
    SetBlocking(true);
    // Set even without a panel; from then on only Hide or OnDismiss clears it.
    IsVisible = true;
    if (DynamicUI* panel = Panel()) panel->Show();
}

void MessagePanel::Hide() {
    if (DynamicUI* panel = Panel()) panel->Hide();
    IsVisible = false;
    SetBlocking(false);
}

void MessagePanel::OnDismiss() {
    GameManager::PlayClick();
    IsVisible = false;
    SetBlocking(false);
    if (DynamicUI* panel = Panel()) panel->Hide();
}
