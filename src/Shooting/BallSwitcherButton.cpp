/*
 * Keeps a ball type's button in step with the game and turns a tap into a selection. SetBallType
 * ties the button to a type; from then on Update polls the GameManager and calls Refresh when the
 * count, the selection or the usability differs from what is stored. OnClick leaves the button's
 * own state alone, and a later Update shows the result.
 */
#include "Shooting/BallSwitcherButton.h"

#include "Core/GameManager.h"
#include "Platform/ComponentRegistry.h"
#include "Platform/Sdk/Haptics.h"
#include "Shooting/BallSwitcherPanel.h"
#include "Storage/SettingsManager.h"

KR_COMPONENT(BallSwitcherButton);

void BallSwitcherButton::Fields(FieldList<BallSwitcherButton>& f) {
    f.Add("myButton", &BallSwitcherButton::myButton)
        .Add("ballCount", &BallSwitcherButton::ballCount)
        .Add("selectionBackground", &BallSwitcherButton::selectionBackground)
        .Add("ballIcon", &BallSwitcherButton::ballIcon);
}

std::string BallSwitcherButton::CountText(int count) {
    return count == GameManager::Unlimited ? "\u221E" : std::to_string(count);
}

void BallSwitcherButton::Awake() {
    parentPanel = GetComponentInParent<BallSwitcherPanel>();
    // The listener holds a handle instead of this, so a tap that arrives after the button is gone
    // finds null and does nothing.
    Handle<BallSwitcherButton> self(this);
    if (myButton)
        myButton->OnClick.AddListener([self] {
            if (BallSwitcherButton* b = self.Get()) b->OnClick();
        });
}

bool BallSwitcherButton::Usable(const GameManager& gm, int id) {
    return gm.GetBallCount(id) > 0 && (gm.TemporaryBallInfinity < 0 || gm.TemporaryBallInfinity == id);
}

void BallSwitcherButton::Refresh(int newCount, bool newSelected, bool newUsable) {
    count = newCount;
    selected = newSelected;
    usable = newUsable;
    if (ballCount) ballCount->SetText(CountText(count));
    if (myButton) myButton->Interactable = usable;
    if (selectionBackground) selectionBackground->SetActive(selected);
}

void BallSwitcherButton::SetBallType(const BallDefinition& d, int typeId) {
    definition = d;
    hasDefinition = true;
    id = typeId;
    if (ballIcon && !d.Icon.empty()) ballIcon->Sprite = d.Icon;
    const GameManager* gm = GameManager::Existing();
    // Without a manager the button shows 0 and stays disabled until Update finds one.
    Refresh(gm ? gm->GetBallCount(id) : 0, gm && gm->SelectedBallID() == id, gm && Usable(*gm, id));
}

void BallSwitcherButton::Update() {
    const GameManager* gm = GameManager::Existing();
    // id stays -1 until SetBallType, so a button that was given no type is left alone.
    if (!gm || id < 0) return;
    const int c = gm->GetBallCount(id);
    const bool s = gm->SelectedBallID() == id;
    const bool u = Usable(*gm, id);
    if (c != count || s != selected || u != usable) Refresh(c, s, u);
}

void BallSwitcherButton::OnClick() {
    GameManager* gm = GameManager::Existing();
    if (!gm || id < 0 || !gm->PlayerInControl()) return;
    GameManager::PlayClick();
    try {
        if (SettingsManager::Get(Pref::VibrationFeedback).BoolValue()) Haptics::Selection();
    } catch (const std::logic_error&) {
        // No settings in this scene: no haptics either.
    }
    gm->SelectBalls(id);
}
