#pragma once
// An animated screen panel: shows and hides over a short transition (fade, scale, slide, spin) driven
// by curves over a phase from 0 (hidden) to 1 (shown). A call in the opposite direction while a
// transition runs reverses it in place. Panels run on unscaled time, so they animate at full speed
// while the game is paused or slowed down.
//
// The element carries a CanvasGroup (opacity and touch blocking of the whole panel) and, for sliding,
// a RectTransform.
#include "Platform/Component.h"
#include "Platform/Fields.h"
#include "Platform/Math.h"
#include "Platform/UI/AnimationCurve.h"
#include "Platform/UI/CanvasGroup.h"
#include "Platform/UI/RectTransform.h"
#include "Platform/UI/UIEvent.h"

class DynamicUI : public Component {
public:
    enum class State { Hidden = 0, Showing = 1, Shown = 2, Hiding = 3 };

    // --- configuration ---
    bool StartHidden = false;
    // With StartHidden: the element sits in the scene at its hidden place; shown is that minus HideOffset.
    bool OffsetInitialPosition = false;
    bool DeactivateOnFullHide = true;
    bool RaycastsOnFullHide = false;
    float DefaultShowLength = 0.25f;
    float DefaultHideLength = 0.15f;
    Vec2 HideOffset{0, 0}; // hidden position minus shown position, canvas units
    bool AnimateAlpha = true;
    bool AnimateScale = true;
    bool AnimatePosition = false;
    bool AnimateSpin = false;
    AnimationCurve ShowAlphaCurve = AnimationCurve::EaseInOut(0, 0, 1, 1);
    AnimationCurve ShowScaleCurve = AnimationCurve::EaseInOut(0, 0, 1, 1);
    AnimationCurve ShowPositionCurve = AnimationCurve::EaseInOut(0, 0, 1, 1);
    AnimationCurve ShowSpinCurve = AnimationCurve::Constant(0, 1, 0);
    AnimationCurve HideAlphaCurve = AnimationCurve::EaseInOut(0, 1, 1, 0);
    AnimationCurve HideScaleCurve = AnimationCurve::EaseInOut(0, 1, 1, 0);
    AnimationCurve HidePositionCurve = AnimationCurve::EaseInOut(0, 1, 1, 0);
    AnimationCurve HideSpinCurve = AnimationCurve::Constant(0, 1, 0);
    bool flipCurve = false; // evaluate every curve at 1 - t

    UIEvent<> StartShowing;
    UIEvent<> FullyShown;
    UIEvent<> StartHiding;
    UIEvent<> FullyHidden;

    // --- operations ---
    void Show() { Show(DefaultShowLength); }
    void Show(bool instant) { Show(instant ? 0.0f : DefaultShowLength); }
    void Show(float transitionLength);
    void InstantShow() { Show(0.0f); }
    void Hide() { Hide(DefaultHideLength); }
    void Hide(bool instant) { Hide(instant ? 0.0f : DefaultHideLength); }
    void Hide(float transitionLength);
    void InstantHide() { Hide(0.0f); }
    // Safe to call every frame: a repeated call in the running direction does nothing.
    void ChangeState(bool shown) { shown ? Show() : Hide(); }
    void ChangeState(bool shown, float duration) { shown ? Show(duration) : Hide(duration); }
    void Toggle();
    void Toggle(float duration);

    // --- queries ---
    State CurrentState() const { return state; }
    bool IsVisible() const { return state != State::Hidden; }
    bool IsShown() const { return state == State::Shown; }
    bool IsShowing() const { return state == State::Showing; }
    bool IsHiding() const { return state == State::Hiding; }
    bool IsHidden() const { return state == State::Hidden; }
    bool IsAnimating() const { return animating; }
    bool CurveFlipped() const { return flipCurve != intrinsicFlip; }

    void Awake() override { Initialise(); }
    void Update() override;
    static void Fields(FieldList<DynamicUI>& f);

private:
    void Initialise();
    void SelectCurves(bool show);
    void StartTiming(float length);
    void ApplyAnimation(float p);
    void FinishShowing();
    void FinishHiding();
    void SetTouchBlocking(bool on);

    State state = State::Shown;
    bool animating = false;
    float phase = 0;
    float delta = 0;
    bool showing = false;
    bool intrinsicFlip = false;
    const AnimationCurve* alphaCurve = nullptr;
    const AnimationCurve* scaleCurve = nullptr;
    const AnimationCurve* positionCurve = nullptr;
    const AnimationCurve* spinCurve = nullptr;
    bool visibleRaycast = true;
    Vec2 initialPosition{0, 0};
    Handle<CanvasGroup> cgroup;
    Handle<RectTransform> myRect;
    bool initDone = false;
    bool initLock = false;
};
