#pragma once
// What the game manager and the scoring system show the player: announcements, the message panel,
// the clapperboard that covers scene changes, and the floating score popups. The screen UI
// implements it and is handed to GameManager::SetFeedback; until then HeadlessFeedback logs what
// would be shown.
#include <array>
#include <functional>
#include <string_view>

class Camera;
class GameObject;

class IGameFeedback {
public:
    virtual ~IGameFeedback() = default;
    // Announcer: free text (colour r, g, b, a in 0..1) with the sound of a predefined announcement
    // (empty for none), or a predefined announcement by name ("WinStagePerfected", "Combo3", ...).
    virtual void Announce(std::string_view text, const std::array<float, 4>& color,
                          std::string_view stockSound, float length) = 0;
    virtual void AnnounceStock(std::string_view name) = 0;
    // What was said is over (the shop opens): the shown announcement goes, the waiting ones unheard.
    virtual void DropAnnouncements() = 0;
    // Message panel; false when the scene has none.
    virtual bool ShowMessage(std::string_view text) = 0;
    virtual void HideMessage() = 0;
    virtual bool IsMessageVisible() const = 0;
    // Clapperboard: closes, then calls `whenClosed` (at once when there is no clapperboard).
    virtual void CloseClapperboardThen(std::function<void()> whenClosed) = 0;
    // The scene start: close at once, then open again to reveal the scene.
    virtual void RevealScene() = 0;
    // Score popups: `popup` is a fresh copy of a popup template. Points with a delay (the global
    // multiplier shown beside them), or seconds of time bonus.
    virtual void StartPopup(GameObject& popup, int amount, float delay, Camera* camera, int multiplier) = 0;
    virtual void StartTimePopup(GameObject& popup, float seconds, float delay, Camera* camera) = 0;
    // Every score popup goes away at once (stage restart).
    virtual void DestroyAllPopups() = 0;
};
