/*
 * Takes a popup from its start call to its removal. Both start methods format their text and hand
 * it to Begin, which stores the delay, the camera and the base colours and sets started; until
 * then Update does nothing. Each Update first adjusts the camera fade, then waits out the delay,
 * and only after that moves, grows and fades the text. Once alpha drops below zero the object is
 * destroyed.
 */
#include "GameUI/ScorePopup.h"

#include "Platform/CharConv.h"
#include "Platform/ComponentRegistry.h"
#include "Platform/Scene.h"
#include "Platform/Time.h"

#include <algorithm>
#include <charconv>
#include <glm/geometric.hpp>

KR_COMPONENT(ScorePopup);

void ScorePopup::Fields(FieldList<ScorePopup>& f) {
    f.Add("mainText", &ScorePopup::mainText)
        .Add("shadowMesh", &ScorePopup::shadowMesh)
        .Add("auxIcon", &ScorePopup::auxIcon);
}

void ScorePopup::OnReuse() {
    avoidingCamera.Reset();
    delay = scale = alpha = 0;
    started = false;
    iconScale = {1, 1, 1};
    mainColor = Color::White();
    shadowColor = Color::Black();
    cameraMultiplier = 1;
}

// The score already includes the multiplier, so it is divided back out: 150 with multiplier 3
// reads "+50 x3". Integer division drops a remainder.
std::string ScorePopup::DukatsText(int score, int multiplier) {
    if (multiplier < 2) return "+" + std::to_string(score);
    return "+" + std::to_string(score / multiplier) + " x" + std::to_string(multiplier);
}

std::string ScorePopup::TimeText(float seconds) {
    // The shortest form that reads back as the same number, never in the locale's form.
    char buffer[32];
    buffer[0] = '+';
    // The end given here leaves the buffer's last byte free for the 's'.
    auto result = CharConv::ToChars(buffer + 1, buffer + sizeof buffer - 1, seconds);
    *result.ptr++ = 's';
    return std::string(buffer, result.ptr);
}

void ScorePopup::StartWithDukats(int score, float delay, Camera* cameraToAvoid, int multiplier) {
    Begin(DukatsText(score, multiplier), delay, cameraToAvoid);
}

void ScorePopup::StartWithTime(float seconds, float delay, Camera* cameraToAvoid) {
    Begin(TimeText(seconds), delay, cameraToAvoid);
}

void ScorePopup::Begin(std::string text, float startDelay, Camera* cameraToAvoid) {
    if (mainText) mainText->SetText(text);
    if (shadowMesh) shadowMesh->SetText(std::move(text));
    delay = startDelay;
    avoidingCamera.Reset(cameraToAvoid);
    scale = 0;
    alpha = 2; // two seconds of fading, the first of them drawn fully opaque
    started = true;
    // Zero scale keeps the popup unseen during the delay, as Update returns before it sets a
    // scale.
    transform()->SetLocalScale({0, 0, 0});
    if (mainText) mainColor = mainText->Color;
    if (shadowMesh) shadowColor = shadowMesh->Color;
    if (auxIcon) {
        iconScale = auxIcon->transform().LocalScale();
        auxIcon->transform().SetLocalScale({0, 0, 0});
    }
}

void ScorePopup::Update() {
    if (!started) return;
    const float dt = Time::DeltaTime();

    if (Camera* cam = avoidingCamera.Get()) {
        // Real time, so the fade takes half a second even when game time is slowed. It runs before
        // the delay check: a popup waiting near the camera is already faded when it appears.
        const float fade = 2 * Time::UnscaledDeltaTime();
        const bool close =
            glm::distance(transform()->Position(), cam->transform()->Position()) < AvoidDistance;
        cameraMultiplier = Mathf::Clamp01(cameraMultiplier + (close ? -fade : fade));
    }

    if (delay > 0) {
        delay -= dt;
        return;
    }

    transform()->Translate(Vectors::Up * dt);
    // Each frame closes a twentieth of the remaining gap: 0.05, then 0.0975.
    scale += (1 - scale) * 0.05f;
    alpha -= dt;
    transform()->SetLocalScale({scale, scale, scale});

    // Colours are kept within 0..1: anything above draws fully opaque anyway.
    const float mainAlpha = Mathf::Clamp01(alpha * cameraMultiplier);
    // The shadow fades from the start while the text holds: at alpha 1.5 the text is at 1, the
    // shadow at 0.75.
    const float shadowAlpha = Mathf::Clamp01(0.5f * alpha * cameraMultiplier);
    if (mainText) mainText->Color = mainColor.WithAlpha(mainAlpha);
    if (shadowMesh) shadowMesh->Color = shadowColor.WithAlpha(shadowAlpha);
    // The icon shrinks instead of fading, once shadowAlpha is under 0.2.
    if (auxIcon) auxIcon->transform().SetLocalScale(iconScale * std::min(1.0f, 5 * shadowAlpha));

    if (alpha < 0) GetScene()->Destroy(gameObject());
}
