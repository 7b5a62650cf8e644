#include "Storage/SaveFailedNotice.h"

#include "Platform/GameObject.h"
#include "Platform/Scene.h"
#include "Platform/UI/RectTransform.h"
#include "Platform/UI/Text.h"
#include "Storage/SaveFailures.h"

void SaveFailedNotice::Awake() {
    auto* rect = gameObject()->AddComponent<RectTransform>();
    // Above the HUD's top row, clear of the clock and the Dukats.
    rect->AnchorMin = {0.02f, 0.90f};
    rect->AnchorMax = {0.98f, 0.97f};
    rect->SizeDelta = {0, 0};
    label = gameObject()->AddComponent<Text>();
    label->FontSize = 20;
    label->Color = Color{1, 0.35f, 0.3f, 1};
    label->OutlineWidth = 2;
    Update();
}

void SaveFailedNotice::Update() {
    if (!SaveFailures::Failing()) {
        GetScene()->Destroy(gameObject());
        return;
    }
    label->SetText(SaveFailures::NoticeText());
}
