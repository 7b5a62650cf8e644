#include "Storage/SaveFailedNotice.h"

#include "Platform/GameObject.h"
#include "Platform/Scene.h"
#include "Platform/UI/RectTransform.h"
#include "Platform/UI/Text.h"
#include "Storage/SaveFailures.h"

void SaveFailedNotice::Awake() {
    auto* rect = gameObject()->AddComponent<RectTransform>();
    // At the foot of the screen, between the kicker and the ball switcher: the top rows hold the
    // score, the clock and the announcements.
    rect->AnchorMin = {0.22f, 0.02f};
    rect->AnchorMax = {0.78f, 0.08f};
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
