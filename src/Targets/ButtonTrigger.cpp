/*
 * Runs a button's pressed and released states and the light that shows them. Ball contacts, by
 * trigger or collision, lead to Hit(), which picks Press or Release; these set the glow target,
 * move the button, perform the actions and play the sound. Update then handles the idle blink, the
 * countdown and the glow easing in that order, so a timed release begins to fade in the same
 * frame. HardReset returns to the released state without performing actions or playing a sound.
 */
#include "Targets/ButtonTrigger.h"

#include "Core/Util.h"
#include "Platform/Audio/AudioSource.h"
#include "Platform/ComponentRegistry.h"
#include "Platform/Physics.h"
#include "Platform/Render/Renderer.h"
#include "Platform/Time.h"

#include <cmath>

KR_COMPONENT(ButtonTrigger);

void ButtonTrigger::Fields(FieldList<ButtonTrigger>& f) {
    f.Add("timedRelease", &ButtonTrigger::timedRelease)
        .Add("timeOut", &ButtonTrigger::timeOut)
        .Add("toggle", &ButtonTrigger::toggle)
        .Add("glowColor", &ButtonTrigger::glowColor)
        .Add("invertGlow", &ButtonTrigger::invertGlow)
        .Add("inactiveBlinkPhase", &ButtonTrigger::inactiveBlinkPhase)
        .Add("inactiveBlinkInterval", &ButtonTrigger::inactiveBlinkInterval)
        .Add("sliderHitActions", &ButtonTrigger::sliderHitActions)
        .Add("spinnerHitActions", &ButtonTrigger::spinnerHitActions)
        .Add("sliderReleaseActions", &ButtonTrigger::sliderReleaseActions)
        .Add("spinnerReleaseActions", &ButtonTrigger::spinnerReleaseActions)
        .Add("hitSound", &ButtonTrigger::hitSound)
        .Add("releaseSound", &ButtonTrigger::releaseSound)
        .Add("tickSounds", &ButtonTrigger::tickSounds)
        .Add("mainColor", &ButtonTrigger::mainColor);
}

void ButtonTrigger::SliderAction::Perform() const {
    if (PositionSlider* s = Slider.Get(); s && Target) s->TransitionTo(Target->Name(), TransitionTime);
}

void ButtonTrigger::SpinnerAction::Perform() const {
    // The leading :: is needed because the member named Spinner hides the class of that name here.
    if (::Spinner* s = Spinner.Get()) s->SetEnabled(Enable);
}

void ButtonTrigger::Awake() {
    // Recorded before SetPush(0) below, which places the button relative to it.
    restPosition = transform()->LocalPosition();
    audioSource = GetComponent<AudioSource>();
    buttonRenderer = GetComponent<Renderer>();
    if (buttonRenderer) buttonRenderer->GetMaterial(); // own copies: the tints are per button
    if (Transform* parent = transform()->Parent())
        for (Transform* sibling : parent->Children())
            if (sibling != transform() && sibling->Owner()->Name() == "Glow") glow = sibling->Owner();
    if (glow) {
        glowRenderer = glow->GetComponent<Renderer>();
        if (glowRenderer) glowRenderer->GetMaterial();
    }
    SetGlow(0);
    SetPush(0);
}

void ButtonTrigger::SetGlow(float f) {
    f = Mathf::Clamp01(f);
    // Inverted after clamping, so 0.3 becomes 0.7 and a glow of 0 is fully lit. The glow object is
    // switched off only when the final value is 0.
    if (invertGlow) f = 1 - f;
    mainColor.a = f;
    glowColor.a = f;
    if (buttonRenderer) buttonRenderer->GetMaterial().SetColor("_EmissionTint", mainColor);
    if (glowRenderer) glowRenderer->GetMaterial().SetColor("_TintColor", glowColor);
    if (glow) glow->SetActive(f > 0);
}

void ButtonTrigger::SetPush(float f) {
    // Smoothstep from 0 to -0.07: a pressed button sits 0.07 units lower.
    const float t = Mathf::Clamp01(f);
    transform()->SetLocalPosition(restPosition + Vectors::Up * (-0.07f * t * t * (3 - 2 * t)));
}

void ButtonTrigger::Play(const AudioClipRef& clip) {
    if (audioSource && clip) audioSource->PlayOneShot(clip);
}

void ButtonTrigger::OnTriggerEnter(Collider& other) {
    if (other.gameObject()->CompareTag("BALL")) Hit();
}

void ButtonTrigger::OnCollisionEnter(const Collision& collision) {
    if (collision.OtherObject && collision.OtherObject->CompareTag("BALL")) Hit();
}

void ButtonTrigger::Hit() {
    // Further hits on a pushed button that is no toggle are ignored, so they do not restart a
    // running countdown.
    if (pushed && !toggle) return;
    if (pushed)
        Release();
    else
        Press();
}

void ButtonTrigger::Press() {
    glowTarget = 1;
    SetPush(1);
    for (const SliderAction& a : sliderHitActions)
        a.Perform();
    for (const SpinnerAction& a : spinnerHitActions)
        a.Perform();
    pushed = true;
    // Both start equal so that the first frame does not count as a tick. With a timeOut of 0 the
    // countdown never runs and the button stays pushed.
    if (timedRelease) countdown = lastCountdown = timeOut;
    Play(hitSound);
}

void ButtonTrigger::Release() {
    glowTarget = 0;
    SetPush(0);
    for (const SliderAction& a : sliderReleaseActions)
        a.Perform();
    for (const SpinnerAction& a : spinnerReleaseActions)
        a.Perform();
    pushed = false;
    countdown = lastCountdown = 0;
    Play(releaseSound);
}

void ButtonTrigger::HardReset() {
    glowTarget = 0;
    SetPush(0);
    pushed = false;
    countdown = lastCountdown = 0;
}

void ButtonTrigger::Update() {
    const float dt = Time::DeltaTime();
    // 1. idle blink
    if (!invertGlow && !pushed) {
        inactiveBlinkPhase += dt;
        float f;
        if (inactiveBlinkPhase > inactiveBlinkInterval) {
            inactiveBlinkPhase = 0;
            f = 0;
        } else {
            // Rises to 1 at 0.25 seconds, goes on from 0.5 and reaches 0 at 0.5 seconds; SetGlow
            // clamps the negative values after that, so it stays dark until the interval ends. An
            // interval of 0 restarts the phase each frame and gives no blink.
            f = inactiveBlinkPhase <= 0.25f ? 4 * inactiveBlinkPhase : 1 - 2 * inactiveBlinkPhase;
        }
        SetGlow(f);
    }
    // 2. countdown, ticking every whole second
    if (countdown > 0) {
        countdown -= dt;
        // Ticks when the rounded-up seconds drop: a timeOut of 3 ticks on reaching 2 and 1, but
        // not at 0, where the release takes over.
        if (std::ceil(countdown) < std::ceil(lastCountdown) && countdown > 0) {
            ++ticks;
            if (!tickSounds.empty()) Play(Util::PickClip(tickSounds));
            // Dips the light at each tick; the easing below brings it from 0.3 back to 1 in about
            // 0.14 seconds.
            glowFactor = std::min(glowFactor, 0.3f);
        }
        lastCountdown = countdown;
        if (countdown <= 0) {
            // Ends the idle blink for good after a timed release; a release by a hit leaves the
            // interval alone.
            inactiveBlinkInterval = 0;
            Release();
        }
    }
    // 3. glow easing
    if (glowFactor != glowTarget) {
        // Takes 0.2 seconds for the full range. While it runs, its value overrides the blink set
        // earlier in this frame.
        glowFactor = Mathf::MoveTowards(glowFactor, glowTarget, 5 * dt);
        SetGlow(glowFactor);
    }
}
