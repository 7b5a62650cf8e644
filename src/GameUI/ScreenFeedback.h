#pragma once
// The screen UI behind the game's feedback: announcements go to the Announcer, messages to the
// MessagePanel, scene changes behind the Clapperboard, score popups to their ScorePopup. It lives in
// the scene's HUD and hands itself to the game manager when created; placed before the manager in
// the scene file, it also catches the manager's reveal of the scene at start-up.
#include "Core/IGameFeedback.h"
#include "GameUI/MessagePanel.h"
#include "Platform/Component.h"

class ScreenFeedback : public Component, public IGameFeedback {
public:
    void Announce(std::string_view text, const std::array<float, 4>& color, std::string_view stockSound,
                  float length) override;
    void AnnounceStock(std::string_view name) override;
    bool ShowMessage(std::string_view text) override;
    void HideMessage() override;
    bool IsMessageVisible() const override;
    void CloseClapperboardThen(std::function<void()> whenClosed) override;
    void RevealScene() override;
    void StartPopup(GameObject& popup, int amount, float delay, Camera* camera, int multiplier) override;
    void StartTimePopup(GameObject& popup, float seconds, float delay, Camera* camera) override;
    void DestroyAllPopups() override;
    void DropAnnouncements() override;

    void Awake() override;
    void OnDestroy() override;

private:
    MessagePanel* Messages() const;

    mutable Handle<MessagePanel> messages;
};
