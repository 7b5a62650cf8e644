/*
 * Records feedback in place of showing it: texts and popups are appended to public lists in call
 * order, and nothing here trims those lists. The message flag is the one piece of state that gets
 * switched back. Popups are kept as plain values, so a record outlives the object it came from.
 */
#include "Core/HeadlessFeedback.h"

#include "Platform/GameObject.h"
#include "Platform/Log.h"
#include "Platform/Scene.h"

void HeadlessFeedback::Announce(std::string_view text, const std::array<float, 4>&, std::string_view,
                                float length) {
    Log::Info("Announce: {} ({}s)", text, length);
    Announcements.emplace_back(text);
}

void HeadlessFeedback::AnnounceStock(std::string_view name) {
    Log::Info("Announce: [{}]", name);
    Announcements.emplace_back(name);
}

bool HeadlessFeedback::ShowMessage(std::string_view text) {
    Log::Info("Message: {}", text);
    Messages.emplace_back(text);
    messageVisible = true;
    return true;
}

void HeadlessFeedback::HideMessage() {
    messageVisible = false;
}

void HeadlessFeedback::CloseClapperboardThen(std::function<void()> whenClosed) {
    // Runs before this method returns, so callers must be ready for it; an empty function is
    // skipped because calling one throws.
    if (whenClosed) whenClosed();
}

void HeadlessFeedback::RevealScene() {}

void HeadlessFeedback::StartPopup(GameObject& popup, int amount, float delay, Camera*, int multiplier) {
    // Both kinds share one float field, so whole amounts are exact only up to 16777216.
    Popups.push_back({Popup::Kind::Points, static_cast<float>(amount), delay, multiplier});
    // Nothing animates the copy without the screen UI; it would only pile up.
    if (popup.GetScene()) popup.GetScene()->Destroy(&popup);
}

void HeadlessFeedback::StartTimePopup(GameObject& popup, float seconds, float delay, Camera*) {
    Popups.push_back({Popup::Kind::Time, seconds, delay, 1});
    if (popup.GetScene()) popup.GetScene()->Destroy(&popup);
}

void HeadlessFeedback::DestroyAllPopups() {}
void HeadlessFeedback::DropAnnouncements() {}
