/*
 * Moves a panel between hidden and shown by running one number, phase, between 0 and 1. Show and
 * Hide pick the curves and direction, then either jump to the end pose or let StartTiming enable
 * the component so that Update can advance phase. ApplyAnimation turns phase into opacity, scale,
 * position and spin, and FinishShowing or FinishHiding settles the state and tells the listeners.
 * Initialise has to come first, because it records the shown position and touch setting that the
 * transitions return to.
 */
#include "GameUI/DynamicUI.h"

#include "Core/GameComponent.h"
#include "Platform/ComponentRegistry.h"
#include "Platform/Log.h"
#include "Platform/Time.h"

KR_COMPONENT(DynamicUI);

// Game components find their panel through this: the game core does not know the panel class.
[[maybe_unused]] static const bool panelFinderInstalled = [] {
    GameComponent::PanelFinder = [](GameObject& o) -> Component* { return o.GetComponent<DynamicUI>(); };
    return true;
}();

void DynamicUI::Fields(FieldList<DynamicUI>& f) {
    f.Add("StartHidden", &DynamicUI::StartHidden)
        .Add("OffsetInitialPosition", &DynamicUI::OffsetInitialPosition)
        .Add("DeactivateOnFullHide", &DynamicUI::DeactivateOnFullHide)
        .Add("RaycastsOnFullHide", &DynamicUI::RaycastsOnFullHide)
        .Add("DefaultShowLength", &DynamicUI::DefaultShowLength)
        .Add("DefaultHideLength", &DynamicUI::DefaultHideLength)
        .Add("HideOffset", &DynamicUI::HideOffset)
        .Add("AnimateAlpha", &DynamicUI::AnimateAlpha)
        .Add("AnimateScale", &DynamicUI::AnimateScale)
        .Add("AnimatePosition", &DynamicUI::AnimatePosition)
        .Add("AnimateSpin", &DynamicUI::AnimateSpin)
        .Add("ShowAlphaCurve", &DynamicUI::ShowAlphaCurve)
        .Add("ShowScaleCurve", &DynamicUI::ShowScaleCurve)
        .Add("ShowPositionCurve", &DynamicUI::ShowPositionCurve)
        .Add("ShowSpinCurve", &DynamicUI::ShowSpinCurve)
        .Add("HideAlphaCurve", &DynamicUI::HideAlphaCurve)
        .Add("HideScaleCurve", &DynamicUI::HideScaleCurve)
        .Add("HidePositionCurve", &DynamicUI::HidePositionCurve)
        .Add("HideSpinCurve", &DynamicUI::HideSpinCurve)
        .Add("flipCurve", &DynamicUI::flipCurve);
}

// Runs at creation and again at the start of every Show and Hide, so a panel that was never active
// (no Awake yet) still finds its parts when it is first shown.
void DynamicUI::Initialise() {
    // initDone stops a second run, initLock a nested one: the Hide below calls Initialise again.
    // While the lock is set no event is raised, so listeners do not hear of the initial hide.
    if (initDone || initLock) return;
    initLock = true;

    cgroup.Reset(GetComponent<CanvasGroup>());
    myRect.Reset(GetComponent<RectTransform>());
    if (!cgroup)
        Log::Error("DynamicUI on '{}' has no CanvasGroup: it cannot fade or switch its touches",
                   gameObject()->Path());
    if (AnimatePosition && !myRect)
        Log::Error("DynamicUI on '{}' animates its position but has no RectTransform", gameObject()->Path());

    // Both values are read before the Hide below, which switches touch blocking off and may move
    // the element.
    visibleRaycast = cgroup ? cgroup->BlocksTouches : true;
    initialPosition = myRect ? myRect->AnchoredPosition : Vec2{0, 0};

    if (StartHidden) {
        // With the element placed at (0, -200) and a HideOffset of (0, -200), the shown position
        // becomes (0, 0).
        if (OffsetInitialPosition) initialPosition -= HideOffset;
        Hide(0.0f);
    } else {
        // A panel that is inactive in the scene counts as hidden even without StartHidden;
        // otherwise the first Show would return early and never activate it.
        state = gameObject()->ActiveSelf() ? State::Shown : State::Hidden;
    }

    initDone = true;
    initLock = false;
}

void DynamicUI::SelectCurves(bool show) {
    // A null curve makes ApplyAnimation leave that property as it is.
    alphaCurve = AnimateAlpha ? (show ? &ShowAlphaCurve : &HideAlphaCurve) : nullptr;
    scaleCurve = AnimateScale ? (show ? &ShowScaleCurve : &HideScaleCurve) : nullptr;
    positionCurve = AnimatePosition ? (show ? &ShowPositionCurve : &HidePositionCurve) : nullptr;
    spinCurve = AnimateSpin ? (show ? &ShowSpinCurve : &HideSpinCurve) : nullptr;
}

void DynamicUI::SetTouchBlocking(bool on) {
    if (cgroup) cgroup->BlocksTouches = on;
}

void DynamicUI::StartTiming(float length) {
    // Phase per second: a length of 0.25 gives 4, so a frame of 0.02 s moves phase by 0.08.
    // Callers have already dealt with lengths of zero or less, so the division is by a positive
    // number.
    delta = 1.0f / length;
    SetEnabled(true);
    animating = true;
    ApplyAnimation(phase);
}

void DynamicUI::Show(float length) {
    Initialise();
    if (state == State::Showing || state == State::Shown) return;
    // A running hide keeps its curves and phase and simply turns round.
    if (!animating) {
        phase = 0;
        SelectCurves(true);
        intrinsicFlip = false;
    }

    if (!gameObject()->ActiveSelf()) gameObject()->SetActive(true);
    // Touch blocking stays off during the transition; FinishShowing puts back the setting recorded
    // in visibleRaycast.
    SetTouchBlocking(false);
    state = State::Showing;
    StartShowing.Invoke();

    if (length <= 0) {
        ApplyAnimation(1);
        animating = false;
        SetEnabled(false);
        FinishShowing();
        return;
    }
    showing = true;
    StartTiming(length);
}

void DynamicUI::Hide(float length) {
    Initialise();
    if (state == State::Hiding || state == State::Hidden) return;
    // A show interrupted at phase 0.4 keeps its show curves and runs back from 0.4, so the pose
    // does not jump. With a hide length of 0.15 that takes 0.06 s.
    if (!animating) {
        phase = 1;
        SelectCurves(false);
        intrinsicFlip = true;
    }

    SetTouchBlocking(false);
    state = State::Hiding;
    if (!initLock) StartHiding.Invoke();

    if (length <= 0) {
        ApplyAnimation(0);
        animating = false;
        SetEnabled(false);
        FinishHiding();
        return;
    }
    showing = false;
    StartTiming(length);
}

void DynamicUI::Toggle() {
    if (state == State::Shown || state == State::Showing)
        Hide();
    else
        Show();
}

void DynamicUI::Toggle(float duration) {
    if (state == State::Shown || state == State::Showing)
        Hide(duration);
    else
        Show(duration);
}

void DynamicUI::Update() {
    // Switching off waits for an idle frame, because a listener called at the end of a transition
    // may have started the next one.
    if (!animating) {
        SetEnabled(false);
        return;
    }
    const float step = delta * Time::UnscaledDeltaTime();
    phase += showing ? step : -step;
    ApplyAnimation(phase);
    if (showing && phase >= 1) {
        // Cleared before the listeners run: a Hide called from FullyShown then starts afresh with
        // the hide curves instead of reversing this show.
        animating = false;
        FinishShowing();
    } else if (!showing && phase <= 0) {
        animating = false;
        FinishHiding();
    }
}

void DynamicUI::ApplyAnimation(float p) {
    // The last step of a transition can carry phase past 0 or 1.
    float t = Mathf::Clamp01(p);
    // Hide curves are drawn forwards in time, from 1 down to 0, while phase falls from 1 to 0. At
    // phase 0.75 a hide is a quarter through, so its curves are read at 0.25. Setting flipCurve as
    // well cancels this.
    if (flipCurve != intrinsicFlip) t = 1 - t;
    if (alphaCurve && cgroup) cgroup->Alpha = alphaCurve->Evaluate(t);
    if (scaleCurve) {
        const float s = scaleCurve->Evaluate(t);
        transform()->SetLocalScale({s, s, s});
    }
    if (positionCurve && myRect) {
        const float a = positionCurve->Evaluate(t);
        // A curve value of 1 is the shown position, 0 is the full HideOffset away; values beyond
        // that range overshoot.
        myRect->AnchoredPosition = initialPosition + (1 - a) * HideOffset;
    }
    if (spinCurve) transform()->SetLocalRotation(Rotations::Euler(0, 0, spinCurve->Evaluate(t) * 90.0f));
}

void DynamicUI::FinishShowing() {
    SetTouchBlocking(visibleRaycast);
    state = State::Shown;
    if (initDone && !initLock) FullyShown.Invoke();
}

void DynamicUI::FinishHiding() {
    state = State::Hidden;
    if (initDone && !initLock) FullyHidden.Invoke();
    SetTouchBlocking(RaycastsOnFullHide);
    if (DeactivateOnFullHide && gameObject()->ActiveSelf()) gameObject()->SetActive(false);
}
