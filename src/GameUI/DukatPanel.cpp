/*
 * Runs a currency counter that follows the account's balance without jumping to it. Update reads
 * the balance each frame and hands it to Step with the frame time. Step keeps two numbers apart:
 * lastAmount, the latest balance it has seen, and displayAmount, the figure on screen, which
 * closes the gap bit by bit. The stages of Step depend on their order, and a running deltaCooldown
 * ends the frame before any counting.
 */
#include "GameUI/DukatPanel.h"

#include "Platform/ComponentRegistry.h"
#include "Platform/Time.h"
#include "Storage/AccountManager.h"

#include <algorithm>
#include <string>

KR_COMPONENT(DukatPanel);

void DukatPanel::Fields(FieldList<DukatPanel>& f) {
    f.Add("mainDisplay", &DukatPanel::mainDisplay)
        .Add("lastChange", &DukatPanel::lastChange)
        .Add("glow", &DukatPanel::glow)
        .Add("dukatAudio", &DukatPanel::dukatAudio)
        .Add("coinSound", &DukatPanel::coinSound)
        .Add("changeColor", &DukatPanel::changeColor)
        .Add("lossColor", &DukatPanel::lossColor);
}

void DukatPanel::Awake() {
    GameComponent::Awake();
    // Both start at the current balance, so money the player already had is not announced as a
    // gain.
    lastAmount = displayAmount = AccountManager::Dukats();
    if (mainDisplay) mainDisplay->SetText(std::to_string(displayAmount));
    if (lastChange) lastChange->SetEnabled(false);
}

void DukatPanel::Update() {
    Step(AccountManager::Dukats(), Time::DeltaTime());
}

float DukatPanel::Cosmetic(float min, float max) {
    return std::uniform_real_distribution<float>(min, max)(cosmetic);
}

void DukatPanel::PlayCoin(float pitch) {
    if (!dukatAudio) return;
    dukatAudio->Pitch = pitch;
    const AudioClipRef& clip = coinSound ? coinSound : dukatAudio->Clip;
    if (clip) dukatAudio->PlayOneShot(clip);
}

void DukatPanel::Step(int balance, float dt) {
    // 1. the last change fades out
    if (lastChange && lastChange->Enabled()) {
        lastChange->Color.a = std::max(0.0f, lastChange->Color.a - 0.5f * dt);
        if (lastChange->Color.a <= 0) lastChange->SetEnabled(false);
    }
    // 2. a new balance: show the change and start counting towards it
    if (balance != lastAmount) {
        const int d = balance - lastAmount;
        ::Color color = lossColor;
        std::string text = std::to_string(d);
        if (d > 0) {
            color = changeColor;
            text = "+" + text;
            pitchBase = 1;
            // lastAmount still holds the previous balance here, so this asks whether the earlier
            // count had finished. It must stay ahead of the assignment below.
            if (displayAmount < lastAmount)
                PlayCoin(Cosmetic(0.98f, 1.02f)); // still counting up an earlier gain: carry on
            else
                deltaCooldown = 0.5f;
        }
        if (lastChange) {
            lastChange->SetText(text);
            lastChange->Color = color.WithAlpha(1);
            lastChange->SetEnabled(true);
        }
        lastAmount = balance;
    }
    // 3. the glow settles
    glowScale *= 0.95f;
    if (glow) {
        const Vec3 s = glow->transform()->LocalScale();
        glow->transform()->SetLocalScale(s + (glowScale - s) * 0.4f);
    }
    // 4. a fresh gain waits a moment before it counts
    if (deltaCooldown > 0) {
        // This return skips both counting branches, so a loss that arrives during the wait is held
        // back too.
        deltaCooldown -= dt;
        return;
    }
    const int before = displayAmount;
    if (displayAmount < lastAmount) {
        // 5. counting up, a coin at a time with rising pitch
        pitchBase += dt / 7;
        if (scaleBumpCooldown <= 0) {
            // Taking the larger value means a new bump never shrinks a glow that is still bigger.
            const float bump = std::max(glowScale.x, Cosmetic(0.75f, 1.0f));
            glowScale = {bump, bump, bump};
            scaleBumpCooldown = Cosmetic(0.05f, 0.1f);
            PlayCoin(Cosmetic(pitchBase - 0.02f, pitchBase + 0.02f));
        } else {
            scaleBumpCooldown -= dt;
        }
        // Integer division: a gap of 300 moves 10 this frame, a gap below 60 moves 1. Without the
        // minimum of 1, a gap under 30 would give 0 and the counter would stall.
        displayAmount += std::max(1, (lastAmount - displayAmount) / 30);
    } else if (displayAmount > lastAmount) {
        // 6. counting down, silently
        displayAmount -= std::max(1, (displayAmount - lastAmount) / 10);
    }
    // 7. the counter shows the new amount
    if (displayAmount != before && mainDisplay) mainDisplay->SetText(std::to_string(displayAmount));
}
