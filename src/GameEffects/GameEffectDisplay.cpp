#include "GameEffects/GameEffectDisplay.h"

#include "Core/GameManager.h"
#include "GameEffects/AGameEffect.h"
#include "GameUI/Announcer.h"
#include "GameUI/DynamicUI.h"
#include "Platform/ComponentRegistry.h"
#include "Platform/Time.h"
#include "Platform/UI/Image.h"

#include <algorithm>
#include <cmath>

KR_COMPONENT(GameEffectDisplay);

void GameEffectDisplay::Fields(FieldList<GameEffectDisplay>& f) {
    f.Add("iconSlider", &GameEffectDisplay::iconSlider)
        .Add("icon", &GameEffectDisplay::icon)
        .Add("clockFill", &GameEffectDisplay::clockFill)
        .Add("clockIcon", &GameEffectDisplay::clockIcon)
        .Add("neutralBackground", &GameEffectDisplay::neutralBackground)
        .Add("goodFill", &GameEffectDisplay::goodFill)
        .Add("badFill", &GameEffectDisplay::badFill)
        .Add("neutralFill", &GameEffectDisplay::neutralFill)
        .Add("icons", &GameEffectDisplay::icons)
        .Add("effectAudio", &GameEffectDisplay::effectAudio)
        .Add("landSound", &GameEffectDisplay::landSound)
        .Add("endSound", &GameEffectDisplay::endSound);
}

DynamicUI* GameEffectDisplay::Panel() const {
    return static_cast<DynamicUI*>(UI.Get());
}

// ---- the frame ----

void GameEffectDisplay::Update() {
    if (!GMgr) return;
    const bool running = GMgr->CurrentEffect() != nullptr;
    if (effectRunning && !running && GMgr->StageActive()) PlaySound(endSound);
    effectRunning = running;
    // A prime seen outside a stage waits: the next stage start clears it.
    if (AGameEffect* primed = GMgr->PrimedEffect(); primed && !eventPicking && GMgr->StageActive()) {
        pick = StartRoutine(EventPickAnimation(primed));
        return;
    }
    if (const AGameEffect* current = GMgr->CurrentEffect()) {
        if (clockFill) clockFill->FillAmount = std::max(0.0f, 1 - GMgr->EffectTimer() / current->Duration());
        return;
    }
    if (DynamicUI* ui = Panel(); ui && !eventPicking && ui->IsVisible()) ui->Hide();
}

void GameEffectDisplay::Abort() {
    effectRunning = false; // a stage start or end stops the effect: that is no running out
    if (pick.IsSet()) StopRoutine(pick);
    EndPick();
}

// An aborted pick also gives the announcer its texts back, or no announcement would show until
// the next pick completes.
void GameEffectDisplay::EndPick() {
    eventPicking = false;
    if (textsSwitchedOff) TextsOn(true);
    if (DynamicUI* ui = Panel()) ui->Hide();
}

void GameEffectDisplay::PlaySound(const AudioClipRef& clip) {
    if (AudioSource* audio = effectAudio.Get(); audio && clip && audio->IsActiveAndEnabled())
        audio->PlayOneShot(clip);
}

// ---- the pick ----

Routine GameEffectDisplay::EventPickAnimation(AGameEffect* effect) {
    // 1. A fresh, neutral clock and the slider with a random icon; the announcer keeps quiet.
    eventPicking = true;
    SetIconWidth(1);
    if (clockFill) {
        clockFill->FillAmount = 1;
        clockFill->Color = neutralBackground;
    }
    PutPicture(clockIcon.Get(), nullptr); // the face shows the effect once it is known
    Announcer::HideCurrent();
    TextsOn(false);
    if (DynamicUI* ui = Panel()) ui->Show();
    if (iconSlider) iconSlider->InstantShow();
    PutRandomIcon();
    const std::string* real = FindIcon(effect->IconName());

    // 2. Seven flips, each slower than the one before; the last lands on the real icon, slowly.
    for (int i = 1; i <= Flips; ++i) {
        float speed = FirstFlipSpeed + (LastFlipSpeed - FirstFlipSpeed) * static_cast<float>(i) / Flips;
        bool aborted = false;
        co_await Flip(speed, i == Flips, real, aborted);
        if (aborted) {
            EndPick();
            co_return;
        }
    }

    // 3. The slider goes; a moment's pause.
    if (iconSlider) iconSlider->Hide();
    co_await WaitRealtime{SettleSeconds};
    if (!GMgr || !GMgr->StageActive()) {
        EndPick();
        co_return;
    }

    // 4. Never under a speed ramp or while paused: the effect may set the speed itself.
    while (GMgr->SpeedRamping() || Time::TimeScale() <= 0) {
        co_await NextFrame{};
        if (!GMgr || !GMgr->StageActive()) { // a game over under the pause
            EndPick();
            co_return;
        }
    }

    // 5. Start it and say so.
    GMgr->StartEffect(effect, false);
    PlaySound(landSound);
    PutPicture(clockIcon.Get(), real);
    eventPicking = false;
    TextsOn(true);
    eventColor = KindColor(*effect);
    Announcer::Display(effect->UIName(), eventColor, nullptr, AnnounceSeconds);

    // 6. The clock takes the kind's colour over half a second.
    for (float phase = 0; phase < 1;) {
        co_await NextFrame{};
        if (!GMgr || !GMgr->StageActive()) {
            if (DynamicUI* ui = Panel()) ui->Hide();
            co_return;
        }
        phase = std::min(1.0f, phase + 2 * Time::UnscaledDeltaTime());
        if (clockFill) clockFill->Color = Color::Lerp(neutralBackground, eventColor, phase);
    }
}

// One flip: the icon narrows to its edge (angle 0 to pi/2), changes, and widens again (pi/2 to pi).
Routine GameEffectDisplay::Flip(float& speed, bool landing, const std::string* landingIcon, bool& aborted) {
    constexpr float half = Mathf::PI / 2;
    for (float a = 0;;) {
        if (!GMgr || !GMgr->StageActive()) {
            aborted = true;
            co_return;
        }
        a += speed * Time::UnscaledDeltaTime();
        if (a >= half) break;
        SetIconWidth(std::fabs(std::cos(a)));
        co_await NextFrame{};
    }
    // Edge-on: the next picture.
    if (landing) {
        PutIcon(landingIcon);
        speed = LandingSpeed;
    } else {
        PutRandomIcon();
    }
    SetIconWidth(0);
    co_await NextFrame{};
    for (float a = half;;) {
        if (!GMgr || !GMgr->StageActive()) {
            aborted = true;
            co_return;
        }
        a += speed * Time::UnscaledDeltaTime();
        if (a >= Mathf::PI) break;
        SetIconWidth(std::fabs(std::cos(a)));
        co_await NextFrame{};
    }
    SetIconWidth(1);
}

// ---- helpers ----

std::string_view GameEffectDisplay::PictureName(std::string_view sprite) {
    const size_t slash = sprite.find_last_of('/');
    return slash == std::string_view::npos ? sprite : sprite.substr(slash + 1);
}

const std::string* GameEffectDisplay::FindIcon(std::string_view iconName) const {
    for (const std::string& sprite : icons)
        if (PictureName(sprite) == iconName) return &sprite;
    return nullptr;
}

Color GameEffectDisplay::KindColor(const AGameEffect& effect) const {
    switch (effect.Kind()) {
    case EffectKind::Good:
        return goodFill;
    case EffectKind::Bad:
        return badFill;
    case EffectKind::Neutral:
        return neutralFill;
    }
    return neutralFill;
}

// No picture (an icon name the set does not have) leaves the icon empty, not a white square.
void GameEffectDisplay::PutPicture(Image* image, const std::string* picture) {
    if (!image) return;
    image->Sprite = picture ? *picture : std::string();
    image->SetEnabled(picture != nullptr);
}

void GameEffectDisplay::PutRandomIcon() {
    if (icons.empty()) return PutIcon(nullptr);
    PutIcon(&icons[std::uniform_int_distribution<size_t>(0, icons.size() - 1)(iconDraws)]);
}

void GameEffectDisplay::SetIconWidth(float scale) {
    if (icon) icon->transform()->SetLocalScale({scale, 1, 1});
}

void GameEffectDisplay::TextsOn(bool on) {
    if (Announcer* a = Announcer::Instance()) Announcer::SetFlags(on, a->playSounds);
    textsSwitchedOff = !on;
}
