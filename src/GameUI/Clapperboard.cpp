/*
 * Covers a scene change with two turning bars, an icon and a label, while fading the sound out and
 * in. Close and Open start a routine on the board and run the given callback when it ends;
 * FullClose and FullOpen jump straight to the end pose. Only one animation runs at a time, tracked
 * by `running`, and every new pose or animation stops the old one first. The blocker keeps touches
 * out from the start of closing until the board is fully open.
 */
#include "GameUI/Clapperboard.h"

#include "Platform/Audio/AudioListener.h"
#include "Platform/ComponentRegistry.h"
#include "Platform/Engine.h"
#include "Platform/Log.h"
#include "Platform/Render/Display.h"
#include "Platform/Scene.h"
#include "Platform/Time.h"

#include <algorithm>
#include <cmath>

KR_COMPONENT(Clapperboard);

// Static, so it outlasts any one board; the first FullCloseNow clears it.
bool Clapperboard::FirstAppStart = true;

namespace {
Handle<Clapperboard> instance;

void SetAlpha(Graphic* g, float alpha) {
    if (g) g->Color = g->Color.WithAlpha(alpha);
}
void SetScale(Component* c, float s) {
    if (c) c->transform()->SetLocalScale({s, s, s});
}
void SetObjectActive(Component* c, bool on) {
    if (c) c->gameObject()->SetActive(on);
}
} // namespace

void Clapperboard::Fields(FieldList<Clapperboard>& f) {
    f.Add("Blocker", &Clapperboard::Blocker)
        .Add("TopClapper", &Clapperboard::TopClapper)
        .Add("BottomClapper", &Clapperboard::BottomClapper)
        .Add("Icon", &Clapperboard::Icon)
        .Add("Label", &Clapperboard::Label)
        .Add("closeSound", &Clapperboard::closeSound)
        .Add("AnimationLength", &Clapperboard::AnimationLength)
        .Add("SpinCurve", &Clapperboard::SpinCurve)
        .Add("IconScaleCurve", &Clapperboard::IconScaleCurve)
        .Add("LabelScaleCurve", &Clapperboard::LabelScaleCurve);
}

void Clapperboard::Awake() {
    // The first board stays registered; a later one does not replace it while it lives.
    if (!instance) instance.Reset(this);
}

void Clapperboard::OnDestroy() {
    // Once cleared, the next Instance call searches the active scene again.
    if (instance.Raw() == this) instance.Reset();
}

Clapperboard* Clapperboard::Instance() {
    if (instance) return instance.Get();
    Engine* engine = Engine::CurrentOrNull();
    if (!engine) return nullptr;
    instance.Reset(engine->ActiveScene().FindFirst<Clapperboard>());
    return instance.Get();
}

// ---- static operations ----

void Clapperboard::Close(CallbackAction andThen) {
    Clapperboard* board = Instance();
    if (!board) {
        // Without a board the change still has to happen, only uncovered.
        Log::Warning("No clapperboard in the scene; the scene changes without it");
        if (andThen) andThen();
        return;
    }
    // A replaced animation never reaches its end, so its callback is not run.
    board->StopAnimation();
    board->running = board->StartRoutine(board->AnimateClose(std::move(andThen)));
}

void Clapperboard::Open(CallbackAction andThen) {
    Clapperboard* board = Instance();
    if (!board) {
        Log::Warning("No clapperboard in the scene; the scene opens without it");
        if (andThen) andThen();
        return;
    }
    board->StopAnimation();
    board->running = board->StartRoutine(board->AnimateOpen(std::move(andThen)));
}

void Clapperboard::FullClose() {
    if (Clapperboard* board = Instance()) board->FullCloseNow();
}

void Clapperboard::FullOpen() {
    if (Clapperboard* board = Instance()) board->FullOpenNow();
}

void Clapperboard::CloseAndLoad(std::string sceneName) {
    // The lambda owns the name, because the load happens only after the closing animation, long
    // after this call has returned.
    Close([name = std::move(sceneName)] { Engine::Current().LoadScene(name); });
}

// The angle of the screen's diagonal from the vertical, less 2 degrees. For 1920 x 1080 it is
// atan(1.78) = 60.6, so 58.6; a square screen gives 43. A height of zero would divide by zero, so
// it gets 88, the limit for very wide screens.
float Clapperboard::ClosedAngle(float screenWidth, float screenHeight) {
    if (screenHeight <= 0) return 90.0f - 2.0f;
    return std::atan(screenWidth / screenHeight) * Mathf::Rad2Deg - 2.0f;
}

// ---- poses ----

float Clapperboard::CurrentClosedAngle() const {
    // Read anew for each pose, so a changed window size is taken into account.
    return ClosedAngle(static_cast<float>(Display::Width()), static_cast<float>(Display::Height()));
}

bool Clapperboard::IsAnimating() const {
    Engine* engine = GetScene()->GetEngine();
    return engine && engine->Routines().IsRunning(running);
}

void Clapperboard::StopAnimation() {
    if (running.IsSet()) StopRoutine(running);
}

void Clapperboard::SetBarAngle(float degrees) {
    if (TopClapper) TopClapper->transform()->SetLocalEulerAngles({0, 0, degrees});
    if (BottomClapper) BottomClapper->transform()->SetLocalEulerAngles({0, 0, degrees});
}

void Clapperboard::SetCentre(float scaleIcon, float scaleLabel, float alpha) {
    SetScale(Icon.Get(), scaleIcon);
    SetScale(Label.Get(), scaleLabel);
    SetAlpha(Icon.Get(), alpha);
    SetAlpha(Label.Get(), alpha);
}

// Leaves out the blocker, which SetBlocking switches separately.
void Clapperboard::SetPartsActive(bool on) {
    SetObjectActive(TopClapper.Get(), on);
    SetObjectActive(BottomClapper.Get(), on);
    SetObjectActive(Icon.Get(), on);
    SetObjectActive(Label.Get(), on);
}

void Clapperboard::SetBlocking(bool on) {
    if (!Blocker) return;
    Blocker->SetEnabled(on);
    Blocker->RaycastTarget = on;
}

void Clapperboard::LeaveFirstTimeMode() {
    // Undoes the black start picture. Both ways of opening call it only after the parts are
    // inactive, so the restored colours do not flash up.
    firstTimeMode = false;
    for (RectTransform* bar : {TopClapper.Get(), BottomClapper.Get()})
        if (Image* image = bar ? bar->GetComponent<Image>() : nullptr) image->Color = Color::White();
    if (Icon) Icon->SetEnabled(true);
    if (Label) Label->SetEnabled(true);
}

void Clapperboard::FullCloseNow() {
    // Must come first, or a running animation would overwrite this pose on its next frame.
    StopAnimation();
    AudioListener::SetVolume(0);
    SetBarAngle(-CurrentClosedAngle());
    SetCentre(1, 1, 1);
    SetPartsActive(true);
    SetBlocking(true);
    if (FirstAppStart) {
        // The game's very first picture: a plain black screen.
        FirstAppStart = false;
        firstTimeMode = true;
        for (RectTransform* bar : {TopClapper.Get(), BottomClapper.Get()})
            if (Image* image = bar ? bar->GetComponent<Image>() : nullptr) image->Color = Color::Black();
        if (Icon) Icon->SetEnabled(false);
        if (Label) Label->SetEnabled(false);
    }
}

void Clapperboard::FullOpenNow() {
    StopAnimation();
    AudioListener::SetVolume(1);
    SetPartsActive(false);
    SetBlocking(false);
    if (firstTimeMode) LeaveFirstTimeMode();
}

// Both animations hold their first pose for three frames, so the frame that started them (often a
// busy scene start) does not eat into the motion.
Routine Clapperboard::AnimateClose(CallbackAction andThen) {
    if (AudioSource* sound = closeSound.Get(); sound && sound->Clip) sound->PlayOneShot(sound->Clip);
    SetBarAngle(OpenAngle);
    SetCentre(0, 0, 0);
    SetPartsActive(true);
    SetBlocking(true);
    for (int i = 0; i < 3; ++i)
        co_await NextFrame{};

    // Negative because the bars turn the other way from the angle ClosedAngle returns.
    const float closed = -CurrentClosedAngle();
    float phase = 0;
    while (phase < 1) {
        SetBarAngle(Mathf::Lerp(OpenAngle, closed, SpinCurve.Evaluate(phase)));
        // Icon and label are opaque after the first quarter of the motion.
        SetCentre(IconScaleCurve.Evaluate(phase), LabelScaleCurve.Evaluate(phase), std::min(1.0f, 4 * phase));
        AudioListener::SetVolume(1 - phase);
        // Unscaled time keeps the speed the same in slow motion or a pause. The length must be
        // positive; with a negative one the phase would never reach 1.
        phase += Time::UnscaledDeltaTime() / AnimationLength;
        co_await NextFrame{};
    }
    // The loop ends without drawing phase 1, so the exact closed pose is set here.
    SetBarAngle(closed);
    SetCentre(1, 1, 1);
    AudioListener::SetVolume(0);
    // Lets the fully closed board be drawn before the callback starts something slow such as a
    // scene load.
    co_await NextFrame{};
    // Cleared before the callback, which may itself start an animation: clearing later would lose
    // the new routine, and StopAnimation would otherwise find this one still set.
    running.Clear();
    // The callback may load another scene, which destroys this board: touch nothing after it.
    if (andThen) andThen();
}

Routine Clapperboard::AnimateOpen(CallbackAction andThen) {
    const float closed = -CurrentClosedAngle();
    SetBarAngle(closed);
    SetCentre(1, 1, 1);
    SetPartsActive(true);
    // No touch reaches the scene before the board is fully open.
    SetBlocking(true);
    for (int i = 0; i < 3; ++i)
        co_await NextFrame{};

    float phase = 0;
    while (phase < 1) {
        // Plays the closing curves backwards: at phase 0.25 the bars stand where closing had them
        // at 0.75.
        SetBarAngle(Mathf::Lerp(OpenAngle, closed, SpinCurve.Evaluate(1 - phase)));
        // The centre stays opaque until phase 0.5 and is gone at 0.75, before the bars have
        // finished.
        SetCentre(IconScaleCurve.Evaluate(1 - phase), LabelScaleCurve.Evaluate(1 - phase),
                  Mathf::Clamp01(3 - 4 * phase));
        AudioListener::SetVolume(phase);
        phase += Time::UnscaledDeltaTime() / AnimationLength;
        co_await NextFrame{};
    }
    SetBlocking(false);
    SetPartsActive(false);
    AudioListener::SetVolume(1);
    // A black first picture stays black through the whole opening.
    if (firstTimeMode) LeaveFirstTimeMode();
    co_await NextFrame{};
    running.Clear();
    if (andThen) andThen();
}
