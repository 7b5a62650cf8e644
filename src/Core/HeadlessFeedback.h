#pragma once
// The feedback the game gives without a screen UI: every announcement, message and popup is logged
// and remembered, so headless runs and tests can see what the player would have been shown.
#include "Core/IGameFeedback.h"

#include <string>
#include <vector>

class HeadlessFeedback : public IGameFeedback {
public:
    void Announce(std::string_view text, const std::array<float, 4>& color, std::string_view stockSound,
                  float length) override;
    void AnnounceStock(std::string_view name) override;
    bool ShowMessage(std::string_view text) override;
    void HideMessage() override;
    bool IsMessageVisible() const override { return messageVisible; }
    void CloseClapperboardThen(std::function<void()> whenClosed) override;
    void RevealScene() override;
    void StartPopup(GameObject& popup, int amount, float delay, Camera* camera, int multiplier) override;
    void StartTimePopup(GameObject& popup, float seconds, float delay, Camera* camera) override;
    void DestroyAllPopups() override;
    void DropAnnouncements() override;

    struct Popup {
        enum class Kind { Points, Time } What;
        float Amount;
        float Delay;
        int Multiplier;
    };
    std::vector<std::string> Announcements; // free texts and stock names, in order
    std::vector<std::string> Messages;
    std::vector<Popup> Popups;
    bool messageVisible = false;
};
