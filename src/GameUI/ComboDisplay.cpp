#include "GameUI/ComboDisplay.h"

#include "Core/GameManager.h"
#include "Platform/ComponentRegistry.h"
#include "Platform/Time.h"
#include "Scoring/ScoringSystem.h"

#include <algorithm>
#include <string>

KR_COMPONENT(ComboDisplay);

void ComboDisplay::Fields(FieldList<ComboDisplay>& f) {
    f.Add("comboLabel", &ComboDisplay::comboLabel)
        .Add("comboSlider", &ComboDisplay::comboSlider)
        .Add("sliderFill", &ComboDisplay::sliderFill)
        .Add("fillGradient", &ComboDisplay::fillGradient);
}

void ComboDisplay::Awake() {
    GameComponent::Awake();
    if (comboLabel) textColor = originalColor = comboLabel->Color;
}

void ComboDisplay::OnStageStart() {
    if (GMgr) ApplyComboMode(GMgr->ComboMode);
}

void ComboDisplay::Update() {
    if (!GMgr) return;
    // The shop's boxes and prices fill the screen: the meter steps away while the player shops.
    if (GMgr->ShoppingMode() != shopping) {
        shopping = GMgr->ShoppingMode();
        ApplyComboMode(shopping ? ComboMode::Off : GMgr->ComboMode);
    }
    if (shopping || GMgr->ComboMode == ComboMode::Off) return;
    const ScoringSystem* scoring = Scoring();
    if (!scoring) return;
    Reading r;
    r.Multiplier = scoring->ComboMultiplier();
    r.LastComboHits = scoring->LastComboHits();
    r.CurrentComboTarget = scoring->CurrentComboTarget();
    r.CurrentComboCount = scoring->CurrentComboCount();
    r.ComboFade = scoring->ComboFade();
    Show(r, Time::DeltaTime());
}

void ComboDisplay::ApplyComboMode(ComboMode mode) {
    DynamicUI* p = Panel();
    if (!p) return;
    if (mode != ComboMode::Off) {
        if (p->IsHidden()) p->Show();
    } else if (p->IsShown()) {
        p->Hide();
    }
}

void ComboDisplay::Show(const Reading& r, float dt) {
    const int m = r.Multiplier;
    // A rise pops the new multiplier up; a drop tells how many hits the combo had.
    if (m > lastComboMultiplier) {
        labelScale = 0.25f * static_cast<float>(m);
        lastComboMultiplier = m;
        if (comboLabel) comboLabel->SetText("COMBO\n" + std::to_string(m) + "x");
        textColor = originalColor.WithAlpha(1);
    } else if (m < lastComboMultiplier) {
        if (comboLabel) comboLabel->SetText(std::to_string(r.LastComboHits) + "\nhits");
        textColor = Color(1, 0, 0, 1);
        lastComboMultiplier = m;
    }
    // Without a running combo the label fades out over two seconds.
    if (m <= 1) textColor.a = std::max(0.0f, textColor.a - 0.5f * dt);
    // The pop decays by a tenth every frame.
    labelScale *= 0.9f;
    if (comboLabel) {
        comboLabel->Color = textColor;
        const float s = 1 + labelScale;
        comboLabel->transform()->SetLocalScale({s, s, s});
    }
    // The bar towards the next multiplier.
    if (comboSlider) {
        comboSlider->MinValue = 0;
        comboSlider->MaxValue = static_cast<float>(r.CurrentComboTarget - 1);
        comboSlider->SetValueWithoutNotify(static_cast<float>(r.CurrentComboCount));
    }
    if (sliderFill) sliderFill->Color = fillGradient.Evaluate(1 - r.ComboFade);
}
