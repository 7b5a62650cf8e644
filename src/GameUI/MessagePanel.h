#pragma once
// The modal message box of the stage script's message command: a text, an optional sound, a
// full-screen touch blocker behind the box and a dismiss button. The script waits until IsVisible
// turns false. The box itself is the component's panel (its first child's DynamicUI), so the
// component stays active and registered while the box is hidden.
#include "Core/GameComponent.h"
#include "GameUI/DynamicUI.h"
#include "Platform/Audio/AudioClip.h"
#include "Platform/Audio/AudioSource.h"
#include "Platform/Fields.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Text.h"

#include <string_view>

class MessagePanel : public GameComponent {
    KR_GAME_COMPONENT(MessagePanel)
public:
    // --- configuration (scene) ---
    Handle<Graphic> blocker; // full screen, behind the box
    Handle<Text> messageText;
    Handle<AudioSource> myAudio;
    Handle<Button> dismissButton; // its clicks go to OnDismiss

    bool IsVisible = false;

    void Show(std::string_view message, const AudioClipRef& audio = nullptr);
    void Hide();
    void OnDismiss();

    DynamicUI* Panel() const { return static_cast<DynamicUI*>(UI.Get()); }
    bool SingleInstance() const override { return true; }
    void Awake() override;
    static void Fields(FieldList<MessagePanel>& f);

private:
    void SetBlocking(bool on);
};
